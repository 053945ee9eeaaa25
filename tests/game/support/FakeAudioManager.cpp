/*
 * Implements the fake audio manager and its sound instances. Both read a process-wide setup of
 * loadable banks and an Initialize result, which ScopedFakeAudioManager resets while it registers
 * the fake under the real manager's class id. The manager logs each call of interest as a text
 * line. It keeps the loaded bank names in load order, the live instances and one primary music
 * instance, and moves a millisecond clock in Update. Instances point back at the manager:
 * destroying one removes it through Forget. A manager being destroyed detaches each instance,
 * after which those instances answer E_NOTIMPL to property calls and false to IsPlaying.
 */
#include "FakeAudioManager.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "IZuvmo.h"
#include "GameTestSupport.h"
#include "app/ZuvHelpUnit.h"

ZUV_IMPLEMENT_CLASS_NO_CLSID(FakeAudioManager, FakeAudioManager, g_ZuvHelpUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(FakeAudioManager)
  ZUV_INTERFACE_ENTRY(IZAudioManager)
ZUV_END_INTERFACE_MAP()

FakeAudioManager* FakeAudioManager::c_last = nullptr;

namespace {

// What the scope set up: the banks the fake can load and the result of
// Initialize.
struct Setup {
  std::map<std::string, std::vector<FakeSound>> banks;
  HRESULT initializeResult = 0;
};

Setup& TheSetup() {
  // A function-local static, so it exists on first use. It outlives any one manager, which is why
  // the scope clears it both on entry and on exit.
  static Setup setup;
  return setup;
}

}  // namespace

// --- Instances ---

FakeSoundInstance::FakeSoundInstance(FakeAudioManager* manager, const FakeSound& sound, const std::string& bank)
    : m_manager(manager), m_sound(sound), m_bank(bank), m_frequency(sound.baseFrequency) {}

// The manager drops the pointer before deletion, so neither m_instances nor m_primary is left
// pointing at freed memory.
void FakeSoundInstance::Destroy() {
  if (m_manager) m_manager->Forget(this);
  delete this;
}

HRESULT FakeSoundInstance::Stop() {
  // Counts every call, repeats included. Halt from the manager marks the instance stopped without
  // counting.
  ++m_stops;
  m_stopped = true;
  return 0;
}

// A 1000 ms sound still plays at 999 ms played and stops counting as playing at 1000.
bool FakeSoundInstance::IsPlaying() { return m_manager && !m_stopped && m_playedMs < m_sound.lengthMs; }

void FakeSoundInstance::Advance(int ms) {
  if (!m_stopped) m_playedMs += ms;
}

bool FakeSoundInstance::IsPropertySupported(int32_t id) {
  // Music and effects accept different property sets, and volume is the only one they share.
  if (m_sound.music)
    return id == kSoundPropertyVolume || id == kSoundPropertyGrooveLevel || id == kSoundPropertyMasterTempo ||
           id == kSoundPropertyPrimarySegment;
  return id == kSoundPropertyVolume || id == kSoundPropertyFrequency || id == kSoundPropertyPan || id == kSoundPropertyBaseFrequency;
}

// Ids that pass the check but have no case here answer E_NOTIMPL. An example is an effect's
// frequency set as a float.
HRESULT FakeSoundInstance::SetFloatProperty(int32_t id, float value) {
  if (!m_manager || !IsPropertySupported(id)) return E_NOTIMPL;
  switch (id) {
    case kSoundPropertyVolume:
      m_volume = value;
      return 0;
    case kSoundPropertyPan:
      m_pan = value;
      return 0;
    case kSoundPropertyMasterTempo:
      m_tempo = value;
      return 0;
    default:
      return E_NOTIMPL;
  }
}

// Base frequency and primary segment pass the check but fall to default, which keeps them
// read-only.
HRESULT FakeSoundInstance::SetIntProperty(int32_t id, int32_t value) {
  if (!m_manager || !IsPropertySupported(id)) return E_NOTIMPL;
  switch (id) {
    case kSoundPropertyFrequency:
      m_frequency = value;
      return 0;
    case kSoundPropertyGrooveLevel:
      m_groove = value;
      return 0;
    default:
      return E_NOTIMPL;
  }
}

HRESULT FakeSoundInstance::GetFloatProperty(int32_t id, float* out) {
  if (!m_manager || !out || !IsPropertySupported(id)) return E_NOTIMPL;
  if (id == kSoundPropertyVolume) *out = m_volume;
  else if (id == kSoundPropertyPan) *out = m_pan;
  else if (id == kSoundPropertyMasterTempo) *out = m_tempo;
  else return E_NOTIMPL;
  return 0;
}

HRESULT FakeSoundInstance::GetIntProperty(int32_t id, int32_t* out) {
  if (!m_manager || !out || !IsPropertySupported(id)) return E_NOTIMPL;
  // Primary segment asks the manager, so it reads 1 for the current primary even after its length
  // has run out.
  if (id == kSoundPropertyFrequency) *out = m_frequency;
  else if (id == kSoundPropertyBaseFrequency) *out = m_sound.baseFrequency;
  else if (id == kSoundPropertyGrooveLevel) *out = m_groove;
  else if (id == kSoundPropertyPrimarySegment) *out = m_manager->IsCurrentPrimary(this) ? 1 : 0;
  else return E_NOTIMPL;
  return 0;
}

// --- The manager ---

FakeAudioManager::FakeAudioManager() { c_last = this; }

FakeAudioManager::~FakeAudioManager() {
  // Instances can outlive the manager. Detaching them keeps them from calling into it afterwards.
  for (FakeSoundInstance* instance : m_instances) instance->DetachManager();
  // Cleared only if no newer manager has taken the slot since this one was made.
  if (c_last == this) c_last = nullptr;
}

std::vector<std::string> FakeAudioManager::CallsOf(const std::string& operation) const {
  std::vector<std::string> lines;
  for (const std::string& line : m_calls)
    if (line == operation || line.rfind(operation + " ", 0) == 0) lines.push_back(line);
  return lines;
}

void FakeAudioManager::Forget(FakeSoundInstance* instance) {
  m_instances.erase(std::remove(m_instances.begin(), m_instances.end(), instance), m_instances.end());
  if (m_primary == instance) m_primary = nullptr;
}

void FakeAudioManager::StopBank(const std::string& bank) {
  for (FakeSoundInstance* instance : m_instances)
    if (instance->GetBank() == bank) instance->Halt();
}

HRESULT FakeAudioManager::Initialize() {
  Call("Initialize");
  // A second call fails without reading the setup. A failed first call leaves m_initialized false,
  // so a retry reads the setup again.
  if (m_initialized) return E_FAIL;
  const HRESULT result = TheSetup().initializeResult;
  if (result == 0) m_initialized = true;
  return result;
}

HRESULT FakeAudioManager::Shutdown() {
  Call("Shutdown");
  // m_initialized stays set through Shutdown, so a later Initialize still answers E_FAIL. Halted
  // instances stay in m_instances until they are released.
  for (FakeSoundInstance* instance : m_instances)
    if (!instance->GetSound().music) instance->Halt();
  if (m_primary) m_primary->Halt();
  m_primary = nullptr;
  for (const std::string& bank : m_loaded) StopBank(bank);
  m_loaded.clear();
  return 0;
}

HRESULT FakeAudioManager::Update(int32_t elapsed) {
  if (!m_initialized) return E_FAIL;
  // The clock moves even while paused; only the instances' played time stops.
  m_clock += elapsed;
  if (!m_paused)
    for (FakeSoundInstance* instance : m_instances) instance->Advance(elapsed);
  return 0;
}

HRESULT FakeAudioManager::PauseSamples() {
  Call("PauseSamples");
  // Halting cannot be undone, so ResumeAll does not bring these effects back.
  for (FakeSoundInstance* instance : m_instances)
    if (!instance->GetSound().music) instance->Halt();
  return 0;
}

HRESULT FakeAudioManager::PauseAll() {
  Call("PauseAll");
  m_paused = true;
  return 0;
}

HRESULT FakeAudioManager::ResumeAll() {
  Call("ResumeAll");
  m_paused = false;
  return 0;
}

HRESULT FakeAudioManager::LoadSoundBank(const char* name, IZStorage*) {
  const std::string file = name ? name : "";
  HRESULT result = 0;
  // The lookup compares names exactly, case included, unlike UnloadSoundBank. Loading a bank that
  // is already loaded succeeds without adding a second entry.
  if (!m_initialized || !name || !TheSetup().banks.count(file)) {
    result = E_FAIL;
  } else if (std::find(m_loaded.begin(), m_loaded.end(), file) == m_loaded.end()) {
    m_loaded.push_back(file);
  }
  Call("LoadSoundBank " + file + " -> " + std::to_string(result));
  return result;
}

HRESULT FakeAudioManager::UnloadSoundBank(const char* name) {
  const std::string file = name ? name : "";
  auto found = std::find_if(m_loaded.begin(), m_loaded.end(),
                            [&](const std::string& bank) { return name && strcasecmp(bank.c_str(), name) == 0; });
  const HRESULT result = found == m_loaded.end() ? E_FAIL : 0;
  Call("UnloadSoundBank " + file + " -> " + std::to_string(result));
  if (found != m_loaded.end()) {
    StopBank(*found);
    m_loaded.erase(found);
  }
  return result;
}

HRESULT FakeAudioManager::UnloadAllSoundBanks() {
  Call("UnloadAllSoundBanks");
  for (const std::string& bank : m_loaded) StopBank(bank);
  m_loaded.clear();
  return 0;
}

HRESULT FakeAudioManager::PlaySound(const char* name, const ZVector3*) {
  ZSoundInstance* instance = PlaySoundByName(name);
  if (!instance) return E_FAIL;
  // A new instance has no reference. AddRef then Release takes it to one and back to zero, so the
  // instance is destroyed and forgotten before PlaySound returns.
  instance->AddRef();
  instance->Release();
  return 0;
}

ZSoundInstance* FakeAudioManager::PlaySoundByName(const char* name) {
  if (!m_initialized || !name) return nullptr;
  for (const std::string& bank : m_loaded) {
    // The first sound with the name in the earliest loaded bank wins.
    for (const FakeSound& sound : TheSetup().banks[bank]) {
      if (sound.name != name) continue;
      auto* instance = new FakeSoundInstance(this, sound, bank);
      m_instances.push_back(instance);
      // The old primary is halted but stays in the list until it is released.
      if (sound.music) {
        if (m_primary) m_primary->Halt();
        m_primary = instance;
      }
      return instance;
    }
  }
  return nullptr;
}

HRESULT FakeAudioManager::SetVolume(int32_t kind, float* volume) {
  if (!volume) return E_POINTER;
  *volume = std::clamp(*volume, 0.0f, 1.0f);
  Call("SetVolume " + std::to_string(kind) + " " + JournalNumber(*volume));
  return 0;
}

HRESULT FakeAudioManager::StopMusic(bool immediate) {
  Call(std::string("StopMusic ") + (immediate ? "1" : "0"));
  // m_primary stays set after the halt, so the primary segment property still reads 1 for it.
  if (m_primary) m_primary->Halt();
  return 0;
}

// --- The scope ---

ScopedFakeAudioManager::ScopedFakeAudioManager() : m_previous(ZuvGetZuvmo()->FindClass(CLSID_ZAudioManager)) {
  // Drops banks and any Initialize result left by an earlier scope.
  TheSetup() = Setup();
  ZuvGetZuvmo()->RegisterClass(&FakeAudioManager::c_class, &CLSID_ZAudioManager);
}

ScopedFakeAudioManager::~ScopedFakeAudioManager() {
  if (m_previous) ZuvGetZuvmo()->RegisterClass(m_previous, &CLSID_ZAudioManager);
  else ZuvGetZuvmo()->UnregisterClass(&FakeAudioManager::c_class, &CLSID_ZAudioManager);
  TheSetup() = Setup();
}

void ScopedFakeAudioManager::DefineBank(const std::string& fileName, const std::vector<FakeSound>& sounds) {
  TheSetup().banks[fileName] = sounds;
}

void ScopedFakeAudioManager::SetInitializeResult(HRESULT result) { TheSetup().initializeResult = result; }
