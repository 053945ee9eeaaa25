// Fixtures of the media loading tests: a small builder that writes resource
// containers (single or split into an index and a data file) and SPRT
// resource files, and a test base with a drive sandbox in a temporary folder.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CFileSystem.h"
#include "NameServices.h"
#include "ProgramSettings.h"
#include "RPTestSupport.h"
#include "win/drives.h"

namespace media_test {

inline std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
inline std::string Le16(uint16_t v) { return Le32(v).substr(0, 2); }

// A RIFF chunk with its pad byte.
inline std::string Chunk(const std::string& id, const std::string& data) {
  std::string out = id + Le32(static_cast<uint32_t>(data.size())) + data;
  if (data.size() % 2 != 0) out += '\0';
  return out;
}
inline std::string List(const std::string& kind, const std::string& type, const std::string& body) {
  return Chunk(kind, type + body);
}

// A bytes pattern that tells files and positions apart.
inline std::string Pattern(size_t size, uint8_t seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((seed * 31 + i * 7) & 0xFF);
  return s;
}

// A file of the tree: stored (its data, optionally at a fixed data offset) or
// outside the container (a code -1 to -4 and a disk path).
struct FixtureFile {
  FixtureFile(std::string name_, std::string data_, int32_t outsideCode_ = 0, std::string diskPath_ = {},
              std::optional<uint32_t> at_ = std::nullopt)
      : name(std::move(name_)), data(std::move(data_)), outsideCode(outsideCode_), diskPath(std::move(diskPath_)),
        at(at_) {}
  std::string name;
  std::string data;
  int32_t outsideCode = 0;
  std::string diskPath;
  std::optional<uint32_t> at;
};
struct FixtureDir {
  std::string name;
  std::vector<FixtureFile> files;
  std::vector<FixtureDir> dirs;
};

// The index tables and the stored data of a container, before they are
// written; tests that need a damaged container change them first.
struct ContainerTables {
  uint32_t version = 1;
  std::string dirs;   // 20-byte entries
  std::string files;  // 16-byte entries
  std::string names;
  std::string data;
  // Where each stored file landed, by its path.
  std::vector<std::pair<std::string, uint32_t>> offsets;

  uint32_t Offset(const std::string& path) const {
    for (const auto& [p, o] : offsets)
      if (p == path) return o;
    ADD_FAILURE() << "no stored file " << path;
    return 0;
  }
  void Poke32(std::string& table, size_t at, uint32_t value) const { table.replace(at, 4, Le32(value)); }
};

// Lays the tree out: directories in breadth-first order so that each
// directory's sub-directories are consecutive, and each directory's files
// consecutive.
inline ContainerTables LayOut(const FixtureDir& root) {
  ContainerTables t;
  auto addName = [&t](const std::string& name) {
    uint32_t at = static_cast<uint32_t>(t.names.size());
    t.names += name;
    t.names += '\0';
    return at;
  };
  struct Pending {
    const FixtureDir* dir;
    std::string path;
  };
  std::vector<Pending> order{{&root, ""}};
  for (size_t i = 0; i < order.size(); ++i)
    for (const FixtureDir& sub : order[i].dir->dirs) order.push_back({&sub, order[i].path + sub.name + "\\"});
  uint32_t nextDir = 1;
  uint32_t nextFile = 0;
  for (const Pending& p : order) {
    const uint32_t nameAt = p.dir == &root ? 0 : addName(p.dir->name);
    t.dirs += Le32(nameAt) + Le32(static_cast<uint32_t>(p.dir->dirs.size())) + Le32(nextDir) +
              Le32(static_cast<uint32_t>(p.dir->files.size())) + Le32(nextFile);
    nextDir += static_cast<uint32_t>(p.dir->dirs.size());
    nextFile += static_cast<uint32_t>(p.dir->files.size());
  }
  for (const Pending& p : order) {
    for (const FixtureFile& f : p.dir->files) {
      const uint32_t nameAt = addName(f.name);
      if (f.outsideCode != 0) {
        t.files += Le32(nameAt) + Le32(static_cast<uint32_t>(f.outsideCode)) + Le32(addName(f.diskPath)) + Le32(0);
        continue;
      }
      // A file with a fixed offset is written there (the data grows as
      // needed); the others follow the data written so far.
      const uint32_t offset = f.at.value_or(static_cast<uint32_t>(t.data.size()));
      if (t.data.size() < offset + f.data.size()) t.data.resize(offset + f.data.size(), '\xEE');
      t.data.replace(offset, f.data.size(), f.data);
      t.files += Le32(nameAt) + Le32(static_cast<uint32_t>(f.data.size())) + Le32(offset) + Le32(0);
      t.offsets.push_back({p.path + f.name, offset});
    }
  }
  return t;
}

inline std::string Form(const std::string& body) { return List("RIFF", "rpRC", body); }
inline std::string InfoChunk(const ContainerTables& t) { return Chunk("FInf", Le32(t.version)); }
inline std::string IndexList(const ContainerTables& t) {
  return List("LIST", "FSys", Chunk("DLst", t.dirs) + Chunk("FLst", t.files) + Chunk("NLst", t.names));
}
inline std::string DataList(const ContainerTables& t) { return List("LIST", "FSto", t.data); }

// The single-file container, or the index file and the data file.
inline std::string WriteContainer(const ContainerTables& t) { return Form(InfoChunk(t) + IndexList(t) + DataList(t)); }
inline std::string WriteIndexFile(const ContainerTables& t) { return Form(InfoChunk(t) + IndexList(t)); }
inline std::string WriteDataFile(const ContainerTables& t) { return Form(DataList(t)); }

// One SPRT entry: the raw 9 name bytes, size and offset. Entries made with
// SprtFile get the offsets of their data.
struct SprtEntry {
  SprtEntry(std::string name_, std::string data_, std::optional<uint32_t> size_ = std::nullopt,
            std::optional<uint32_t> offset_ = std::nullopt)
      : name(std::move(name_)), data(std::move(data_)), size(size_), offset(offset_) {}
  std::string name;  // written as 9 bytes (cut or zero-filled)
  std::string data;
  std::optional<uint32_t> size;    // default: the data's size
  std::optional<uint32_t> offset;  // default: where the data lands
};
inline std::string SprtFile(const std::vector<SprtEntry>& entries, const std::string& signature = "SPRT") {
  std::string head = signature + Le16(static_cast<uint16_t>(entries.size()));
  uint32_t at = static_cast<uint32_t>(head.size() + entries.size() * 25);
  std::string table, data;
  for (const SprtEntry& e : entries) {
    std::string name = e.name.substr(0, 9);
    name.resize(9, '\0');
    const uint32_t offset = e.offset.value_or(at + static_cast<uint32_t>(data.size()));
    table += name + Le32(e.size.value_or(static_cast<uint32_t>(e.data.size()))) + Le32(offset) + std::string(8, '\0');
    data += e.data;
  }
  return head + table + data;
}

using PixelBit = std::function<bool(int x, int y)>;

// A one-image cursor file: the masks are given top row first and written
// bottom row first, each row padded to 4 bytes with set bits (which must
// never show).
inline std::string CursorFile(int width, int height, int hotX, int hotY, const PixelBit& andBit, const PixelBit& xorBit) {
  const size_t stride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  auto mask = [&](const PixelBit& bit) {
    std::string rows;
    for (int y = height - 1; y >= 0; --y) {
      std::string row(stride, '\xFF');
      for (int x = 0; x < width; ++x) {
        const uint8_t flag = static_cast<uint8_t>(0x80 >> (x & 7));
        if (bit(x, y)) row[x >> 3] = static_cast<char>(row[x >> 3] | flag);
        else row[x >> 3] = static_cast<char>(row[x >> 3] & ~flag);
      }
      rows += row;
    }
    return rows;
  };
  std::string header = Le32(40) + Le32(static_cast<uint32_t>(width)) + Le32(static_cast<uint32_t>(height * 2)) +
                       Le16(1) + Le16(1) + std::string(24, '\0');
  std::string image = header + std::string("\0\0\0\0\xFF\xFF\xFF\0", 8) + mask(xorBit) + mask(andBit);
  std::string entry = std::string(1, static_cast<char>(width & 0xFF)) + std::string(1, static_cast<char>(height & 0xFF)) +
                      std::string("\x02\0", 2) + Le16(static_cast<uint16_t>(hotX)) + Le16(static_cast<uint16_t>(hotY)) +
                      Le32(static_cast<uint32_t>(image.size())) + Le32(22);
  return Le16(0) + Le16(2) + Le16(1) + entry + image;
}

// All four combinations: AND from the column, XOR from the row.
inline bool AndOf(int x, int) { return (x / 4) % 2 == 1; }
inline bool XorOf(int, int y) { return (y / 4) % 2 == 1; }

// The standard tree: a file at the root, PICS\ with a stored file and one
// outside the container (code -2, a real disk file), a CD-ROM entry (code -1)
// and an empty file.
inline FixtureDir StandardTree() {
  FixtureDir root;
  root.files = {{"README.TXT", "hello from the container"},
                {"EMPTY.DAT", ""},
                {"TRACK.WAV", "", -1, "E:\\AUDIO\\TRACK.WAV"}};
  FixtureDir pics{"PICS", {{"LOGO.BMP", Pattern(200, 3)}, {"OUTSIDE.TXT", "", -2, "Q:\\DISK\\OUTSIDE.TXT"}}, {}};
  FixtureDir sounds{"SOUNDS", {{"BEEP.WAV", Pattern(64, 9)}}, {}};
  root.dirs = {pics, sounds};
  return root;
}

}  // namespace media_test

// A presenter fixture whose drive Q: is a fresh temporary folder (the drive
// map holds only Q:), with the current file system, the program settings and
// the name services put back afterwards.
class CMediaTest : public CPresenterTest {
 public:
  CMediaTest() {
    char pattern[] = "/tmp/reelplay-media-XXXXXX";
    m_base = mkdtemp(pattern);
    m_root = m_base + "/Q";
    std::filesystem::create_directories(m_root);
    zwin::DriveMap::Get().Clear();
    zwin::DriveMap::Get().Set('Q', m_root, DRIVE_FIXED);
    ResetFileSystems();
  }
  ~CMediaTest() override {
    ResetFileSystems();
    ProgramSettings() = CRPProgramSettings();
    NameSettings() = CRPNameSettings();
    zwin::DriveMap::Get().Clear();
    std::filesystem::remove_all(m_base);
  }

  // Writes a file below the drive root ("DATA/MAIN.BIG").
  std::string Put(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path path = std::filesystem::path(m_root) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  // The standard tree as a single container at Q:\MAIN.BIG, with its
  // outside file on disk.
  media_test::ContainerTables PutStandardContainer(const std::string& relative = "MAIN.BIG") {
    media_test::ContainerTables t = media_test::LayOut(media_test::StandardTree());
    Put(relative, media_test::WriteContainer(t));
    Put("DISK/OUTSIDE.TXT", "lying outside");
    return t;
  }

  // Reads a whole file of the current file system; nothing when it cannot
  // be opened.
  static std::optional<std::string> ReadAll(const char* name) {
    std::unique_ptr<CDataFile> file = CurrentFileSystem().OpenFile(name);
    if (!file) return std::nullopt;
    std::string bytes(file->GetLength(), '\0');
    if (!bytes.empty() && file->Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size())
      return std::nullopt;
    return bytes;
  }

  std::string m_base;  // the temporary folder
  std::string m_root;  // drive Q: inside it
};
