/*
 * Plays samples on DirectSound 3D channels and leaves positioning to DirectSound. Initialize
 * creates the ZListenerDS3D and sets up the channels from its DirectSound object. Update passes
 * that listener to every channel that exists. Shutdown, which the destructor also runs, deletes
 * the channels before the listener.
 */
#include "ZSamplePlayerDS3D.h"

#include <new>

#include "ZAudioUnit.h"
#include "ZSampleSoundInstance.h"

ZUV_IMPLEMENT_CLASS(ZSamplePlayerDS3D, ZSamplePlayerDS3D, CLSID_ZSamplePlayerDS3D, g_ZAudioUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZSamplePlayerDS3D)
  ZUV_INTERFACE_ENTRY(ZSoundDevice)
ZUV_END_INTERFACE_MAP()

ZSamplePlayerDS3D::~ZSamplePlayerDS3D() { Shutdown(); }

HRESULT ZSamplePlayerDS3D::Initialize() {
  if (m_listener) return E_FAIL;
  m_listener = new (std::nothrow) ZListenerDS3D();
  // Unlike the 2D player, there is no Create step whose failure is checked here.
  if (!m_listener) return E_FAIL;
  SetUpChannels(m_listener->GetDirectSound());
  return 0;
}

HRESULT ZSamplePlayerDS3D::Shutdown() {
  DeleteChannels();
  delete m_listener;
  m_listener = nullptr;
  return 0;
}

HRESULT ZSamplePlayerDS3D::Update(int32_t /*elapsed*/) {
  // Runs for every existing channel, playing or not, without testing m_listener.
  for (int32_t i = 0; i < kChannelCount; ++i)
    if (auto* channel = static_cast<ZSampleChannelDS3D*>(GetChannel(i)))
      channel->UpdateListener(m_listener);
  return 0;
}

ZSampleChannel* ZSamplePlayerDS3D::MakeChannel() { return new ZSampleChannelDS3D(GetOutput()); }

ZSampleSoundInstance* ZSamplePlayerDS3D::MakeInstance() {
  return new (std::nothrow) ZSample3DSoundInstance();
}
