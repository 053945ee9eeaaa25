// Recording doubles of the DirectMusic interfaces, for tests of the music
// code. They share the ZwinCallLog of "win/dsound_doubles.h": every call is
// a line "<object>.<Method>(<arguments>)" (objects "loader1",
// "performance1", segments by their names), and answers what the test
// scripted under "<Interface>::<Method>", else S_OK.
//
// While a ZwinDirectMusicDouble exists, CoCreateInstance of the loader and
// performance classes makes these doubles.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "win/dmusic.h"
#include "win/dsound_doubles.h"

class ZwinFakeSegment final : public IDirectMusicSegment8 {
 public:
  ZwinFakeSegment(std::shared_ptr<ZwinCallLog> log, std::string name);
  const std::string& Name() const { return name_; }

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Download(IUnknown* audioPath) override;
  HRESULT Unload(IUnknown* audioPath) override;

 private:
  ~ZwinFakeSegment() = default;
  std::shared_ptr<ZwinCallLog> log_;
  std::string name_;
  ULONG refs_ = 1;
};

class ZwinFakeStyle final : public IDirectMusicStyle8 {
 public:
  ZwinFakeStyle(std::shared_ptr<ZwinCallLog> log, std::string name,
                const std::vector<std::string>& motifs);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT EnumMotif(DWORD index, WCHAR* name) override;
  HRESULT GetMotif(WCHAR* name, IDirectMusicSegment** segment) override;

 private:
  ~ZwinFakeStyle();
  std::shared_ptr<ZwinCallLog> log_;
  std::string name_;
  ULONG refs_ = 1;
  std::vector<ZwinFakeSegment*> motifs_;
};

class ZwinFakeMusicLoader final : public IDirectMusicLoader8 {
 public:
  explicit ZwinFakeMusicLoader(std::shared_ptr<ZwinCallLog> log);

  // What ScanDirectory and EnumObject find for a class: name and file of
  // each object. Files not listed load under their own name.
  struct Entry {
    std::string name;
    std::string file;
  };
  void SetObjects(REFGUID classId, std::vector<Entry> entries);
  // The motifs of the style loaded from `file`.
  void SetMotifs(const std::string& file, std::vector<std::string> motifs);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT SetSearchDirectory(REFGUID classId, WCHAR* path, BOOL clear) override;
  HRESULT ScanDirectory(REFGUID classId, WCHAR* fileExtension, WCHAR* scanFileName) override;
  HRESULT ClearCache(REFGUID classId) override;
  HRESULT EnableCache(REFGUID classId, BOOL enable) override;
  HRESULT EnumObject(REFGUID classId, DWORD index, LPDMUS_OBJECTDESC desc) override;
  void CollectGarbage() override;
  HRESULT ReleaseObjectByUnknown(IUnknown* object) override;
  HRESULT LoadObjectFromFile(REFGUID classId, REFIID iid, WCHAR* filePath, void** object) override;

 private:
  ~ZwinFakeMusicLoader() = default;
  std::shared_ptr<ZwinCallLog> log_;
  std::string name_;
  ULONG refs_ = 1;
  std::map<std::string, std::vector<Entry>> objects_;
  std::map<std::string, std::vector<std::string>> motifs_;
};

class ZwinFakePerformance final : public IDirectMusicPerformance8 {
 public:
  explicit ZwinFakePerformance(std::shared_ptr<ZwinCallLog> log);
  // Names of the segments that play (started and not stopped).
  const std::set<std::string>& PlayingNames() const { return playing_; }
  LONG MasterVolume() const { return volume_; }
  float MasterTempo() const { return tempo_; }
  signed char GrooveLevel() const { return groove_; }
  // Ends a segment as if it had played to its end.
  void Finish(const std::string& name) { playing_.erase(name); }

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* state, MUSIC_TIME time,
               DWORD flags) override;
  HRESULT IsPlaying(IDirectMusicSegment* segment, IDirectMusicSegmentState* state) override;
  HRESULT GetGlobalParam(REFGUID type, void* param, DWORD size) override;
  HRESULT SetGlobalParam(REFGUID type, void* param, DWORD size) override;
  HRESULT CloseDown() override;
  HRESULT InitAudio(IDirectMusic** directMusic, IDirectSound** directSound, HWND window,
                    DWORD defaultPathType, DWORD channelCount, DWORD flags,
                    DMUS_AUDIOPARAMS* params) override;
  HRESULT PlaySegmentEx(IUnknown* source, WCHAR* segmentName, IUnknown* transition, DWORD flags,
                        LONGLONG startTime, IDirectMusicSegmentState** state, IUnknown* from,
                        IUnknown* audioPath) override;
  HRESULT StopEx(IUnknown* object, LONGLONG stopTime, DWORD flags) override;
  HRESULT CreateAudioPath(IUnknown* sourceConfig, BOOL activate,
                          IDirectMusicAudioPath** path) override;
  HRESULT SetDefaultAudioPath(IDirectMusicAudioPath* path) override;
  HRESULT GetDefaultAudioPath(IDirectMusicAudioPath** path) override;

 private:
  ~ZwinFakePerformance();
  std::string NameOf(IUnknown* object) const;
  std::shared_ptr<ZwinCallLog> log_;
  std::string name_;
  ULONG refs_ = 1;
  std::set<std::string> playing_;
  std::string primary_;
  LONG volume_ = 0;
  float tempo_ = 1.0f;
  signed char groove_ = 0;
  IDirectMusicAudioPath* defaultPath_ = nullptr;
};

// Puts the loader and performance doubles in front of their classes for its
// lifetime. CoCreateInstance records "CoCreateInstance(DirectMusicLoader)" or
// "(DirectMusicPerformance)" and answers the scripts
// "CoCreateInstance::DirectMusicLoader" and "...::DirectMusicPerformance".
class ZwinDirectMusicDouble {
 public:
  // Shares `log` (with a ZwinDirectSoundDouble, say); null makes its own.
  explicit ZwinDirectMusicDouble(std::shared_ptr<ZwinCallLog> log = nullptr);
  ~ZwinDirectMusicDouble();
  ZwinDirectMusicDouble(const ZwinDirectMusicDouble&) = delete;
  ZwinDirectMusicDouble& operator=(const ZwinDirectMusicDouble&) = delete;

  ZwinCallLog& Log() { return *log_; }
  // Doubles made so far (each kept alive with one reference).
  const std::vector<ZwinFakeMusicLoader*>& Loaders() const { return loaders_; }
  const std::vector<ZwinFakePerformance*>& Performances() const { return performances_; }
  // Set before the loader is made: what every loader made afterwards finds.
  std::vector<ZwinFakeMusicLoader::Entry> segments;
  std::vector<ZwinFakeMusicLoader::Entry> styles;
  std::map<std::string, std::vector<std::string>> motifs;  // by style file

 private:
  std::shared_ptr<ZwinCallLog> log_;
  std::vector<ZwinFakeMusicLoader*> loaders_;
  std::vector<ZwinFakePerformance*> performances_;
};
