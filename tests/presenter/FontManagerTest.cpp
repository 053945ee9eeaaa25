// The bitmap-font manager: fonts loaded once by name, unloaded by their exact
// name, read through the current file system, and every malformed file
// refused with its box.
#include "CRPFontManager.h"
#include "MediaTestSupport.h"

namespace {
using media_test::Chunk;
using media_test::Le16;
using media_test::Le32;
using Chunks = std::vector<std::pair<std::string, std::string>>;

// Riff wraps the chunks into one file: "RIFF", the body's size, then the body, which is the
// four-character form followed by each chunk in the order given. The size counts the form and
// chunks but not the eight bytes before them, so a test that cuts or patches the result must count
// from there.
std::string Riff(const std::string& form, const Chunks& chunks) {
  std::string body = form;
  for (const auto& [id, data] : chunks) body += Chunk(id, data);
  return "RIFF" + Le32(static_cast<uint32_t>(body.size())) + body;
}

// Byte i of the 768-byte table is i * 7 cut to a char, so a table stored short, shifted or
// zero-filled fails the comparison in the first test.
std::string Abc() {
  std::string table(768, '\0');
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<char>(i * 7);
  return table;
}

// HEAD carries the version word and then 9. Version 3 loads and version 2 is refused as obsolete.
// The order HEAD, WOAR, ABC, BITM matters: swapping the first two makes the manager report HEAD as
// missing.
Chunks GoodChunks(int16_t version = 3) {
  return {{"HEAD", Le16(static_cast<uint16_t>(version)) + Le16(9)},
          {"WOAR", "woar"},
          {"ABC ", Abc()},
          {"BITM", "0123456789abcdef"}};
}

class CFontManagerTest : public CMediaTest {
 public:
  // Each test gets a fresh manager, so font indices start at 0.
  CFontManagerTest() : m_fonts(CRPFontManager::CreateSystemObject()) {}
  // The result is the font's index, or -1 when the font cannot be loaded.
  int32_t Load(const std::string& name) { return m_fonts->LoadFont(name.c_str()); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // The names are listed in index order, so the unload test can check that removing one font
    // keeps the others in sequence.
    for (int32_t i = 0; i < m_fonts->FontCount(); ++i) names.push_back(m_fonts->FontName(i));
    return names;
  }
  std::unique_ptr<CRPFontManager> m_fonts;
};

TEST_F(CFontManagerTest, AFontIsLoadedOnceAndKeptAsItWasRead) {
  Put("FONTS/MAIN.GBF", Riff("FONT", GoodChunks()));
  EXPECT_EQ(Load("Q:\\FONTS\\MAIN.GBF"), 0);
  EXPECT_EQ(Load("q:\\fonts\\main.gbf"), 0) << "a name in another case is the same font";
  EXPECT_EQ(m_fonts->FontCount(), 1);
  const CRPFontManager::Font& font = m_fonts->FontAt(0);
  EXPECT_EQ(font.Version(), 3);
  // HEAD holds the four bytes of Le16(3) + Le16(9): Version() gives the first word, 3, and head[2]
  // is where the second word begins, 9.
  EXPECT_EQ(font.head[2], 9);
  // Only the first four bytes of woar are compared.
  EXPECT_EQ(std::string(font.woar.begin(), font.woar.begin() + 4), "woar");
  EXPECT_EQ(std::string(font.bitmap.begin(), font.bitmap.end()), "0123456789abcdef");
  EXPECT_EQ(std::string(m_fonts->CharacterTable(0).begin(), m_fonts->CharacterTable(0).end()), Abc());

  // Chunk names are compared without regard to case, and a font may come
  // from a resource container.
  Chunks lower = {{"head", Le16(4)}, {"woar", ""}, {"abc ", Abc()}, {"bitm", "x"}};
  // LOWER.GBF sits at the root of a container written as FONTS.BIG. Once that container is the
  // current file system, the bare name resolves, and the font gets index 1 because MAIN.GBF is
  // still loaded.
  media_test::FixtureDir root{"", {{"LOWER.GBF", Riff("font", lower)}}, {}};
  Put("FONTS.BIG", media_test::WriteContainer(media_test::LayOut(root)));
  InstallFileSystem(std::make_unique<CFileSystem>("Q:\\FONTS.BIG", nullptr));
  EXPECT_EQ(Load("LOWER.GBF"), 1);
  EXPECT_EQ(m_fonts->FontAt(1).bitmap, std::vector<uint8_t>{'x'});
  EXPECT_TRUE(m_sink.boxes.empty());
}

TEST_F(CFontManagerTest, UnloadingTakesTheExactNameAndKeepsTheOrder) {
  for (const char* name : {"A.GBF", "B.GBF", "C.GBF"}) Put(name, Riff("FONT", GoodChunks()));
  for (const char* name : {"Q:\\A.GBF", "Q:\\B.GBF", "Q:\\C.GBF"}) Load(name);
  // Loading matched names in any case, but unloading with the lower-case spelling finds nothing.
  m_fonts->UnloadFont("q:\\b.gbf");
  EXPECT_EQ(m_fonts->FontCount(), 3) << "unloading compares the name exactly";

  // The unload message takes the name as text and removes B. C moves from index 2 to 1, which the
  // reload of C below confirms.
  CMessageRecord unload(CRPFontManager::kMsgUnloadFont, 1, nullptr, kIdFontManager, CReceiverGroup::TopLevel(), false,
                        RPValue::MakeText("Q:\\B.GBF"));
  m_fonts->ReceiveMessage(unload);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Q:\\A.GBF", "Q:\\C.GBF"}));
  EXPECT_EQ(Load("Q:\\C.GBF"), 1);

  // A load message appends B after the fonts already held, at index 2.
  CMessageRecord load(CRPFontManager::kMsgLoadFont, 1, nullptr, kIdFontManager, CReceiverGroup::TopLevel(), false,
                      RPValue::MakeText("Q:\\B.GBF"));
  m_fonts->ReceiveMessage(load);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Q:\\A.GBF", "Q:\\C.GBF", "Q:\\B.GBF"}));

  EXPECT_EQ(Load("Q:\\MISSING.GBF"), -1);
  // A missing file and a null name both fail with -1 and raise no box, unlike the malformed files
  // below.
  EXPECT_EQ(m_fonts->LoadFont(nullptr), -1);
  EXPECT_TRUE(m_sink.boxes.empty()) << "a missing file shows nothing";
}

TEST_F(CFontManagerTest, MalformedFontsAreRefusedWithTheirBox) {
  auto without = [](const std::string& id) {
    Chunks chunks = GoodChunks();
    std::erase_if(chunks, [&](const auto& chunk) { return chunk.first == id; });
    return Riff("FONT", chunks);
  };
  auto replaced = [](const std::string& id, const std::string& data) {
    Chunks chunks = GoodChunks();
    for (auto& chunk : chunks)
      if (chunk.first == id) chunk.second = data;
    return Riff("FONT", chunks);
  };
  Chunks swapped = GoodChunks();
  std::swap(swapped[0], swapped[1]);
  std::string bigBitmap = Riff("FONT", GoodChunks());
  // BITM is the last chunk, with 16 data bytes, so its size field starts 16 + 4 = 20 bytes before
  // the end. The patch claims 0x7FFFFFF0 bytes, far more than the file holds.
  bigBitmap.replace(bigBitmap.size() - 20, 4, Le32(0x7FFFFFF0u));  // the BITM size

  struct Case {
    const char* name;
    std::string file;
    const char* box;
  };
  // CUT keeps 22 bytes: 12 for "RIFF", the size and the form, 8 for HEAD's id and size, then only
  // 2 of HEAD's 4 data bytes. ABC 770 bytes long is refused while the normal 768 loads. The box
  // drops the trailing space of "ABC ".
  const Case cases[] = {
      {"ORDER.GBF", Riff("FONT", swapped), "Could not find RIFF chunk HEAD in Q:\\ORDER.GBF"},
      {"OLD.GBF", Riff("FONT", GoodChunks(2)), "Obsolete file version: Q:\\OLD.GBF"},
      {"NOABC.GBF", without("ABC "), "Could not find RIFF chunk ABC in Q:\\NOABC.GBF"},
      {"NOBITM.GBF", without("BITM"), "Could not find RIFF chunk BITM in Q:\\NOBITM.GBF"},
      {"BIGHEAD.GBF", replaced("HEAD", Le16(3) + std::string(198, 'h')), "Error reading chunk HEAD in Q:\\BIGHEAD.GBF"},
      {"BIGWOAR.GBF", replaced("WOAR", std::string(1531, 'w')), "Error reading chunk WOAR in Q:\\BIGWOAR.GBF"},
      {"BIGABC.GBF", replaced("ABC ", std::string(770, 'a')), "Error reading chunk ABC in Q:\\BIGABC.GBF"},
      {"BIGBITM.GBF", bigBitmap, "Error reading chunk BITM in Q:\\BIGBITM.GBF"},
      {"CUT.GBF", Riff("FONT", GoodChunks()).substr(0, 22), "Error reading chunk HEAD in Q:\\CUT.GBF"},
      {"WAVE.GBF", Riff("WAVE", GoodChunks()), "Could not find RIFF chunk FONT in Q:\\WAVE.GBF"},
      {"EMPTY.GBF", "", "Could not find RIFF chunk FONT in Q:\\EMPTY.GBF"},
  };
  for (const Case& c : cases) {
    // Each case clears the boxes first, so it expects exactly its own single box.
    m_sink.boxes.clear();
    Put(c.name, c.file);
    EXPECT_EQ(Load(std::string("Q:\\") + c.name), -1) << c.name;
    EXPECT_EQ(FlatBoxTexts(m_sink), std::vector<std::string>{c.box}) << c.name;
    if (!m_sink.boxes.empty()) {
      // The caption is checked only when a box exists, so a missing box fails the text check above
      // rather than indexing an empty list.
      EXPECT_EQ(m_sink.boxes[0].caption, "Erreur");
    }
  }
  // No refused file leaves a font behind.
  EXPECT_EQ(m_fonts->FontCount(), 0);
}
}  // namespace
