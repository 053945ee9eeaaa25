/*
 * Drives DirectMusic for the audio manager with one loader and one performance per device.
 * Initialize creates them, and Prepare rebuilds them when a music folder's bank loads. Prepare
 * scans the folder for segments and for the motifs of its first style, and wraps each one as a
 * ZDirectMusicSegment in the folder's bank. Play starts those entries, tracks the single primary
 * segment and keeps a ZDirectMusicSoundInstance in m_instances for each start. Instances call back
 * into the device for playing state, volume, tempo and groove, and they stop working once the
 * device detaches them.
 */
#include "ZDirectMusicDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "ZAudioHelpers.h"
#include "ZAudioUnit.h"
#include "ZDirectMusicDescriptor.h"
#include "ZSoundBank.h"
#include "ZuvTime.h"
#include "win/objbase.h"

ZUV_IMPLEMENT_CLASS(ZDirectMusicDevice, ZDirectMusicDevice, CLSID_ZDirectMusicDevice, g_ZAudioUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZDirectMusicDevice)
  ZUV_INTERFACE_ENTRY(ZSoundDevice)
ZUV_END_INTERFACE_MAP()

namespace {

// Each constructor sets this, and only the device it points at clears it, so it names the most
// recently constructed device while that device lives, and is null otherwise.
ZDirectMusicDevice* g_pCurrentMusicDevice = nullptr;

// How many numbered collection and audio-path files a folder is searched for.
constexpr int kNumberedFiles = 5;
constexpr int kPerformanceChannels = 64;

// Null or any other class gives null, so Prepare and Unload pass over entries of other kinds.
ZDirectMusicDescriptor* AsFolder(ZSoundDescriptor* entry) {
  if (!entry || entry->GetClass() != &ZDirectMusicDescriptor::c_class) return nullptr;
  return static_cast<ZDirectMusicDescriptor*>(entry);
}

ZDirectMusicSegment* AsSegment(ZSoundDescriptor* entry) {
  if (!entry || entry->GetClass() != &ZDirectMusicSegment::c_class) return nullptr;
  return static_cast<ZDirectMusicSegment*>(entry);
}

// "<stem><n><extension>" as the loader's 16-bit file name.
std::u16string NumberedFile(const char* stem, int n, const char* extension) {
  // snprintf truncates names longer than 63 characters. For example, "icons", 2 and ".pjs" give
  // "icons2.pjs".
  char name[64];
  std::snprintf(name, sizeof(name), "%s%d%s", stem, n, extension);
  return ZuvAudioWiden(name);
}

void ResetDescription(DMUS_OBJECTDESC& desc) {
  // Zeroes the whole description and sets dwSize before each use, as DirectMusic structures
  // expect.
  std::memset(&desc, 0, sizeof(desc));
  desc.dwSize = sizeof(DMUS_OBJECTDESC);
}

}  // namespace

// --- the device --------------------------------------------------------------

ZDirectMusicDevice* ZDirectMusicDevice::GetCurrent() { return g_pCurrentMusicDevice; }

ZDirectMusicDevice::ZDirectMusicDevice() { g_pCurrentMusicDevice = this; }

ZDirectMusicDevice::~ZDirectMusicDevice() {
  // The global is cleared only while it still points here, so a newer device is not forgotten.
  if (g_pCurrentMusicDevice == this) g_pCurrentMusicDevice = nullptr;
  Shutdown();
  // Starts nobody took a reference to (restarts of a segment among them)
  // are the device's to free; the others live on without a device.
  for (ZDirectMusicSoundInstance* instance : m_instances) {
    // A detached instance that outlives the device gets E_FAIL from its calls instead of reaching
    // this device.
    instance->DetachDevice();
    if (instance->GetRefCount() == 0) {
      // The AddRef/Release pair sends an instance nobody holds through its own release path.
      instance->AddRef();
      instance->Release();
    }
  }
  m_instances.clear();
}

void ZDirectMusicDevice::SetVolumeTable(const ZLinearVolConvert* table) {
  // An empty table counts as no table, so SetVolume falls back to the linear millibel formula.
  if (table && table->GetEntryCount() > 0)
    m_volumeTable = *table;
  else
    m_volumeTable.reset();
}

HRESULT ZDirectMusicDevice::CreateLoader() {
  // An existing loader is kept, so repeated calls do nothing.
  if (m_loader) return 0;
  HRESULT hr = CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC,
                                IID_IDirectMusicLoader8, reinterpret_cast<void**>(&m_loader));
  if (FAILED(hr) || !m_loader) {
    LogErrorStream() << "Error creating DMusic Loader\n";
    m_loader.Release();
    // A success code that comes back with no object is still reported as E_FAIL.
    return FAILED(hr) ? hr : E_FAIL;
  }
  // With caching on, loaded objects stay in the loader until they are released from it and
  // CollectGarbage runs, as Unload and Shutdown do.
  m_loader->EnableCache(GUID_DirectMusicAllTypes, TRUE);
  return 0;
}

HRESULT ZDirectMusicDevice::CreatePerformance() {
  // An existing performance is kept, so repeated calls do nothing.
  if (m_performance) return 0;
  HRESULT hr = CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC,
                                IID_IDirectMusicPerformance8,
                                reinterpret_cast<void**>(&m_performance));
  if (FAILED(hr) || !m_performance) {
    m_performance.Release();
    return FAILED(hr) ? hr : E_FAIL;
  }
  HWND window = ZuvGetMainHwnd();
  // A missing main window is only logged, and InitAudio still runs with a null window.
  if (!window) LogErrorStream() << "ZuvGetMainHwnd returned NULL!\n";
  m_directMusic.Release();
  // The shared DirectSound object goes in, and a new one comes back when
  // none was given; the device holds one reference either way.
  IDirectSound* directSound = m_directSound.Detach();
  hr = m_performance->InitAudio(&m_directMusic, &directSound, window,
                                DMUS_APATH_SHARED_STEREOPLUSREVERB, kPerformanceChannels,
                                DMUS_AUDIOF_ALL, nullptr);
  // The DirectSound reference is reattached even when InitAudio fails, so the device keeps
  // whatever InitAudio left in it.
  m_directSound.Attach(directSound);
  if (FAILED(hr)) {
    LogErrorStream() << "Error initialising DirectMusic\n";
    m_performance.Release();
    return hr;
  }
  return 0;
}

HRESULT ZDirectMusicDevice::Initialize() {
  HRESULT hr = CreateLoader();
  if (FAILED(hr)) return hr;
  return CreatePerformance();
}

HRESULT ZDirectMusicDevice::Shutdown() {
  // Releases the style first, then stops and closes the performance before the collection, audio
  // path, loader and DirectMusic object are dropped.
  m_style.Release();
  if (m_performance) {
    IDirectMusicAudioPath* path = nullptr;
    if (SUCCEEDED(m_performance->GetDefaultAudioPath(&path)) && path) path->Release();
    m_performance->Stop(nullptr, nullptr, 0, 0);
    m_performance->CloseDown();
    m_performance.Release();
    // The primary segment belonged to the closed performance, so it is forgotten along with it.
    m_currentPrimary = nullptr;
  }
  m_collection.Release();
  m_audioPath.Release();
  if (m_loader) {
    m_loader->CollectGarbage();
    m_loader.Release();
  }
  m_directMusic.Release();
  return 0;
}

void ZDirectMusicDevice::AddSegment(ZSoundBank* bank, const ZString& name, int32_t priority,
                                    IDirectMusicSegment8* segment) {
  // Each segment becomes a new bank entry. Nothing is added when the entry cannot be created or
  // there is no bank, and the segment is downloaded only when a performance exists.
  ZuvPtr<ZDirectMusicSegment> entry(ZuvClassAccess::New<ZDirectMusicSegment>());
  if (!entry) return;
  entry->SetName(name);
  entry->SetPriority(priority);
  if (m_performance) segment->Download(m_performance);
  entry->SetSegment(segment);
  if (bank) bank->AddEntry(entry);
}

bool ZDirectMusicDevice::LoadSegments(ZSoundBank* bank) {
  // Scanning registers every segment file in the search directory, so that EnumObject can list
  // them by index.
  m_loader->ScanDirectory(CLSID_DirectMusicSegment, const_cast<WCHAR*>(u"*"), nullptr);
  DMUS_OBJECTDESC desc;
  for (DWORD index = 0;; ++index) {
    ResetDescription(desc);
    // The enumeration ends at the first index that does not return S_OK.
    if (m_loader->EnumObject(CLSID_DirectMusicSegment, index, &desc) != S_OK) break;
    if (!(desc.dwValidData & DMUS_OBJ_NAME)) {
      LogErrorStream() << "Error couldn't find DirectMusic Segment name!\n";
      // A segment without a name ends the scan with false, and the segments already added stay in
      // the bank.
      return false;
    }
    // Forces a terminator before the file name is passed to the loader.
    desc.wszFileName[DMUS_MAX_FILENAME - 1] = 0;
    IDirectMusicSegment8* segment = nullptr;
    HRESULT hr = m_loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8,
                                              desc.wszFileName, reinterpret_cast<void**>(&segment));
    // A partial load still counts. Any other failure ends the loop, but the function still returns
    // true.
    if ((hr != S_OK && hr != DMUS_S_PARTIALLOAD) || !segment) {
      if (segment) segment->Release();
      break;
    }
    AddSegment(bank, ZuvAudioNarrow(desc.wszName, DMUS_MAX_NAME), 0, segment);
    segment->Release();
  }
  return true;
}

bool ZDirectMusicDevice::LoadStyle(ZSoundBank* bank) {
  // Only one style is held, and loading a new one replaces the previous one.
  m_style.Release();
  m_loader->ScanDirectory(CLSID_DirectMusicStyle, const_cast<WCHAR*>(u"*"), nullptr);
  DMUS_OBJECTDESC desc;
  ResetDescription(desc);
  // Only the first style found, at index 0, is used.
  if (m_loader->EnumObject(CLSID_DirectMusicStyle, 0, &desc) != S_OK) {
    LogErrorStream() << "Error - couldn't find DMusic style!\n";
    ResetDescription(desc);
  }
  desc.wszFileName[DMUS_MAX_FILENAME - 1] = 0;
  HRESULT hr = m_loader->LoadObjectFromFile(CLSID_DirectMusicStyle, IID_IDirectMusicStyle8,
                                            desc.wszFileName, reinterpret_cast<void**>(&m_style));
  if (FAILED(hr)) LogErrorStream() << "Error loading DMusic Style\n";
  // Here any result other than S_OK, a partial load included, counts as failure, which is stricter
  // than the segment loop.
  if (hr != S_OK || !m_style) {
    m_style.Release();
    return false;
  }
  for (DWORD index = 0;; ++index) {
    WCHAR name[DMUS_MAX_NAME] = {};
    hr = m_style->EnumMotif(index, name);
    // S_FALSE marks the end of the motif list.
    if (hr == S_FALSE) break;
    if (hr != S_OK) {
      LogErrorStream() << "Error reading motif from direct music style\n";
      return false;
    }
    name[DMUS_MAX_NAME - 1] = 0;
    IDirectMusicSegment* motif = nullptr;
    IDirectMusicSegment8* segment = nullptr;
    if (SUCCEEDED(m_style->GetMotif(name, &motif)) && motif)
      motif->QueryInterface(IID_IDirectMusicSegment8, reinterpret_cast<void**>(&segment));
    if (motif) motif->Release();
    if (!segment) continue;
    // Motifs get priority 2, so Play starts them as secondary segments. Folder segments get
    // priority 0 and play as the primary.
    AddSegment(bank, ZuvAudioNarrow(name, DMUS_MAX_NAME), 2, segment);
    segment->Release();
  }
  return true;
}

void ZDirectMusicDevice::LoadCollection() {
  // Tries icons0.pjs through icons4.pjs and keeps the first collection that loads.
  for (int i = 0; i < kNumberedFiles; ++i) {
    std::u16string file = NumberedFile("icons", i, ".pjs");
    IDirectMusicCollection* collection = nullptr;
    if (SUCCEEDED(m_loader->LoadObjectFromFile(CLSID_DirectMusicCollection,
                                               IID_IDirectMusicCollection, file.data(),
                                               reinterpret_cast<void**>(&collection))) &&
        collection) {
      m_collection.Attach(collection);
      return;
    }
  }
}

void ZDirectMusicDevice::LoadAudioPath() {
  // Tries audiopath0.aud through audiopath4.aud. The first config that loads ends the search,
  // whether or not a path can be built from it.
  for (int i = 0; i < kNumberedFiles; ++i) {
    std::u16string file = NumberedFile("audiopath", i, ".aud");
    IUnknown* config = nullptr;
    if (FAILED(m_loader->LoadObjectFromFile(CLSID_DirectMusicAudioPathConfig, IID_IUnknown,
                                            file.data(), reinterpret_cast<void**>(&config))) ||
        !config)
      continue;
    IDirectMusicAudioPath* path = nullptr;
    if (!m_performance || FAILED(m_performance->CreateAudioPath(config, TRUE, &path)) || !path) {
      LogErrorStream() << "Error creating audio path\n";
    } else {
      // The new path becomes the performance's default, so segments played without an explicit
      // path go through it.
      m_performance->SetDefaultAudioPath(path);
      m_audioPath.Attach(path);
    }
    config->Release();
    return;
  }
}

HRESULT ZDirectMusicDevice::Prepare(ZSoundDescriptor* entry) {
  ZDirectMusicDescriptor* folder = AsFolder(entry);
  // An entry that is not a music folder needs no preparation and succeeds.
  if (!folder) return 0;
  // Keeps the folder entry alive while this device works on its bank.
  ZuvPtr<ZDirectMusicDescriptor> keep(folder);
  // A second folder replaces everything the first one loaded.
  m_stopImmediately = true;
  StopDevice();
  // Shutting down and creating again gives each folder a fresh loader and performance. Creation
  // errors surface only through the loader check below.
  Shutdown();
  CreateLoader();
  CreatePerformance();
  if (!m_loader) return E_FAIL;

  std::u16string directory = ZuvAudioWiden(folder->GetDirectory());
  HRESULT hr = m_loader->SetSearchDirectory(GUID_DirectMusicAllTypes, directory.data(), TRUE);
  // Only a bad path stops the preparation; other SetSearchDirectory results go on.
  if (hr == DMUS_E_LOADER_BADPATH) return hr;

  LoadCollection();
  ZSoundBank* bank = folder->GetBank();
  bool ok = LoadSegments(bank);
  // LoadStyle runs even when LoadSegments failed, and both must succeed. Segments found with no
  // style still give E_FAIL.
  ok = LoadStyle(bank) && ok;
  LoadAudioPath();
  return ok ? 0 : E_FAIL;
}

HRESULT ZDirectMusicDevice::Unload(ZSoundDescriptor* entry) {
  if (ZDirectMusicDescriptor* folder = AsFolder(entry)) {
    // Clears the back pointer, because the bank holding the entry is going, then shuts the whole
    // device down.
    folder->SetBank(nullptr);
    return Shutdown();
  }
  ZDirectMusicSegment* music = AsSegment(entry);
  if (!music) return 0;
  // Keeps the entry alive while its segment is unloaded and its instances are stopped.
  ZuvPtr<ZDirectMusicSegment> keep(music);
  IDirectMusicSegment8* segment = music->GetSegment();
  if (segment && m_performance) segment->Unload(m_performance);
  if (segment && m_loader) m_loader->ReleaseObjectByUnknown(segment);
  for (ZDirectMusicSoundInstance* instance : m_instances) {
    // Instances are matched by entry name, so every active instance of any entry with the same
    // name is stopped and deactivated.
    if (!instance->IsActive() || std::strcmp(instance->GetEntry()->GetName(), music->GetName()) != 0)
      continue;
    instance->Stop();
    instance->Deactivate();
  }
  // The performance must not be asked about a segment that may go away.
  if (segment && m_currentPrimary == segment) m_currentPrimary = nullptr;
  // Runs the loader's garbage collection after the segment was released from its cache.
  if (m_loader) m_loader->CollectGarbage();
  return 0;
}

ZSoundInstance* ZDirectMusicDevice::Play(ZSoundDescriptor* entry) {
  ZDirectMusicSegment* music = AsSegment(entry);
  // A master volume of exactly 0 plays nothing and returns null.
  if (m_masterVolume == 0.0f || !m_performance || !music) return nullptr;
  IDirectMusicSegment8* segment = music->GetSegment();
  if (!segment) return nullptr;
  // Asking for the primary segment that is already playing returns its active instance instead of
  // restarting it, or null when no instance is active.
  if (segment == m_currentPrimary) {
    for (ZDirectMusicSoundInstance* instance : m_instances)
      if (instance->IsActive() && instance->GetEntry()->GetSegment() == segment) return instance;
    return nullptr;
  }
  DWORD flags = DMUS_SEGF_DEFAULT;
  // A priority 0 entry plays as the single primary segment and replaces m_currentPrimary. Any
  // other priority plays as a secondary segment on top of it.
  if (music->GetPriority() == 0)
    m_currentPrimary = segment;
  else
    flags |= DMUS_SEGF_SECONDARY;
  if (FAILED(m_performance->PlaySegmentEx(segment, nullptr, nullptr, flags, 0, nullptr, nullptr,
                                          nullptr))) {
    m_currentPrimary = nullptr;
    return nullptr;
  }
  // Each successful start makes a new instance with an id one past the previous one. The instance
  // stays in m_instances until it is destroyed or the device goes.
  auto* instance = new (std::nothrow) ZDirectMusicSoundInstance(this, music, ++m_lastInstanceId);
  if (!instance) return nullptr;
  m_instances.push_back(instance);
  return instance;
}

bool ZDirectMusicDevice::IsSegmentPlaying(ZDirectMusicSegment* entry) {
  if (!m_performance || !entry || !entry->GetSegment()) return false;
  for (ZDirectMusicSoundInstance* instance : m_instances)
    if (instance->GetEntry() == entry && !instance->IsActive()) return false;
  return m_performance->IsPlaying(entry->GetSegment(), nullptr) == S_OK;
}

HRESULT ZDirectMusicDevice::StopSegment(ZDirectMusicSegment* entry) {
  if (!m_performance || !entry || !entry->GetSegment()) return 0;
  // Stops the segment at once: a time of 0 and no flags.
  return m_performance->StopEx(entry->GetSegment(), 0, 0);
}

HRESULT ZDirectMusicDevice::SetVolume(float volume) {
  m_masterVolume = volume;
  int32_t millibels;
  // A volume table maps the linear volume. Without one, 0..1 maps linearly to -10000..0 millibels:
  // 0.5 gives -5000, and 1.5 clamps to 0.
  if (m_volumeTable) {
    millibels = m_volumeTable->GetLinearVol(volume);
  } else {
    millibels = ZuvAudioTrunc(static_cast<double>(volume) * 10000.0 - 10000.0);
    millibels = std::clamp(millibels, -10000, 0);
  }
  // Exactly 0 forces -20000, below the lowest value the formula gives.
  if (volume == 0.0f) millibels = -20000;
  // The volume is stored before this check, so Play's zero-volume test applies even without a
  // performance.
  if (!m_performance) return E_FAIL;
  LONG value = millibels;
  return m_performance->SetGlobalParam(GUID_PerfMasterVolume, &value, sizeof(value));
}

float ZDirectMusicDevice::GetVolume() {
  if (!m_performance) return 1.0f;
  LONG value = 0;
  if (FAILED(m_performance->GetGlobalParam(GUID_PerfMasterVolume, &value, sizeof(value))))
    return m_masterVolume;
  // Reverses the linear formula: -5000 millibels reads back as 0.5.
  return static_cast<float>(value + 10000) * 0.0001f;
}

HRESULT ZDirectMusicDevice::StopDevice() {
  if (!m_performance || !m_currentPrimary) return E_FAIL;
  // Without m_stopImmediately, the primary stops at the next measure boundary.
  m_performance->StopEx(m_currentPrimary, 0, m_stopImmediately ? 0 : DMUS_SEGF_MEASURE);
  m_currentPrimary = nullptr;
  return 0;
}

HRESULT ZDirectMusicDevice::SetMasterTempo(float tempo) {
  if (!m_performance) return E_FAIL;
  // The negated comparison also sends NaN to the minimum.
  if (!(tempo >= DMUS_MASTERTEMPO_MIN)) tempo = DMUS_MASTERTEMPO_MIN;
  if (tempo > DMUS_MASTERTEMPO_MAX) tempo = DMUS_MASTERTEMPO_MAX;
  return m_performance->SetGlobalParam(GUID_PerfMasterTempo, &tempo, sizeof(tempo));
}

float ZDirectMusicDevice::GetMasterTempo() {
  float tempo = 1.0f;
  if (!m_performance || FAILED(m_performance->GetGlobalParam(GUID_PerfMasterTempo, &tempo,
                                                             sizeof(tempo))))
    return 1.0f;
  return tempo;
}

HRESULT ZDirectMusicDevice::SetGrooveLevel(int32_t level) {
  if (!m_performance) return E_FAIL;
  // Only the low byte is kept, read as a signed char: 200 becomes -56.
  signed char value = static_cast<signed char>(level & 0xFF);
  return m_performance->SetGlobalParam(GUID_PerfMasterGrooveLevel, &value, 1);
}

int32_t ZDirectMusicDevice::GetGrooveLevel() {
  signed char value = 1;
  if (!m_performance ||
      FAILED(m_performance->GetGlobalParam(GUID_PerfMasterGrooveLevel, &value, 1)))
    return 1;
  return value;
}

void ZDirectMusicDevice::RemoveInstance(ZDirectMusicSoundInstance* instance) {
  auto found = std::find(m_instances.begin(), m_instances.end(), instance);
  if (found != m_instances.end()) m_instances.erase(found);
}

// --- the instances -----------------------------------------------------------

ZDirectMusicSoundInstance::ZDirectMusicSoundInstance(ZDirectMusicDevice* device,
                                                     ZDirectMusicSegment* entry, uint32_t id)
    : m_device(device), m_entry(entry), m_id(id) {}

void ZDirectMusicSoundInstance::Destroy() {
  if (m_device) m_device->RemoveInstance(this);
  // The instance removes itself from the device's list before it is deleted, so the device never
  // walks a freed pointer.
  delete this;
}

HRESULT ZDirectMusicSoundInstance::Play() {
  if (!m_device || !m_active) return E_FAIL;
  // A restart goes through the device's Play, which adds a new instance. A segment that is already
  // playing is not restarted.
  if (!m_device->IsSegmentPlaying(m_entry)) m_device->Play(m_entry);
  return 0;
}

HRESULT ZDirectMusicSoundInstance::Stop() {
  if (!m_device || !m_active) return E_FAIL;
  return m_device->StopSegment(m_entry);
}

// Pausing is not supported: E_NOTIMPL with a device, E_FAIL without one.
HRESULT ZDirectMusicSoundInstance::Pause() { return m_device ? E_NOTIMPL : E_FAIL; }

HRESULT ZDirectMusicSoundInstance::Resume() { return m_device ? E_NOTIMPL : E_FAIL; }

bool ZDirectMusicSoundInstance::IsPlaying() {
  return m_device && m_device->IsSegmentPlaying(m_entry);
}

bool ZDirectMusicSoundInstance::IsPropertySupported(int32_t id) {
  if (!m_device) return false;
  return id == kSoundPropertyVolume || id == kSoundPropertyGrooveLevel ||
         id == kSoundPropertyMasterTempo || id == kSoundPropertySecondarySegment;
}

HRESULT ZDirectMusicSoundInstance::SetVectorProperty(int32_t, const ZVector3*) {
  return m_device ? E_NOTIMPL : E_FAIL;
}

HRESULT ZDirectMusicSoundInstance::GetVectorProperty(int32_t, ZVector3*) {
  return m_device ? E_NOTIMPL : E_FAIL;
}

HRESULT ZDirectMusicSoundInstance::SetFloatProperty(int32_t id, float value) {
  if (!m_device) return E_FAIL;
  // Volume and tempo belong to the whole device, so setting them through one instance affects all
  // of the device's music.
  if (id == kSoundPropertyVolume) return m_device->SetVolume(value);
  if (id == kSoundPropertyMasterTempo) return m_device->SetMasterTempo(value);
  return E_FAIL;
}

HRESULT ZDirectMusicSoundInstance::SetIntProperty(int32_t id, int32_t value) {
  // Groove level is the only integer property that can be set.
  if (!m_device || id != kSoundPropertyGrooveLevel) return E_FAIL;
  return m_device->SetGrooveLevel(value);
}

HRESULT ZDirectMusicSoundInstance::GetFloatProperty(int32_t id, float* out) {
  if (!m_device) return E_FAIL;
  if (id != kSoundPropertyVolume && id != kSoundPropertyMasterTempo) return E_FAIL;
  if (!out) return E_POINTER;
  *out = id == kSoundPropertyVolume ? m_device->GetVolume() : m_device->GetMasterTempo();
  return 0;
}

HRESULT ZDirectMusicSoundInstance::GetIntProperty(int32_t id, int32_t* out) {
  // Unlike the float getters, the integer getters also need the instance to be active.
  if (!m_device || !m_active) return E_FAIL;
  if (!out) return E_POINTER;
  switch (id) {
    case kSoundPropertyGrooveLevel:
      *out = m_device->GetGrooveLevel();
      return 0;
    case kSoundPropertySecondarySegment:
      *out = m_secondary == 1 ? 1 : 0;
      return 0;
    case kSoundPropertyPrimarySegment:
      *out = m_device->GetCurrentPrimarySegment() &&
                     m_device->GetCurrentPrimarySegment() == m_entry->GetSegment()
                 ? 1
                 : 0;
      return 0;
    default:
      return E_FAIL;
  }
}
