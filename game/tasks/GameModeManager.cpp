/*
 * Indexes the game-mode script files and parses them for play. AddModeFile parses one file through
 * GameModeParser, makes an index header for each of its modes, then deletes the parsed programs
 * again. LoadIndex and SaveIndex read and write those headers as the binary index file, and
 * BuildIndex either loads that file or rebuilds it from the modes folder. SelectMode finds a
 * parsed mode by name, parsing the file its index entry names when needed, and ActivateMode hands
 * the mode on through the root. Every deletion of parsed programs goes through DeleteParsedModes,
 * which keeps them parked while a script run is under way.
 */
#include "tasks/GameModeManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "ZFile.h"
#include "ZuvLog.h"
#include "ZuvMemory.h"
#include "app/GameServices.h"
#include "app/GameSwitches.h"
#include "frontend/Fonts.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameFileReader.h"
#include "tasks/GameFileWriter.h"
#include "tasks/GameModeCounters.h"
#include "tasks/GameModeNode.h"
#include "tasks/GameModeParser.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/TextFileReader.h"
#include "win/fileio.h"

namespace {

// The count of script variables per side; ActivateMode resets that many counters for each of the
// two sides.
constexpr int kScriptVariables = GameModeSideContext::kVariables;

// Messages go out through the root only while it exists; without it the send is dropped.
void Send(int32_t id, int32_t param, void* data) {
  if (g_GameRoot) g_GameRoot->SendMessage(id, param, data);
}

// The smallest record of the index: two empty texts, three numbers and ten
// empty titles.
constexpr size_t kMinimumRecordBytes = 4 + 4 + 12 + 4 * GameMode::kTitles;

// The bytes of a text that the index keeps: up to its first zero byte, at
// most kMaxIndexText, cut back to a whole UTF-8 character.
size_t IndexTextLength(const char* text, size_t length) {
  // strnlen stops at the first zero byte, so "ab\0cd" with length 5 keeps 2 bytes.
  length = strnlen(text, length);
  // Example: a 120-byte text is cut to 99. If byte 99 is a UTF-8 continuation byte (10xxxxxx), the
  // loop steps back until byte `length` starts a character. So a two-byte character at bytes 98-99
  // is dropped whole, leaving 98 bytes.
  if (length > GameModeManager::kMaxIndexText) {
    length = GameModeManager::kMaxIndexText;
    // Not inside a character: back to the start of the one cut.
    while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80) --length;
  }
  return length;
}

// An index text: a longer one is taken as its first kMaxIndexText bytes,
// and any text up to its first zero byte. False too when the text arena
// cannot hold it: the index is then refused as a damaged one is.
bool ReadIndexText(GameBytesReader& reader, ZString* out) {
  int32_t length = 0;
  const uint8_t* bytes = nullptr;
  // The length is read as a signed int32, so a negative one is refused before it is used as a
  // size. Bytes fails when fewer bytes remain, so a length field cannot read past the file.
  if (!reader.Int(&length) || length < 0 || !reader.Bytes(&bytes, static_cast<size_t>(length))) return false;
  const char* text = reinterpret_cast<const char*>(bytes);
  // A failing TrySet makes this record, and so the whole index, count as damaged.
  return out->TrySet(text, static_cast<uint32_t>(IndexTextLength(text, static_cast<size_t>(length))));
}

}  // namespace

GameModeManager::GameModeManager() = default;

GameModeManager::~GameModeManager() {
  DeleteParsedModes(false);
  m_index.clear();
}

void GameModeManager::DeleteParsedModes(bool announce) {
  // The release message goes out before anything is freed, and only when parsed modes or shared
  // code exist.
  if (announce && (!m_modes.empty() || m_pSharedCode)) Send(MSG_GME_RELEASE_PROGRAMS, 0, nullptr);
  // Statements of these programs may be running right now (a script's send
  // led here): then they are kept until a later deletion outside any run.
  std::vector<std::unique_ptr<GameMode>> modes = std::move(m_modes);
  m_modes.clear();
  std::vector<LoopStatement*> shared = std::move(m_replacedShared);
  m_replacedShared.clear();
  if (m_pSharedCode) shared.push_back(m_pSharedCode);
  m_pSharedCode = nullptr;
  // What is deleted now joins whatever earlier calls parked, so the next deletion outside a run
  // frees all of it.
  for (std::unique_ptr<GameMode>& mode : modes) m_parkedModes.push_back(std::move(mode));
  m_parkedShared.insert(m_parkedShared.end(), shared.begin(), shared.end());
  // Inside a run (a RunScope is open) the parked programs stay, since the statements executing now
  // belong to them.
  if (GameModeNode::IsRunning()) return;
  // Modes are freed through their unique_ptrs; the shared lists are raw pointers and are deleted
  // one by one.
  m_parkedModes.clear();
  for (LoopStatement* list : m_parkedShared) delete list;
  m_parkedShared.clear();
}

void GameModeManager::Clear() {
  // Unlike the destructor, this deletion announces itself with MSG_GME_RELEASE_PROGRAMS.
  DeleteParsedModes(true);
  m_index.clear();
}

HRESULT GameModeManager::LoadModeFile(const ZString& path) {
  char* text = nullptr;
  // The whole file is read as UTF-8 into a temporary buffer, which is freed right after parsing.
  HRESULT hr = TextFileReader::LoadUtf8(path.GetText(), kZuvModeRead, &text, nullptr);
  if (FAILED(hr)) return hr;
  // A failed text check only logs; the text is still parsed.
  if (!CheckText(text)) {
    g_GlobalApp_LogContext.Info() << "The game mode file \"" << path
                                  << "\" failed a text check with the above errors.\n";
  }
  GameModeParser parser(m_pSharedCode, GetGameLanguage());
  const bool parsed = parser.Parse(text);
  ZuvFreeTemporary(text);
  // On a parse error nothing the parser made is taken, so the manager's programs stay as they
  // were.
  if (!parsed) {
    parser.WriteErrorLog(kParseErrorFile);
    g_GlobalApp_LogContext.Error() << "Game mode file \"" << path
                                   << "\" was not loaded: " << parser.GetError() << "\n";
    return E_FAIL;
  }
  for (std::unique_ptr<GameMode>& mode : parser.TakeModes()) m_modes.push_back(std::move(mode));
  // A newly installed shared code takes the place of the old one. The old one moves to
  // m_replacedShared instead of being freed.
  if (parser.InstalledSharedCode()) {
    if (m_pSharedCode) m_replacedShared.push_back(m_pSharedCode);
    m_pSharedCode = parser.TakeSharedCode();
  }
  for (LoopStatement* list : parser.TakeReplacedSharedCode()) m_replacedShared.push_back(list);
  return S_OK;
}

ZString GameModeManager::IndexText(const char* text, size_t length) {
  return ZString(text, static_cast<int>(IndexTextLength(text, length)));
}

void GameModeManager::AddModeFile(const ZString& path) {
  // The path is checked before parsing: the index keeps at most kMaxIndexText bytes of it, and a
  // cut path would name no file.
  if (path.GetLength() > kMaxIndexText) {
    g_GlobalApp_LogContext.Error() << "Game mode file \"" << path << "\" was not indexed: its path is longer than "
                                   << kMaxIndexText << " bytes\n";
    return;
  }
  // Captured before the load. The release message at the end is sent only when programs existed
  // before this call; the ones this file adds were never activated.
  const bool hadPrograms = !m_modes.empty() || m_pSharedCode;
  // Only the modes this file appends, from index `first` on, get index entries.
  const size_t first = m_modes.size();
  if (SUCCEEDED(LoadModeFile(path))) {
    for (size_t i = first; i < m_modes.size(); ++i) {
      const GameMode& mode = *m_modes[i];
      auto header = std::make_unique<GameModeHeader>();
      header->path = path;
      // The name and titles are cut as the index keeps them, so a header matches what SaveIndex
      // writes and LoadIndex reads back.
      header->name = IndexText(mode.name);
      for (int slot = 0; slot < GameMode::kTitles; ++slot) header->titles[slot] = IndexText(mode.titles[slot]);
      header->hiddenId = mode.hiddenId;
      header->gameType = mode.gameType;
      header->cpuCanPlay = mode.cpuCanPlay;
      m_index.push_back(std::move(header));
    }
  }
  // Runs whether or not the load succeeded: the index entries are kept, the parsed programs are
  // not.
  DeleteParsedModes(hadPrograms);
}

HRESULT GameModeManager::LoadIndex(const ZString& path) {
  ZFile file;
  HRESULT hr = file.Open(path.GetText(), kZuvModeRead);
  if (FAILED(hr)) return hr;
  std::vector<uint8_t> bytes;
  // A failed read leaves ok false, so the parse below is skipped and the method ends with the
  // damaged-index error.
  bool ok = ReadRestOfFile(file, kMaxFileSize, bytes);
  file.Close();
  std::vector<std::unique_ptr<GameModeHeader>> headers;
  GameBytesReader reader(bytes.data(), bytes.size());
  int32_t count = 0;
  // The count must fit the remaining bytes at kMinimumRecordBytes (60 with ten titles) each. For
  // example, 600 bytes after the count allow at most 10 records, so a huge count is refused before
  // any header is made.
  ok = ok && reader.Int(&count) && count >= 0 &&
       static_cast<size_t>(count) <= reader.Remaining() / kMinimumRecordBytes;
  for (int32_t i = 0; ok && i < count; ++i) {
    auto header = std::make_unique<GameModeHeader>();
    int32_t hiddenId = 0;
    int32_t cpuCanPlay = 0;
    // The range checks on the hidden id (0-255) and the flag (0 or 1) run only after all five
    // fields were read.
    ok = ReadIndexText(reader, &header->name) && ReadIndexText(reader, &header->path) &&
         reader.Int(&hiddenId) && reader.Int(&header->gameType) && reader.Int(&cpuCanPlay) &&
         hiddenId >= 0 && hiddenId <= 255 && (cpuCanPlay == 0 || cpuCanPlay == 1);
    for (int slot = 0; ok && slot < GameMode::kTitles; ++slot) {
      ok = ReadIndexText(reader, &header->titles[slot]);
    }
    header->hiddenId = static_cast<uint8_t>(hiddenId);
    header->cpuCanPlay = cpuCanPlay == 1;
    // A header is pushed even when its record failed. The local vector is dropped on failure, so
    // m_index gets all records or none.
    headers.push_back(std::move(header));
  }
  // Bytes left after the last record mean the count does not describe the file, and such a file is
  // refused like a short one.
  if (!ok || reader.Remaining() != 0) {
    g_GlobalApp_LogContext.Error() << "Game mode index is damaged and was not loaded : " << path
                                   << "\n";
    return E_FAIL;
  }
  for (std::unique_ptr<GameModeHeader>& header : headers) m_index.push_back(std::move(header));
  return S_OK;
}

HRESULT GameModeManager::SaveIndex(const ZString& path) {
  GameBytesWriter out;
  out.Int(static_cast<int32_t>(m_index.size()));
  for (const std::unique_ptr<GameModeHeader>& header : m_index) {
    // Texts pass through IndexText again, so no text longer than kMaxIndexText is written;
    // LoadIndex would read a longer one back cut.
    out.Text(IndexText(header->name));
    out.Text(IndexText(header->path));
    out.Int(header->hiddenId);
    out.Int(header->gameType);
    out.Int(header->cpuCanPlay ? 1 : 0);
    for (const ZString& title : header->titles) out.Text(IndexText(title));
  }
  return GameFileWriter::Replace(path.GetText(), out.Bytes()) ? S_OK : E_FAIL;
}

namespace {

// The newest last-write time of the files matching the pattern (0 when
// none matches).
uint64_t NewestWriteTime(const std::string& pattern) {
  uint64_t newest = 0;
  WIN32_FIND_DATAA found{};
  // The pattern may name one file (the index path) or a folder wildcard.
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // The two FILETIME halves are joined into one 64-bit count, so times compare as plain numbers.
    const uint64_t written = (static_cast<uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) |
                             found.ftLastWriteTime.dwLowDateTime;
    newest = std::max(newest, written);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return newest;
}

}  // namespace

bool GameModeManager::IsIndexOlderThanModes(const char* indexPath, const char* modesFolder) {
  const uint64_t index = NewestWriteTime(indexPath);
  // A missing index gives 0 and is not called older; LoadIndex then fails and the index is rebuilt
  // anyway. Every file in the folder counts, not only the scripts.
  return index != 0 && NewestWriteTime(std::string(modesFolder) + "\\*.*") > index;
}

bool GameModeManager::BuildIndex(const char* indexPath, const char* modesFolder) {
  Clear();
  // Stays true when a current index loads, since nothing needs writing then.
  bool written = true;
  const bool stale = IsIndexOlderThanModes(indexPath, modesFolder);
  // A stale index is not loaded at all. A damaged or missing one is refused as a whole, which
  // leaves m_index empty for the rebuild.
  if (stale || FAILED(LoadIndex(ZString(indexPath)))) {
    const std::string folder = modesFolder;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((folder + "\\*.txt").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (strcasecmp(found.cFileName, "all.txt") == 0) continue;
        const std::string path = folder + "\\" + found.cFileName;
        g_GlobalApp_LogContext.Info() << "Parsing Mode File : " << path.c_str() << "\n";
        // A file that fails to parse adds no entry, and the scan goes on.
        AddModeFile(ZString(path.c_str()));
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
    // Written even when no script was found, which gives an index with a count of 0.
    written = SUCCEEDED(SaveIndex(ZString(indexPath)));
  }
  int bytes = 0;
  ReleaseNodeTexts(&bytes);
  return written;
}

void GameModeManager::SelectMode(const ZString& name, bool retry) {
  // Set on every call before the lookup, including the retry and a replacement's selection.
  g_ScoreActive = true;
  if (GameMode* mode = FindParsedMode(name)) {
    ActivateMode(mode);
    return;
  }
  // The retry call comes after the file was reparsed, so a second miss is final for this name.
  if (retry) {
    g_GlobalApp_LogContext.Info() << "Gamemode not found: " << name << "\n";
    SelectFirstModeInstead(name);
    return;
  }
  ZString path;
  // There is no break, so with duplicate names the last index entry's file wins.
  for (const std::unique_ptr<GameModeHeader>& header : m_index) {
    if (header->name == name) path = header->path;
  }
  // The release is sent here whether or not programs exist, so DeleteParsedModes is told not to
  // send it again.
  Send(MSG_GME_RELEASE_PROGRAMS, 0, nullptr);
  DeleteParsedModes(false);
  // An empty path (no entry of that name) loads nothing, and the retry then falls back to another
  // mode.
  if (!path.IsEmpty()) LoadModeFile(path);
  SelectMode(name, true);
}

void GameModeManager::SelectFirstModeInstead(const ZString& missing) {
  // Its SelectMode can come back here when the replacement is missing too; this return ends that
  // chain after one attempt.
  if (m_selectingReplacement) return;
  // Standard error names each missing name once per run, while the log line below is written every
  // time.
  const bool told = std::find(m_reportedMissing.begin(), m_reportedMissing.end(), missing) != m_reportedMissing.end();
  if (!told) m_reportedMissing.push_back(missing);
  // Only the first entry of another name is tried.
  for (const std::unique_ptr<GameModeHeader>& header : m_index) {
    if (header->name == missing) continue;
    const ZString first = header->name;
    g_GlobalApp_LogContext.Info() << "Playing the first game mode instead: " << first << "\n";
    if (!told) {
      std::fprintf(stderr, "GrubsHavoc: the game mode \"%s\" was not found; playing \"%s\" instead.\n",
                   missing.GetText(), first.GetText());
    }
    m_selectingReplacement = true;
    SelectMode(first, false);
    m_selectingReplacement = false;
    return;
  }
  if (!told) {
    std::fprintf(stderr, "GrubsHavoc: the game mode \"%s\" was not found, and no other mode is there to play.\n",
                 missing.GetText());
  }
}

void GameModeManager::ActivateMode(GameMode* mode) {
  if (!mode) return;
  // The bindings are set before MSG_GME_ACTIVATE_MODE goes out, so the counting sites already use
  // them when the mode is received.
  SetGameModeCounterBindings(mode->counterBindings);
  // Lets the run-budget warning of a program appear again, once, for the new mode.
  GameModeNode::ResetRunBudgetReport();
  Send(MSG_GME_ACTIVATE_MODE, 0, mode);
  for (int variable = 0; variable < kScriptVariables; ++variable) {
    Send(MSG_RESET_COUNTER_SIDE0, variable, nullptr);
    Send(MSG_RESET_COUNTER_SIDE1, variable, nullptr);
  }
}

void GameModeManager::ReleaseNodeTexts(int* bytes) {
  // Visits the current and replaced shared code and both programs of every parsed mode, but no
  // parked program. A second call adds nothing, because LoopStatement::ReleaseTexts stops at a
  // name that is already empty.
  if (m_pSharedCode) m_pSharedCode->ReleaseTexts(bytes);
  for (LoopStatement* list : m_replacedShared) list->ReleaseTexts(bytes);
  for (const std::unique_ptr<GameMode>& mode : m_modes) {
    if (mode->program0) mode->program0->ReleaseTexts(bytes);
    if (mode->program1) mode->program1->ReleaseTexts(bytes);
  }
}

const GameModeHeader* GameModeManager::GetHeader(int index) const {
  // An out-of-range index, negative included, gives null, and the getters below then return an
  // empty text, 0 or false.
  if (index < 0 || static_cast<size_t>(index) >= m_index.size()) return nullptr;
  return m_index[static_cast<size_t>(index)].get();
}

ZString GameModeManager::GetModeName(int index) const {
  const GameModeHeader* header = GetHeader(index);
  return header ? header->name : ZString();
}

ZString GameModeManager::GetModeText(int index) const {
  const GameModeHeader* header = GetHeader(index);
  if (!header) return ZString();
  const int language = GetGameLanguage();
  // A language outside the title slots falls back to slot 0.
  return header->titles[language >= 0 && language < GameMode::kTitles ? language : 0];
}

int GameModeManager::GetModeHiddenId(int index) const {
  const GameModeHeader* header = GetHeader(index);
  return header ? header->hiddenId : 0;
}

int GameModeManager::GetModeGameType(int index) const {
  const GameModeHeader* header = GetHeader(index);
  return header ? header->gameType : 0;
}

bool GameModeManager::GetModeCpuCanPlay(int index) const {
  const GameModeHeader* header = GetHeader(index);
  return header && header->cpuCanPlay;
}

GameMode* GameModeManager::GetParsedMode(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_modes.size()) return nullptr;
  return m_modes[static_cast<size_t>(index)].get();
}

GameMode* GameModeManager::FindParsedMode(const ZString& name) const {
  // Exact names are tried first, so a full name never loses to another mode whose cut name equals
  // it.
  for (const std::unique_ptr<GameMode>& mode : m_modes) {
    if (mode->name == name) return mode.get();
  }
  // The name may come from the index, where long names are cut; for example, a 120-byte mode name
  // is found by its first 99 bytes.
  for (const std::unique_ptr<GameMode>& mode : m_modes) {
    if (IndexText(mode->name) == name) return mode.get();
  }
  return nullptr;
}
