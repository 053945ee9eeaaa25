/*
 * Implements the 3D listener as a thin forwarder. The constructor builds DirectSound, a 3D primary
 * buffer and the listener interface queried from that buffer. Every method first checks for that
 * interface, so a listener whose construction failed answers E_FAIL or 1.0 throughout. Changes are
 * applied with DS3D_IMMEDIATE rather than deferred.
 */
#include "ZListenerDS3D.h"

#include "ZAudioUnit.h"
#include "ZuvClass.h"
#include "ZuvTime.h"
#include "win/objbase.h"

ZuvClass ZListenerDS3D::c_class("ZListenerDS3D", &ZListener::c_class, nullptr, nullptr,
                                &g_ZAudioUnit, 1, kComponentCategoryClass, nullptr);

ZListenerDS3D::ZListenerDS3D() {
  if (FAILED(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                              reinterpret_cast<void**>(&m_directSound)))) {
    m_directSound.Release();
    return;
  }
  m_directSound->Initialize(nullptr);
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
  if (FAILED(m_directSound->CreateSoundBuffer(&desc, &m_primary, nullptr))) {
    LogErrorStream() << "Error creating primary buffer\n";
    ReleaseAll();
    return;
  }
  // Exclusive cooperative level, set after the primary buffer is created and before SetFormat
  // changes its format.
  if (FAILED(m_directSound->SetCooperativeLevel(ZuvGetMainHwnd(), DSSCL_EXCLUSIVE))) {
    LogErrorStream() << "Error setting dsound co-op level\n";
    ReleaseAll();
    return;
  }
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
  // Either failure here releases all three objects without logging, so the listener interface
  // exists only when the whole sequence succeeded.
  if (FAILED(m_primary->SetFormat(&format)) ||
      FAILED(m_primary->QueryInterface(IID_IDirectSound3DListener,
                                       reinterpret_cast<void**>(&m_listener)))) {
    ReleaseAll();
    return;
  }
}

ZListenerDS3D::~ZListenerDS3D() { ReleaseAll(); }

// Released in the reverse order of creation: listener, primary buffer, DirectSound.
void ZListenerDS3D::ReleaseAll() {
  m_listener.Release();
  m_primary.Release();
  m_directSound.Release();
}

HRESULT ZListenerDS3D::SetPosition(const ZVector3& position) {
  if (!m_listener) return E_FAIL;
  // The listener call's own result is not passed on: this answers 0 whenever the interface exists.
  m_listener->SetPosition(position.x, position.y, position.z, DS3D_IMMEDIATE);
  return 0;
}

HRESULT ZListenerDS3D::SetOrientation(const ZVector3& front, const ZVector3& top) {
  if (!m_listener) return E_FAIL;
  m_listener->SetOrientation(front.x, front.y, front.z, top.x, top.y, top.z, DS3D_IMMEDIATE);
  return 0;
}

HRESULT ZListenerDS3D::SetVelocity(const ZVector3& velocity) {
  if (!m_listener) return E_FAIL;
  m_listener->SetVelocity(velocity.x, velocity.y, velocity.z, DS3D_IMMEDIATE);
  return 0;
}

HRESULT ZListenerDS3D::SetRolloffFactor(float factor) {
  // Unlike the vector setters, the factor setters pass a DirectSound failure on as E_FAIL.
  if (!m_listener || FAILED(m_listener->SetRolloffFactor(factor, DS3D_IMMEDIATE))) return E_FAIL;
  return 0;
}

float ZListenerDS3D::GetRolloffFactor() {
  float factor = 1.0f;
  // 1.0 is the answer both without a listener and on a failed read, so neither can be told apart
  // from a real factor of 1.0.
  if (!m_listener || FAILED(m_listener->GetRolloffFactor(&factor))) return 1.0f;
  return factor;
}

HRESULT ZListenerDS3D::SetDistanceFactor(float factor) {
  if (!m_listener || FAILED(m_listener->SetDistanceFactor(factor, DS3D_IMMEDIATE))) return E_FAIL;
  return 0;
}

float ZListenerDS3D::GetDistanceFactor() {
  float factor = 1.0f;
  if (!m_listener || FAILED(m_listener->GetDistanceFactor(&factor))) return 1.0f;
  return factor;
}

HRESULT ZListenerDS3D::SetDopplerFactor(float factor) {
  if (!m_listener || FAILED(m_listener->SetDopplerFactor(factor, DS3D_IMMEDIATE))) return E_FAIL;
  return 0;
}

float ZListenerDS3D::GetDopplerFactor() {
  float factor = 1.0f;
  if (!m_listener || FAILED(m_listener->GetDopplerFactor(&factor))) return 1.0f;
  return factor;
}

HRESULT ZListenerDS3D::GetPosition(ZVector3* out) {
  // The engine vector is written only after a successful read.
  if (!out || !m_listener) return E_FAIL;
  D3DVECTOR v{};
  if (FAILED(m_listener->GetPosition(&v))) return E_FAIL;
  out->Set(v.x, v.y, v.z);
  return 0;
}

HRESULT ZListenerDS3D::GetOrientation(ZVector3* front, ZVector3* top) {
  // Both outputs are required, unlike the 2D listener, which fills whichever pointer is given.
  if (!front || !top || !m_listener) return E_FAIL;
  D3DVECTOR f{}, t{};
  if (FAILED(m_listener->GetOrientation(&f, &t))) return E_FAIL;
  front->Set(f.x, f.y, f.z);
  top->Set(t.x, t.y, t.z);
  return 0;
}
