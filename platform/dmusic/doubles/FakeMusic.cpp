/*
 * Test doubles for DirectMusic: a loader, a performance, segments and styles that write each call
 * as a line into a shared ZwinCallLog and take their result from log_->Answer under the method's
 * name, so a test can script both the calls it expects and the results they get.
 * ZwinDirectMusicDouble overrides the COM classes of the loader and the performance, so
 * CoCreateInstance hands out fakes; each loader gets the double's segments, styles and motifs
 * lists as they stand at that moment. The loader makes segments, styles and Held objects from
 * those lists. The performance keeps a set of playing segment names, the three global parameters
 * and a default audio path, so later calls can answer from earlier ones.
 */
#include <cstring>

#include "win/dmusic_doubles.h"
#include "win/objbase.h"

namespace {

// Names in the doubles' lines are ASCII; other characters show as '?'.
std::string Narrow(const WCHAR* text) {
  // Stops at the first zero, or after 4 * MAX_PATH characters. A null text gives an empty string.
  std::string out;
  for (size_t i = 0; text && text[i] && i < 4 * MAX_PATH; ++i)
    out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  return out;
}

// The capacity counts the terminator: at most capacity - 1 characters are copied, then a zero is
// written. Each byte is zero-extended, so a byte such as 0xE9 becomes the character U+00E9 rather
// than a negative value.
void Widen(const std::string& text, WCHAR* to, size_t capacity) {
  size_t n = 0;
  for (; n + 1 < capacity && n < text.size(); ++n) to[n] = static_cast<unsigned char>(text[n]);
  to[n] = 0;
}

// Only the label in the log lines; any class not listed shows as "other".
std::string ClassName(REFGUID classId) {
  if (classId == CLSID_DirectMusicSegment) return "segment";
  if (classId == CLSID_DirectMusicStyle) return "style";
  if (classId == CLSID_DirectMusicCollection) return "collection";
  if (classId == CLSID_DirectMusicAudioPathConfig) return "audiopathconfig";
  if (classId == GUID_DirectMusicAllTypes) return "all";
  return "other";
}

// Uses the GUID's 16 raw bytes as a map key, so equal GUIDs give equal keys.
std::string Key(REFGUID g) { return std::string(reinterpret_cast<const char*>(&g), sizeof(GUID)); }

// An object the music code only holds: a collection, an audio path, its
// configuration, the DirectMusic object.
class Held final : public IDirectMusicCollection,
                   public IDirectMusicAudioPath,
                   public IDirectMusic {
 public:
  // One class stands for all four held objects. iid_ is the only interface besides IUnknown that
  // QueryInterface accepts, so a collection cannot be queried as an audio path.
  explicit Held(const IID& iid) : iid_(iid) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == iid_) {
      *ppv = static_cast<IDirectMusicCollection*>(this);
      if (riid == IID_IDirectMusicAudioPath) *ppv = static_cast<IDirectMusicAudioPath*>(this);
      if (riid == IID_IDirectMusic) *ppv = static_cast<IDirectMusic*>(this);
      ++refs_;
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  ~Held() = default;
  IID iid_;
  ULONG refs_ = 1;
};

template <class T>
T* NewHeld(const IID& iid) {
  T* out = nullptr;
  auto* held = new Held(iid);
  // The object starts with one reference, QueryInterface adds a second and Release drops the
  // first, so the caller owns exactly one. If the query failed, Release deletes the object and
  // null is returned.
  held->QueryInterface(iid, reinterpret_cast<void**>(&out));
  held->Release();
  return out;
}

}  // namespace

// ---------------------------------------------------------------- segment, style

ZwinFakeSegment::ZwinFakeSegment(std::shared_ptr<ZwinCallLog> log, std::string name)
    : log_(std::move(log)), name_(std::move(name)) {}

HRESULT ZwinFakeSegment::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // All three interface IDs hand out the IDirectMusicSegment8 base.
  if (riid != IID_IUnknown && riid != IID_IDirectMusicSegment && riid != IID_IDirectMusicSegment8)
    return E_NOINTERFACE;
  *ppv = static_cast<IDirectMusicSegment8*>(this);
  ++refs_;
  return S_OK;
}

ULONG ZwinFakeSegment::AddRef() { return ++refs_; }

ULONG ZwinFakeSegment::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT ZwinFakeSegment::Download(IUnknown* audioPath) {
  // Any non-null target is logged as "performance", whatever object it actually is.
  log_->Record(name_ + ".Download(" + (audioPath ? "performance" : "null") + ")");
  return log_->Answer("IDirectMusicSegment8::Download");
}

HRESULT ZwinFakeSegment::Unload(IUnknown* audioPath) {
  log_->Record(name_ + ".Unload(" + (audioPath ? "performance" : "null") + ")");
  return log_->Answer("IDirectMusicSegment8::Unload");
}

ZwinFakeStyle::ZwinFakeStyle(std::shared_ptr<ZwinCallLog> log, std::string name,
                             const std::vector<std::string>& motifs)
    : log_(std::move(log)), name_(std::move(name)) {
  // One segment per motif name, sharing the style's log. The style owns them and releases each in
  // its destructor.
  for (const std::string& m : motifs) motifs_.push_back(new ZwinFakeSegment(log_, m));
}

ZwinFakeStyle::~ZwinFakeStyle() {
  for (ZwinFakeSegment* m : motifs_) m->Release();
}

HRESULT ZwinFakeStyle::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IUnknown && riid != IID_IDirectMusicStyle8) return E_NOINTERFACE;
  *ppv = static_cast<IDirectMusicStyle8*>(this);
  ++refs_;
  return S_OK;
}

ULONG ZwinFakeStyle::AddRef() { return ++refs_; }

ULONG ZwinFakeStyle::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT ZwinFakeStyle::EnumMotif(DWORD index, WCHAR* name) {
  log_->Record(name_ + ".EnumMotif(" + std::to_string(index) + ")");
  // Only an S_OK answer goes on, so a scripted S_FALSE or failure is returned before the index is
  // checked. Past the last motif, S_FALSE ends the enumeration.
  const HRESULT hr = log_->Answer("IDirectMusicStyle8::EnumMotif");
  if (hr != S_OK) return hr;
  if (index >= motifs_.size()) return S_FALSE;
  if (name) Widen(motifs_[index]->Name(), name, DMUS_MAX_NAME);
  return S_OK;
}

// The first motif whose name equals the narrowed text is handed out with an added reference. A
// successful answer other than S_OK is passed through on a match. No match, or a null segment
// pointer, gives S_FALSE.
HRESULT ZwinFakeStyle::GetMotif(WCHAR* name, IDirectMusicSegment** segment) {
  const std::string wanted = Narrow(name);
  log_->Record(name_ + ".GetMotif(" + wanted + ")");
  if (segment) *segment = nullptr;
  const HRESULT hr = log_->Answer("IDirectMusicStyle8::GetMotif");
  if (FAILED(hr)) return hr;
  for (ZwinFakeSegment* m : motifs_) {
    if (m->Name() == wanted && segment) {
      m->AddRef();
      *segment = m;
      return hr;
    }
  }
  return S_FALSE;
}

// ---------------------------------------------------------------- loader

ZwinFakeMusicLoader::ZwinFakeMusicLoader(std::shared_ptr<ZwinCallLog> log)
    : log_(std::move(log)), name_(log_->NameNext("loader")) {}

void ZwinFakeMusicLoader::SetObjects(REFGUID classId, std::vector<Entry> entries) {
  // Replaces the whole list for that class. Segment entries also name the segments that
  // LoadObjectFromFile makes.
  objects_[Key(classId)] = std::move(entries);
}

void ZwinFakeMusicLoader::SetMotifs(const std::string& file, std::vector<std::string> motifs) {
  motifs_[file] = std::move(motifs);
}

HRESULT ZwinFakeMusicLoader::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IUnknown && riid != IID_IDirectMusicLoader8) return E_NOINTERFACE;
  *ppv = static_cast<IDirectMusicLoader8*>(this);
  ++refs_;
  return S_OK;
}

ULONG ZwinFakeMusicLoader::AddRef() { return ++refs_; }

ULONG ZwinFakeMusicLoader::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT ZwinFakeMusicLoader::SetSearchDirectory(REFGUID classId, WCHAR* path, BOOL clear) {
  log_->Record(name_ + ".SetSearchDirectory(" + ClassName(classId) + "," + Narrow(path) + "," +
               std::to_string(clear) + ")");
  return log_->Answer("IDirectMusicLoader8::SetSearchDirectory");
}

HRESULT ZwinFakeMusicLoader::ScanDirectory(REFGUID classId, WCHAR* fileExtension, WCHAR*) {
  log_->Record(name_ + ".ScanDirectory(" + ClassName(classId) + "," + Narrow(fileExtension) + ")");
  return log_->Answer("IDirectMusicLoader8::ScanDirectory");
}

HRESULT ZwinFakeMusicLoader::ClearCache(REFGUID classId) {
  log_->Record(name_ + ".ClearCache(" + ClassName(classId) + ")");
  return log_->Answer("IDirectMusicLoader8::ClearCache");
}

HRESULT ZwinFakeMusicLoader::EnableCache(REFGUID classId, BOOL enable) {
  log_->Record(name_ + ".EnableCache(" + ClassName(classId) + "," + std::to_string(enable) + ")");
  return log_->Answer("IDirectMusicLoader8::EnableCache");
}

HRESULT ZwinFakeMusicLoader::EnumObject(REFGUID classId, DWORD index, LPDMUS_OBJECTDESC desc) {
  log_->Record(name_ + ".EnumObject(" + ClassName(classId) + "," + std::to_string(index) + ")");
  // operator[] leaves an empty list behind for a class never set. An index past the end returns
  // S_FALSE without asking for an answer.
  const std::vector<Entry>& entries = objects_[Key(classId)];
  if (index >= entries.size()) return S_FALSE;
  const HRESULT hr = log_->Answer("IDirectMusicLoader8::EnumObject");
  if (FAILED(hr) || !desc) return FAILED(hr) ? hr : E_POINTER;
  // dwSize is saved before the memset and restored after it. The name flag is set only for a
  // non-empty name, although the name field is always written.
  const DWORD size = desc->dwSize;
  std::memset(desc, 0, sizeof(*desc));
  desc->dwSize = size;
  desc->guidClass = classId;
  desc->dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_FILENAME;
  if (!entries[index].name.empty()) desc->dwValidData |= DMUS_OBJ_NAME;
  Widen(entries[index].name, desc->wszName, DMUS_MAX_NAME);
  Widen(entries[index].file, desc->wszFileName, DMUS_MAX_FILENAME);
  return hr;
}

void ZwinFakeMusicLoader::CollectGarbage() { log_->Record(name_ + ".CollectGarbage()"); }

HRESULT ZwinFakeMusicLoader::ReleaseObjectByUnknown(IUnknown* object) {
  // Names a fake segment by its name; any other object is logged as "object".
  auto* segment = dynamic_cast<ZwinFakeSegment*>(object);
  log_->Record(name_ + ".ReleaseObjectByUnknown(" +
               (segment ? segment->Name() : object ? "object" : "null") + ")");
  return log_->Answer("IDirectMusicLoader8::ReleaseObjectByUnknown");
}

HRESULT ZwinFakeMusicLoader::LoadObjectFromFile(REFGUID classId, REFIID iid, WCHAR* filePath,
                                                void** object) {
  const std::string file = Narrow(filePath);
  log_->Record(name_ + ".LoadObjectFromFile(" + ClassName(classId) + "," + file + ")");
  if (object) *object = nullptr;
  const HRESULT hr = log_->Answer("IDirectMusicLoader8::LoadObjectFromFile");
  if (FAILED(hr) || !object) return FAILED(hr) ? hr : E_POINTER;
  IUnknown* made = nullptr;
  if (classId == CLSID_DirectMusicSegment) {
    // The segment takes the name of the last entry whose file matches the path, or else the path
    // itself. For example, an entry {"Theme", "a.sgt"} makes loading "a.sgt" log as "Theme".
    std::string name = file;
    for (const Entry& e : objects_[Key(classId)])
      if (e.file == file) name = e.name;
    made = new ZwinFakeSegment(log_, name);
  } else if (classId == CLSID_DirectMusicStyle) {
    // The style is named by its file. Its motifs come from SetMotifs for that file, and operator[]
    // gives an empty list when none was set.
    made = new ZwinFakeStyle(log_, file, motifs_[file]);
  } else if (classId == CLSID_DirectMusicCollection) {
    made = NewHeld<IDirectMusicCollection>(IID_IDirectMusicCollection);
  } else {
    // Classes not handled above answer only IUnknown, so a query for any other interface fails and
    // *object stays null.
    made = NewHeld<IDirectMusicCollection>(IID_IUnknown);
  }
  // made holds the one creation reference. The query adds the caller's reference, and Release then
  // leaves only that one, or deletes the object when the query failed.
  const HRESULT qi = made->QueryInterface(iid, object);
  made->Release();
  return FAILED(qi) ? qi : hr;
}

// ---------------------------------------------------------------- performance

ZwinFakePerformance::ZwinFakePerformance(std::shared_ptr<ZwinCallLog> log)
    : log_(std::move(log)), name_(log_->NameNext("performance")) {}

ZwinFakePerformance::~ZwinFakePerformance() {
  // Drops the reference held on the default path, whether InitAudio or SetDefaultAudioPath set it.
  if (defaultPath_) defaultPath_->Release();
}

std::string ZwinFakePerformance::NameOf(IUnknown* object) const {
  // All non-segment objects share the name "object", so in playing_ they count as one entry.
  if (!object) return "null";
  auto* segment = dynamic_cast<ZwinFakeSegment*>(object);
  return segment ? segment->Name() : "object";
}

HRESULT ZwinFakePerformance::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IUnknown && riid != IID_IDirectMusicPerformance8) return E_NOINTERFACE;
  *ppv = static_cast<IDirectMusicPerformance8*>(this);
  ++refs_;
  return S_OK;
}

ULONG ZwinFakePerformance::AddRef() { return ++refs_; }

ULONG ZwinFakePerformance::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT ZwinFakePerformance::InitAudio(IDirectMusic** directMusic, IDirectSound** directSound,
                                       HWND window, DWORD defaultPathType, DWORD channelCount,
                                       DWORD flags, DMUS_AUDIOPARAMS*) {
  // "shared" means the caller passed an existing IDirectSound. Nothing is written back through
  // that pointer.
  const bool shared = directSound && *directSound;
  log_->Record(name_ + ".InitAudio(" + (shared ? "shared" : "none") + "," +
               (window ? "window" : "null") + "," + std::to_string(defaultPathType) + "," +
               std::to_string(channelCount) + "," + ZwinHex(flags) + ")");
  const HRESULT hr = log_->Answer("IDirectMusicPerformance8::InitAudio");
  if (FAILED(hr)) return hr;
  // Each call hands out a new held IDirectMusic owned by the caller.
  if (directMusic) *directMusic = NewHeld<IDirectMusic>(IID_IDirectMusic);
  // A default path is made only for a nonzero path type, and only while none is set, so calling
  // again keeps the first path.
  if (defaultPathType && !defaultPath_)
    defaultPath_ = NewHeld<IDirectMusicAudioPath>(IID_IDirectMusicAudioPath);
  return hr;
}

HRESULT ZwinFakePerformance::CloseDown() {
  log_->Record(name_ + ".CloseDown()");
  // The playing set is cleared before the answer is known, so it is cleared even when the scripted
  // result is a failure.
  playing_.clear();
  return log_->Answer("IDirectMusicPerformance8::CloseDown");
}

HRESULT ZwinFakePerformance::PlaySegmentEx(IUnknown* source, WCHAR*, IUnknown*, DWORD flags,
                                           LONGLONG startTime, IDirectMusicSegmentState** state,
                                           IUnknown*, IUnknown* audioPath) {
  const std::string name = NameOf(source);
  log_->Record(name_ + ".PlaySegmentEx(" + name + "," + ZwinHex(flags) + "," +
               std::to_string(startTime) + "," + (audioPath ? "path" : "default") + ")");
  if (state) *state = nullptr;
  const HRESULT hr = log_->Answer("IDirectMusicPerformance8::PlaySegmentEx");
  if (FAILED(hr)) return hr;
  // A primary play replaces the previous primary in the set; a secondary play only adds. Example:
  // A primary, then B secondary, then C primary leaves {B, C}. A secondary with the old primary's
  // name is removed along with it.
  if (!(flags & DMUS_SEGF_SECONDARY)) {
    playing_.erase(primary_);
    primary_ = name;
  }
  playing_.insert(name);
  return hr;
}

HRESULT ZwinFakePerformance::StopEx(IUnknown* object, LONGLONG stopTime, DWORD flags) {
  const std::string name = NameOf(object);
  log_->Record(name_ + ".StopEx(" + name + "," + std::to_string(stopTime) + "," + ZwinHex(flags) +
               ")");
  const HRESULT hr = log_->Answer("IDirectMusicPerformance8::StopEx");
  if (SUCCEEDED(hr)) {
    // A null object stops everything.
    if (object)
      playing_.erase(name);
    else
      playing_.clear();
  }
  return hr;
}

HRESULT ZwinFakePerformance::Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* state,
                                  MUSIC_TIME time, DWORD flags) {
  const std::string name = NameOf(segment);
  log_->Record(name_ + ".Stop(" + name + "," + (state ? "state" : "null") + "," +
               std::to_string(time) + "," + ZwinHex(flags) + ")");
  const HRESULT hr = log_->Answer("IDirectMusicPerformance8::Stop");
  if (SUCCEEDED(hr)) {
    // A named segment stops only itself. A null segment stops everything only when no state is
    // given; a state alone changes nothing.
    if (segment)
      playing_.erase(name);
    else if (!state)
      playing_.clear();
  }
  return hr;
}

HRESULT ZwinFakePerformance::IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState*) {
  const std::string name = NameOf(segment);
  log_->Record(name_ + ".IsPlaying(" + name + ")");
  const HRESULT hr = log_->Answer("IDirectMusicPerformance8::IsPlaying");
  // Only an S_OK answer asks the playing set; any other answer is returned as it is.
  if (hr != S_OK) return hr;
  return playing_.count(name) ? S_OK : S_FALSE;
}

HRESULT ZwinFakePerformance::SetGlobalParam(REFGUID type, void* param, DWORD size) {
  std::string what = "other";
  // The value is logged only when the type and size match. The value is stored further down, and
  // only when the answer succeeds. The groove level is one signed byte.
  if (param && type == GUID_PerfMasterVolume && size == sizeof(LONG)) {
    LONG v;
    std::memcpy(&v, param, sizeof(v));
    what = "volume," + std::to_string(v);
  } else if (param && type == GUID_PerfMasterTempo && size == sizeof(float)) {
    float v;
    std::memcpy(&v, param, sizeof(v));
    what = "tempo," + ZwinFloat(v);
  } else if (param && type == GUID_PerfMasterGrooveLevel && size == 1) {
    signed char v;
    std::memcpy(&v, param, 1);
    what = "groove," + std::to_string(v);
  }
  log_->Record(name_ + ".SetGlobalParam(" + what + ")");
  const HRESULT hr = log_->Answer("IDirectMusicPerformance8::SetGlobalParam");
  if (FAILED(hr) || !param) return FAILED(hr) ? hr : E_POINTER;
  if (type == GUID_PerfMasterVolume && size == sizeof(LONG)) std::memcpy(&volume_, param, size);
  if (type == GUID_PerfMasterTempo && size == sizeof(float)) std::memcpy(&tempo_, param, size);
  if (type == GUID_PerfMasterGrooveLevel && size == 1) std::memcpy(&groove_, param, size);
  return hr;
}

HRESULT ZwinFakePerformance::GetGlobalParam(REFGUID type, void* param, DWORD size) {
  const char* what = type == GUID_PerfMasterVolume       ? "volume"
                     : type == GUID_PerfMasterTempo      ? "tempo"
                     : type == GUID_PerfMasterGrooveLevel ? "groove"
                                                          : "other";
  log_->Record(name_ + ".GetGlobalParam(" + what + ")");
  const HRESULT hr = log_->Answer("IDirectMusicPerformance8::GetGlobalParam");
  // The value last stored is copied out. A size that does not match, or an unknown type, gives
  // E_INVALIDARG even after a successful answer.
  if (FAILED(hr) || !param) return FAILED(hr) ? hr : E_POINTER;
  if (type == GUID_PerfMasterVolume && size == sizeof(LONG)) std::memcpy(param, &volume_, size);
  else if (type == GUID_PerfMasterTempo && size == sizeof(float)) std::memcpy(param, &tempo_, size);
  else if (type == GUID_PerfMasterGrooveLevel && size == 1) std::memcpy(param, &groove_, size);
  else return E_INVALIDARG;
  return hr;
}

HRESULT ZwinFakePerformance::CreateAudioPath(IUnknown* sourceConfig, BOOL activate,
                                             IDirectMusicAudioPath** path) {
  log_->Record(name_ + ".CreateAudioPath(" + (sourceConfig ? "config" : "null") + "," +
               std::to_string(activate) + ")");
  if (path) *path = nullptr;
  const HRESULT hr = log_->Answer("IDirectMusicPerformance8::CreateAudioPath");
  if (FAILED(hr) || !path) return FAILED(hr) ? hr : E_POINTER;
  *path = NewHeld<IDirectMusicAudioPath>(IID_IDirectMusicAudioPath);
  return hr;
}

HRESULT ZwinFakePerformance::SetDefaultAudioPath(IDirectMusicAudioPath* path) {
  log_->Record(name_ + ".SetDefaultAudioPath(" + (path ? "path" : "null") + ")");
  const HRESULT hr = log_->Answer("IDirectMusicPerformance8::SetDefaultAudioPath");
  if (FAILED(hr)) return hr;
  // AddRef comes before Release, so setting the path that is already the default cannot delete it.
  // A null path clears the default.
  if (path) path->AddRef();
  if (defaultPath_) defaultPath_->Release();
  defaultPath_ = path;
  return hr;
}

HRESULT ZwinFakePerformance::GetDefaultAudioPath(IDirectMusicAudioPath** path) {
  log_->Record(name_ + ".GetDefaultAudioPath()");
  if (path) *path = nullptr;
  const HRESULT hr = log_->Answer("IDirectMusicPerformance8::GetDefaultAudioPath");
  if (FAILED(hr) || !path) return FAILED(hr) ? hr : E_POINTER;
  // E_FAIL when no default path exists: InitAudio had a zero path type, or the default was
  // cleared.
  if (!defaultPath_) return E_FAIL;
  defaultPath_->AddRef();
  *path = defaultPath_;
  return hr;
}

// ---------------------------------------------------------------- installation

ZwinDirectMusicDouble::ZwinDirectMusicDouble(std::shared_ptr<ZwinCallLog> log)
    : log_(log ? std::move(log) : std::make_shared<ZwinCallLog>()) {
  // The lambda keeps this, so the double must outlive the override; the destructor removes it.
  ZwinOverrideComClass(CLSID_DirectMusicLoader, [this](REFIID riid, void** ppv) {
    log_->Record("CoCreateInstance(DirectMusicLoader)");
    const HRESULT hr = log_->Answer("CoCreateInstance::DirectMusicLoader");
    if (FAILED(hr)) return hr;
    auto* loader = new ZwinFakeMusicLoader(log_);
    // The loader copies the lists at creation, so changes to segments, styles or motifs reach only
    // loaders made later.
    loader->SetObjects(CLSID_DirectMusicSegment, segments);
    loader->SetObjects(CLSID_DirectMusicStyle, styles);
    for (const auto& [file, names] : motifs) loader->SetMotifs(file, names);
    const HRESULT qi = loader->QueryInterface(riid, ppv);
    // On success the double keeps the creation reference in loaders_ and releases it in its
    // destructor. On failure Release deletes the loader.
    if (SUCCEEDED(qi))
      loaders_.push_back(loader);
    else
      loader->Release();
    return qi;
  });
  ZwinOverrideComClass(CLSID_DirectMusicPerformance, [this](REFIID riid, void** ppv) {
    log_->Record("CoCreateInstance(DirectMusicPerformance)");
    const HRESULT hr = log_->Answer("CoCreateInstance::DirectMusicPerformance");
    if (FAILED(hr)) return hr;
    auto* performance = new ZwinFakePerformance(log_);
    const HRESULT qi = performance->QueryInterface(riid, ppv);
    if (SUCCEEDED(qi))
      performances_.push_back(performance);
    else
      performance->Release();
    return qi;
  });
}

ZwinDirectMusicDouble::~ZwinDirectMusicDouble() {
  // The overrides are removed first, so no new fakes can join the lists while they are released.
  // Fakes still referenced elsewhere stay alive until those references go.
  ZwinOverrideComClass(CLSID_DirectMusicLoader, nullptr);
  ZwinOverrideComClass(CLSID_DirectMusicPerformance, nullptr);
  for (ZwinFakeMusicLoader* l : loaders_) l->Release();
  for (ZwinFakePerformance* p : performances_) p->Release();
}
