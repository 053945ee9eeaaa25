/*
 * Implements the 2D listener. Create builds the DirectSound object and then its primary buffer, in
 * a fixed order, and releases everything on any failure; the setters and getters only store and
 * return values for the 2D player to read.
 */
#include "ZListenerDS2D.h"

#include <cmath>

#include "ZAudioUnit.h"
#include "ZuvClass.h"
#include "ZuvTime.h"
#include "win/objbase.h"

ZuvClass ZListenerDS2D::c_class("ZListenerDS2D", &ZListener::c_class, nullptr, nullptr,
                                &g_ZAudioUnit, 1, kComponentCategoryClass, nullptr);

ZListenerDS2D::~ZListenerDS2D() { ReleaseAll(); }

void ZListenerDS2D::ReleaseAll() {
  m_primary.Release();
  m_directSound.Release();
}

bool ZListenerDS2D::Create() {
  // A second call after a success does nothing and answers true.
  if (m_primary) return true;
  HWND window = ZuvGetMainHwnd();
  if (!m_directSound) {
    if (FAILED(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IDirectSound, reinterpret_cast<void**>(&m_directSound)))) {
      LogErrorStream() << " ************ Error Creating DSound object *****\n";
      m_directSound.Release();
      return false;
    }
    if (FAILED(m_directSound->Initialize(nullptr))) {
      LogErrorStream() << " *** Error initialising DSound object *** \n";
      ReleaseAll();
      return false;
    }
  }
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof(DSBUFFERDESC);
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  if (FAILED(m_directSound->CreateSoundBuffer(&desc, &m_primary, nullptr))) {
    LogErrorStream() << "*** Error creating primary sound buffer *** \n";
    ReleaseAll();
    return false;
  }
  // The cooperative level is set only after the primary buffer exists. Priority level is what lets
  // SetFormat below change the primary buffer's format.
  if (FAILED(m_directSound->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
    LogErrorStream() << "*** Error setting DMusic co-op level *** \n";
    ReleaseAll();
    return false;
  }
  // PCM, 2 channels, 22050 Hz, 88200 bytes per second (22050 x 4), block align 4, 16 bits; a
  // failure here is not logged.
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
  if (FAILED(m_primary->SetFormat(&format))) {
    ReleaseAll();
    return false;
  }
  return true;
}

HRESULT ZListenerDS2D::SetPosition(const ZVector3& position) {
  m_position = position;
  return 0;
}

HRESULT ZListenerDS2D::SetOrientation(const ZVector3& front, const ZVector3& top) {
  m_front = front;
  m_top = top;
  return 0;
}

HRESULT ZListenerDS2D::SetDistanceFactor(float factor) {
  // The NaN test is needed because NaN fails both comparisons and would otherwise be stored as it
  // is.
  if (std::isnan(factor) || factor < DS3D_MINDISTANCEFACTOR) {
    m_distanceFactor = DS3D_MINDISTANCEFACTOR;
    return 1;
  }
  if (factor > DS3D_MAXDISTANCEFACTOR) {
    m_distanceFactor = DS3D_MAXDISTANCEFACTOR;
    return 1;
  }
  m_distanceFactor = factor;
  return 0;
}

HRESULT ZListenerDS2D::GetPosition(ZVector3* out) {
  if (!out) return E_POINTER;
  *out = m_position;
  return 0;
}

HRESULT ZListenerDS2D::GetOrientation(ZVector3* front, ZVector3* top) {
  if (front) *front = m_front;
  if (top) *top = m_top;
  return 0;
}
