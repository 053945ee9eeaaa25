// The primary buffer: the output mix. Its format sets the output frequency,
// its volume the mix's gain, and with 3D control it is the 3D listener.
#pragma once

#include <atomic>
#include <memory>

#include "AudioDevice.h"

namespace zwin::dsound {

// Reference-counted COM object presenting both the buffer and the 3D listener interfaces;
// QueryInterface hands out the listener interface only with DSBCAPS_CTRL3D.
class PrimaryBuffer final : public IDirectSoundBuffer, public IDirectSound3DListener {
 public:
  PrimaryBuffer(std::shared_ptr<AudioDevice> device, DWORD flags);

  // IUnknown
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // IDirectSoundBuffer
  HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override;
  HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) override;
  HRESULT GetVolume(LPLONG volume) override;
  HRESULT GetPan(LPLONG pan) override;
  HRESULT GetFrequency(LPDWORD frequency) override;
  HRESULT GetStatus(LPDWORD status) override;
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audioPtr1, LPDWORD audioBytes1,
               LPVOID* audioPtr2, LPDWORD audioBytes2, DWORD flags) override;
  HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD newPosition) override;
  HRESULT SetFormat(LPCWAVEFORMATEX format) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT Stop() override;
  HRESULT Unlock(LPVOID audioPtr1, DWORD audioBytes1, LPVOID audioPtr2,
                 DWORD audioBytes2) override;

  // IDirectSound3DListener
  HRESULT GetAllParameters(LPDS3DLISTENER params) override;
  HRESULT GetDistanceFactor(float* factor) override;
  HRESULT GetDopplerFactor(float* factor) override;
  HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) override;
  HRESULT GetPosition(D3DVECTOR* position) override;
  HRESULT GetRolloffFactor(float* factor) override;
  HRESULT GetVelocity(D3DVECTOR* velocity) override;
  HRESULT SetAllParameters(LPCDS3DLISTENER params, DWORD apply) override;
  HRESULT SetDistanceFactor(float factor, DWORD apply) override;
  HRESULT SetDopplerFactor(float factor, DWORD apply) override;
  HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                         float topZ, DWORD apply) override;
  HRESULT SetPosition(float x, float y, float z, DWORD apply) override;
  HRESULT SetRolloffFactor(float factor, DWORD apply) override;
  HRESULT SetVelocity(float x, float y, float z, DWORD apply) override;
  HRESULT CommitDeferredSettings() override;

 private:
  // Private so that only Release can destroy it; the destructor detaches the object from the
  // device.
  ~PrimaryBuffer();
  // Shared path for every listener setter. It applies edit to a copy of pending_, checks the three
  // factors, then either defers the change or pushes it to the device.
  HRESULT EditListener(DWORD apply, const std::function<void(ListenerState&)>& edit);

  // Starts at 1 for the creator.
  std::atomic<ULONG> refs_{1};
  // Keeps the device alive for as long as the primary exists.
  std::shared_ptr<AudioDevice> device_;
  // Creation flags; DSBCAPS_CTRLVOLUME and DSBCAPS_CTRL3D decide which controls answer.
  DWORD flags_;
  // Returned by GetFormat; its rate follows the device's rate.
  WAVEFORMATEX format_;
  // Last volume set, in millibels; it stays at full volume until SetVolume.
  LONG volume_ = DSBVOLUME_MAX;
  // Set by a looping Play and cleared by Stop; only GetStatus reads it.
  bool playing_ = false;
  // Listener settings given with DS3D_DEFERRED, applied by the commit.
  ListenerState pending_;
  // True while pending_ holds edits that have not yet reached the device.
  bool deferred_ = false;
};

}  // namespace zwin::dsound
