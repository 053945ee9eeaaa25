// Recording doubles of the DirectSound interfaces, for tests of the code that
// calls them. A double records every call as a line of text in a shared
// ZwinCallLog and answers what the test scripted (S_OK unless told
// otherwise); state a getter reads back is what the setter stored.
//
// Lines look like "<object>.<Method>(<arguments>)": objects are "ds1",
// "primary1", "buffer1", "buffer2", ... in creation order; flags are written
// in hex (0xE0), other numbers in decimal, floats with %g. Scripts are keyed
// by "<Interface>::<Method>", e.g. "IDirectSound::Initialize".
//
// While a ZwinDirectSoundDouble exists, CoCreateInstance(CLSID_DirectSound8)
// makes a double instead of the real object.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/dsound.h"

class ZwinCallLog {
 public:
  void Record(std::string line);
  std::vector<std::string> Calls() const;
  // The recorded lines that contain `text`.
  std::vector<std::string> CallsWith(const std::string& text) const;
  size_t Count(const std::string& text) const { return CallsWith(text).size(); }
  void Clear();

  // The next calls of `method` answer `results` in turn, then the default.
  void Script(const std::string& method, std::vector<HRESULT> results);
  void SetDefault(const std::string& method, HRESULT result);
  // Takes the answer for one call of `method`.
  HRESULT Answer(const std::string& method);
  // A name for the next object of a kind: "buffer" gives buffer1, buffer2, ...
  std::string NameNext(const std::string& kind);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::map<std::string, std::deque<HRESULT>> scripts_;
  std::map<std::string, HRESULT> defaults_;
  std::map<std::string, int> counters_;
};

// Formats for call lines.
std::string ZwinHex(DWORD value);
std::string ZwinFloat(float value);

// One double for a primary or secondary buffer; it answers the 3D buffer
// interface (secondary buffers with DSBCAPS_CTRL3D) and the 3D listener
// interface (a primary buffer with DSBCAPS_CTRL3D).
class ZwinFakeSoundBuffer final : public IDirectSoundBuffer,
                                  public IDirectSound3DBuffer,
                                  public IDirectSound3DListener {
 public:
  ZwinFakeSoundBuffer(std::shared_ptr<ZwinCallLog> log, std::string name,
                      const DSBUFFERDESC& desc);
  const std::string& Name() const { return name_; }
  DWORD Flags() const { return flags_; }
  const WAVEFORMATEX& Format() const { return format_; }
  // The bytes written through Lock and Unlock.
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  LONG Volume() const { return volume_; }
  LONG Pan() const { return pan_; }
  bool Playing() const { return playing_; }
  bool Looping() const { return looping_; }
  const DS3DBUFFER& Params3D() const { return params_; }
  const DS3DLISTENER& Listener() const { return listener_; }
  ULONG References() const { return refs_; }
  // Lets a one-shot sound run to its end: GetStatus then answers 0.
  void Finish() { playing_ = false; }

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;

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

  HRESULT GetAllParameters(LPDS3DBUFFER params) override;
  HRESULT GetConeAngles(LPDWORD inside, LPDWORD outside) override;
  HRESULT GetConeOrientation(D3DVECTOR* orientation) override;
  HRESULT GetConeOutsideVolume(LPLONG volume) override;
  HRESULT GetMaxDistance(float* distance) override;
  HRESULT GetMinDistance(float* distance) override;
  HRESULT GetMode(LPDWORD mode) override;
  HRESULT GetPosition(D3DVECTOR* position) override;
  HRESULT GetVelocity(D3DVECTOR* velocity) override;
  HRESULT SetAllParameters(LPCDS3DBUFFER params, DWORD apply) override;
  HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) override;
  HRESULT SetConeOrientation(float x, float y, float z, DWORD apply) override;
  HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override;
  HRESULT SetMaxDistance(float distance, DWORD apply) override;
  HRESULT SetMinDistance(float distance, DWORD apply) override;
  HRESULT SetMode(DWORD mode, DWORD apply) override;
  HRESULT SetPosition(float x, float y, float z, DWORD apply) override;
  HRESULT SetVelocity(float x, float y, float z, DWORD apply) override;

  HRESULT GetAllParameters(LPDS3DLISTENER params) override;
  HRESULT GetDistanceFactor(float* factor) override;
  HRESULT GetDopplerFactor(float* factor) override;
  HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) override;
  HRESULT GetRolloffFactor(float* factor) override;
  HRESULT SetAllParameters(LPCDS3DLISTENER params, DWORD apply) override;
  HRESULT SetDistanceFactor(float factor, DWORD apply) override;
  HRESULT SetDopplerFactor(float factor, DWORD apply) override;
  HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                         float topZ, DWORD apply) override;
  HRESULT SetRolloffFactor(float factor, DWORD apply) override;
  HRESULT CommitDeferredSettings() override;

 private:
  ~ZwinFakeSoundBuffer() = default;
  HRESULT Call(const char* method, const std::string& arguments);
  bool Primary() const { return (flags_ & DSBCAPS_PRIMARYBUFFER) != 0; }

  std::shared_ptr<ZwinCallLog> log_;
  std::string name_;
  ULONG refs_ = 1;
  DWORD flags_;
  WAVEFORMATEX format_{};
  std::vector<uint8_t> bytes_;
  LONG volume_ = 0;
  LONG pan_ = 0;
  DWORD frequency_ = 0;
  DWORD position_ = 0;
  bool playing_ = false;
  bool looping_ = false;
  DS3DBUFFER params_;
  DS3DLISTENER listener_;
};

class ZwinFakeDirectSound final : public IDirectSound {
 public:
  explicit ZwinFakeDirectSound(std::shared_ptr<ZwinCallLog> log);
  const std::string& Name() const { return name_; }
  // Every buffer made, in order (primary included); the double keeps one
  // reference to each so that tests can look at them after release.
  const std::vector<ZwinFakeSoundBuffer*>& Buffers() const { return buffers_; }
  DWORD CooperativeLevel() const { return level_; }

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, IDirectSoundBuffer** buffer,
                            LPUNKNOWN outer) override;
  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original,
                               IDirectSoundBuffer** duplicate) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
  HRESULT Initialize(const GUID* device) override;

 private:
  ~ZwinFakeDirectSound();
  std::shared_ptr<ZwinCallLog> log_;
  std::string name_;
  ULONG refs_ = 1;
  DWORD level_ = 0;
  ZwinFakeSoundBuffer* primary_ = nullptr;
  std::vector<ZwinFakeSoundBuffer*> buffers_;
};

// Puts the DirectSound double in front of CLSID_DirectSound8 for its
// lifetime. CoCreateInstance records "CoCreateInstance(DirectSound8)" and
// answers the script of "CoCreateInstance::DirectSound8".
class ZwinDirectSoundDouble {
 public:
  ZwinDirectSoundDouble();
  ~ZwinDirectSoundDouble();
  ZwinDirectSoundDouble(const ZwinDirectSoundDouble&) = delete;
  ZwinDirectSoundDouble& operator=(const ZwinDirectSoundDouble&) = delete;

  ZwinCallLog& Log() { return *log_; }
  const std::shared_ptr<ZwinCallLog>& SharedLog() const { return log_; }
  // Every DirectSound double made, in order (kept alive with one reference).
  const std::vector<ZwinFakeDirectSound*>& Made() const { return made_; }

 private:
  std::shared_ptr<ZwinCallLog> log_;
  std::vector<ZwinFakeDirectSound*> made_;
};
