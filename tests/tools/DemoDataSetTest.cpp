// The data set the build made in the game's run folder, read as the game
// reads it: every section through the real graphical resource manager with
// no error line, every bundle whole (no reference left out as a loop) and
// nothing kept once let go, every model of the table with its clips and
// nodes, every sheet with its frames, the kerning files through the font
// code, the effect files through the effect parser and the shaded-geometry
// helper, and every sound bank through the engine's audio manager on the
// loopback output. And the generator run twice into folders of the test's
// own makes the same bytes as the build.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "ArenaBlocks.h"
#include "DemoDataSet.h"
#include "DemoDataTestSupport.h"
#include "IZAudioManager.h"
#include "IZD3DResolveZUVShadersAction.h"
#include "IZObjectStream.h"
#include "IZOptimizeAttributesAction.h"
#include "IZuvmo.h"
#include "StreamTestSupport.h"
#include "ZAnimClipLibrary.h"
#include "ZCustomShader.h"
#include "ZCustomTriangleSet.h"
#include "ZEffectFileParser.h"
#include "ZSearchAction.h"
#include "ZSoundInstance.h"
#include "ZUVShadedGeomHelper.h"
#include "ZuvLogCapture.h"
#include "ZuvTime.h"
#include "app/EngineObjects.h"
#include "app/GraphicalResourceManager.h"
#include "app/RenderServices.h"
#include "frontend/CreditScreenTask.h"
#include "frontend/FontKerningTable.h"
#include "win/dsound_output.h"

// Declared so that Generate can copy the test's own environment into the generator's.
extern char** environ;

namespace demotest {
namespace {

namespace fs = std::filesystem;

// Packs four characters into one code, first character in the top byte. For example, "OUTP"
// becomes 'O' << 24 | 'U' << 16 | 'T' << 8 | 'P'. Each char goes through uint8_t first, so a char
// above 127 cannot sign-extend into the higher bytes. The array size of 5 takes a four-letter
// literal with its terminator, and the terminator is never read.
constexpr uint32_t Code(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
         uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

// Lines of the log that tell of a failure.
std::vector<std::string> ErrorLines(const ZuvLogCapture& log) {
  // A line is kept if it holds any of the four markers, in log order. "rror" catches both "Error"
  // and "error".
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines())
    if (line.find("***") != std::string::npos || line.find("Failed") != std::string::npos ||
        line.find("rror") != std::string::npos ||
        line.find("does not contain") != std::string::npos)
      lines.push_back(line);
  return lines;
}

// Each line gets its own newline, so an empty list gives an empty message.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The real manager over the game's catalogue on the run folder, with the
// renderer's actions made by class id and given no device (as the bundle
// builder has them), so that the picture's partial geometry completes.
class DataSetTest : public ::testing::Test {
 protected:
  // Class-id creation looks in the plug-in home, so it must be ready before either action is made.
  void SetUp() override {
    ASSERT_TRUE(plugIns.IsReady());
    resolve = CreateByClassId<IZD3DResolveZUVShadersAction>(CLSID_ZD3DResolveZUVShadersAction,
                                                            IID_IZD3DResolveZUVShadersAction);
    sharing = CreateByClassId<IZOptimizeAttributesAction>(CLSID_ZOptimizeAttributesAction,
                                                          IID_IZOptimizeAttributesAction);
    ASSERT_TRUE(resolve && sharing);
    // Only the resolve action is given; the other three service slots stay null, as the bundle
    // builder has them.
    services.Set(nullptr, resolve.Get(), nullptr, nullptr);
    root = MakeContainer<ZGroup>();
  }
  // The manager is released and destroyed before the services are cleared, because Init was handed
  // a pointer to them.
  void TearDown() override {
    if (manager) manager->ReleaseAll();
    manager.reset();
    services.Clear();
  }

  // Makes a fresh manager over the root. The bundle test never calls this and works without a
  // manager.
  bool Start() {
    manager = std::make_unique<GraphicalResourceManager>();
    return manager->Init(root, &services, sharing);
  }

  // Members are built in this order and torn down in reverse, so the plug-in home is set before
  // anything is created. The run folder is the current folder for the whole test, so relative
  // paths such as "demo/bundles" and "ZEF\\" read from it.
  PlugIns plugIns;
  RunFolderScope runFolder;
  ZuvPtr<IZD3DResolveZUVShadersAction> resolve;
  ZuvPtr<IZOptimizeAttributesAction> sharing;
  RenderServices services;
  ZuvPtr<ZGroup> root;
  std::unique_ptr<GraphicalResourceManager> manager;
};

// The start-up log is captured too, so an error during Init also fails the final check.
TEST_F(DataSetTest, EverySectionLoadsWithEveryResourceAndNoErrorLine) {
  ZuvLogCapture log;
  ASSERT_TRUE(Start()) << Joined(ErrorLines(log));
  std::set<int> sections;
  // The catalogue ends at its kResourceEnd row. The set keeps each section once and in ascending
  // order.
  for (int i = 0; g_ResourceCatalogue[i].type != kResourceEnd; ++i)
    sections.insert(ResourceSection(g_ResourceCatalogue[i].resourceId));
  for (int section : sections) {
    EXPECT_TRUE(manager->LoadSection(section)) << section;
    for (int i = 0; g_ResourceCatalogue[i].type != kResourceEnd; ++i) {
      const ResourceDefinition& row = g_ResourceCatalogue[i];
      if (ResourceSection(row.resourceId) != section) continue;
      // Every catalogue row of a loaded section must have a record, whatever its type.
      const auto* record = manager->FindRecord(row.resourceId);
      ASSERT_NE(record, nullptr);
      EXPECT_TRUE(record->loaded) << std::hex << row.resourceId;
      if (row.type == kResourceGraph) {
        EXPECT_TRUE(record->graph) << row.fileName;
      } else if (row.type == kResourceBitmap) {
        EXPECT_TRUE(record->spriteNode) << row.fileName;
      } else if (row.type == kResourceFullScreen) {
        EXPECT_TRUE(IsA<ZBinSelector>(record->graph)) << row.fileName;
      }
    }
    // Sections 2 and below stay loaded. Each higher section is let go after its check, so it loads
    // next to the low sections only.
    if (section > 2) manager->UnloadSection(section);
  }
  // Nothing is logged as missing or failed.
  std::vector<std::string> errors = ErrorLines(log);
  // The errors are gathered across Start and all loads together.
  EXPECT_TRUE(errors.empty()) << Joined(errors);
}

// Every bundle of the data set loads whole: the reader leaves out no
// reference (none closes a loop), and once let go its load keeps nothing in
// the arenas.
TEST_F(DataSetTest, EveryBundleLoadsWholeAndKeepsNothingOnceLetGo) {
  std::vector<fs::path> bundles;
  // Directory order is unspecified; sorting keeps the trace order the same from run to run.
  for (const auto& entry : fs::directory_iterator("demo/bundles"))
    if (entry.path().extension() == ".zuv") bundles.push_back(entry.path());
  std::sort(bundles.begin(), bundles.end());
  EXPECT_GE(bundles.size(), 10u);
  for (const fs::path& bundle : bundles) {
    SCOPED_TRACE(bundle.string());
    const std::string path = bundle.string();
    // The lambda adopts the loaded root with Attach, so dropping the returned pointer lets the
    // whole object graph go.
    auto load = [&](HRESULT* hr) {
      IZTypedObject* root = nullptr;
      *hr = ZuvLoadObject(path.c_str(), &root);
      ZuvPtr<IZTypedObject> held;
      held.Attach(root);
      return held;
    };
    HRESULT hr = E_FAIL;
    // The returned pointer is a temporary and is let go at once, before the arena snapshot is
    // taken.
    load(&hr);  // what a first load leaves for good
    const ArenaBlocks before;
    ZuvLogCapture log;
    ZuvPtr<IZTypedObject> root = load(&hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(root);
    // A "Damaged archive" line from the second load fails the bundle even when the load returns
    // S_OK.
    for (const std::string& line : log.Lines())
      EXPECT_EQ(line.find("Damaged archive"), std::string::npos) << line;
    root = nullptr;
    // A block left after the root is let go counts as kept. Objects that reference each other in a
    // loop would hold one another alive and show up here.
    EXPECT_EQ(ArenaBlocks(), before);
  }
}

TEST_F(DataSetTest, EveryModelHasTheClipsAndNodesOfItsRow) {
  ASSERT_TRUE(Start());
  const ModelTable table = LoadModelTable();
  auto search = CreateByClassId<IZSearchAction>(CLSID_ZSearchAction, IID_IZSearchAction);
  int checked = 0;
  for (int i = 0; g_ResourceCatalogue[i].type != kResourceEnd; ++i) {
    const ResourceDefinition& row = g_ResourceCatalogue[i];
    if (row.type != kResourceGraph) continue;
    const ModelRow* model = table.Find(row.fileName);
    ASSERT_NE(model, nullptr) << row.fileName;
    // The load result is not checked here; the record and its graph are checked instead.
    manager->LoadSection(ResourceSection(row.resourceId));
    const auto* record = manager->FindRecord(row.resourceId);
    ASSERT_TRUE(record && record->graph) << row.fileName;
    // A clip library must exist exactly when the table row is animated.
    EXPECT_EQ(static_cast<bool>(record->clipLibrary), model->Animated()) << row.fileName;
    for (const ModelClip& clip : model->clips) {
      bool found = false;
      // Without a clip library the loop runs zero times, so every clip the row lists fails as
      // missing.
      for (uint32_t c = 0; record->clipLibrary && c < record->clipLibrary->GetClipCount(); ++c) {
        const ZAnimClipInfo* info = record->clipLibrary->GetClip(c);
        // Names are matched exactly, case included.
        if (std::strcmp(info->name.GetText(), clip.name.c_str()) != 0) continue;
        found = true;
        EXPECT_FLOAT_EQ(info->length, clip.seconds) << row.fileName << " " << clip.name;
        EXPECT_LE(info->length, 3.0f) << "short, so that the game moves on";
        break;
      }
      EXPECT_TRUE(found) << row.fileName << " lacks the clip " << clip.name;
    }
    for (const ModelNode& node : model->nodes) {
      // The search is re-aimed for each node name; GetResult is null when no node of that name is
      // found in the graph.
      search->SetName(node.name.c_str());
      search->Apply(record->graph);
      EXPECT_NE(search->GetResult(), nullptr) << row.fileName << " lacks the node " << node.name;
    }
    ++checked;
    if (ResourceSection(row.resourceId) > 2)
      manager->UnloadSection(ResourceSection(row.resourceId));
  }
  // Each graph row reaches the count only if its asserts passed, so this pins the number of graph
  // rows in the catalogue.
  EXPECT_EQ(checked, 94);
  // The clips and nodes the game plays and looks up, as the issue lists
  // them, are in the table (a spot check of each kind).
  const struct {
    const char* file;
    std::vector<const char*> clips, nodes;
  } expected[] = {
      {"Graphs\\grub.zuv",
       {"Start", "FireAim", "ThrowAim", "RLose", "Idle1"},
       {"CharHand", "bubble_locator"}},
      {"Graphs\\goat_b.zuv", {"Breathe", "SinkLoop"}, {"Surf_Locator"}},
      {"Graphs\\w_hex.zuv", {"WipeIn01", "WipeOut12", "wordin", "wordout", "WipeIn"}, {"word"}},
      {"Graphs\\vs_loc.zuv", {"vs_start", "vs_life"}, {"rays_locator", "righthexagon_locator"}},
      {"Graphs\\TxtAnims.zuv", {"Scale_Up", "Wobble_and_Scale_Down"}, {"Sprite_Locator"}},
      {"Graphs\\dynamite.zuv", {"Burn"}, {"CrosshairPivot", "CrosshairOrigin", "ParticleLocator"}},
      {"Graphs\\target.zuv", {"Falling_Target"}, {"cargo", "locator1"}},
      {"Graphs\\reverse.zuv", {"scaleup", "live"}, {"itemicon_locator", "hitmark_locator"}},
      {"Graphs\\credits.zuv", {"Start", "highlight00", "highlight31", "Alt_End"}, {"nameplace"}},
      {"Graphs\\chilli.zuv", {"ChilliSinkSource"}, {"Bubbles"}},
  };
  for (const auto& row : expected) {
    const ModelRow* model = table.Find(row.file);
    ASSERT_NE(model, nullptr) << row.file;
    for (const char* clip : row.clips)
      EXPECT_NE(model->FindClip(clip), nullptr) << row.file << " " << clip;
    for (const char* node : row.nodes)
      EXPECT_NE(model->FindNode(node), nullptr) << row.file << " " << node;
  }
  EXPECT_FLOAT_EQ(table.Find("Graphs\\TxtAnims.zuv")->FindClip("Scale_Up")->seconds, 0.625f);
  // Every row of the credits plays a clip of the credits scene.
  const ModelRow* credits = table.Find("Graphs\\credits.zuv");
  // The table must also hold every clip the credits screen plays, not only those listed above.
  for (const CreditScreenTask::Row& row : CreditScreenTask::kRows)
    EXPECT_NE(credits->FindClip(row.clip), nullptr) << row.clip;
}

TEST_F(DataSetTest, EverySheetHoldsItsFramesAndTheFontsTheirGlyphs) {
  ASSERT_TRUE(Start());
  const SheetTable sheets = LoadSheetTable();
  for (int i = 0; g_ResourceCatalogue[i].type != kResourceEnd; ++i) {
    const ResourceDefinition& row = g_ResourceCatalogue[i];
    if (row.type != kResourceBitmap) continue;
    manager->LoadSection(ResourceSection(row.resourceId));
    const auto* record = manager->FindRecord(row.resourceId);
    ASSERT_TRUE(record && record->loaded) << row.fileName;
    // The frame count comes from the sheet table; the names below override it.
    int needed = SheetFrames(sheets, row);
    const std::string name = row.fileName;
    // White and black need at least 64 frames, ywsmall and ybsmall at least 100. A name starting
    // with "ZEF\\" (rfind at 0 is a prefix test) needs only one.
    if (name == "Images\\white.tga" || name == "Images\\black.tga") needed = 64;
    if (name == "Images\\ywsmall.tga" || name == "Images\\ybsmall.tga") needed = 100;
    if (name.rfind("ZEF\\", 0) == 0) needed = 1;
    // The check is at least, so a sheet may hold more frames than needed.
    EXPECT_GE(record->frameCount, needed) << row.fileName;
    if (ResourceSection(row.resourceId) > 2)
      manager->UnloadSection(ResourceSection(row.resourceId));
  }
  ZuvLogCapture log;
  // Static keeps the 10000-byte pair table off the stack. Both loads fill the same buffers, sized
  // for the larger glyph count of 100.
  static int8_t pairs[100 * 100], widths[100];
  // The sizes are pinned exactly, so a file of another layout fails here before the font code
  // reads it.
  EXPECT_EQ(fs::file_size("demo/data/font1.krn"), 16644u);
  EXPECT_EQ(fs::file_size("demo/data/jfont1.krn"), 40404u);
  // Backslash paths are given as the game gives them.
  EXPECT_TRUE(LoadKerningTable("demo\\data\\font1.krn", pairs, widths, 64));
  EXPECT_TRUE(LoadKerningTable("demo\\data\\jfont1.krn", pairs, widths, 100));
  EXPECT_EQ(log.Text().find("Failed to load kerning table"), std::string::npos) << log.Text();
}

TEST_F(DataSetTest, TheEffectFilesParseAndTheMeshesBuiltInCodeResolveAgainstThem) {
  const struct {
    const char* effect;
    std::vector<uint32_t> components;
  } effects[] = {
      {"UNOZ", {Code("OUTP"), Code("OUTD"), Code("OUTT")}},
      {"FILTER", {Code("OUTP"), Code("OUTD"), Code("OUTT")}},
      {"BACKDROP", {Code("POSN"), Code("TEX0")}},
  };
  // The resolve action reads the effect files from this folder, relative to the run folder.
  resolve->SetEffectDirectory(ZString("ZEF\\"));
  for (const auto& effect : effects) {
    // The renderer's import: one fixed-function technique and pass, one
    // declaration-only vertex shader over the one vertex stream.
    ZuvPtr<ZCustomShader> shader = MakeContainer<ZCustomShader>();
    {
      // Scoped so that the failure text holds only this parse's log.
      ZuvLogCapture log;
      ZEffectFileParser parser;
      EXPECT_EQ(parser.ParseEffectFileForImportD3D(
                    ZString((std::string("ZEF\\") + effect.effect + ".zef").c_str()), shader),
                S_OK)
          << effect.effect << log.Text();
    }
    EXPECT_EQ(shader->m_Techniques.GetCount(), 1u) << effect.effect;
    ASSERT_EQ(shader->m_VertexShaders.GetCount(), 1u) << effect.effect;
    // No function tokens means the vertex shader only declares the stream.
    EXPECT_EQ(shader->m_VertexShaders[0]->m_Function.GetCount(), 0u) << "no vertex program";
    ASSERT_EQ(shader->m_DataStreamDecl.GetCount(), 1u) << effect.effect;
    // A mesh made as the manager makes it: its stream holds the
    // components the manager writes.
    ZUVShadedGeomHelper helper;
    helper.SetResolveZUVShadersAction(resolve);
    // The mesh is built through the same resolve action, so it reads the effect file named here.
    ZuvPtr<ZShape> shape(helper.CreateZUVShadedIndTriStripList(effect.effect, 4, 4, nullptr));
    ASSERT_TRUE(shape) << effect.effect;
    auto* geometry = static_cast<ZCustomTriangleSet*>(shape->GetGeometry());
    ZStreamSet* streams = geometry->GetStreamSet();
    ASSERT_EQ(streams->m_VertexStreams.GetCount(), 1u) << effect.effect;
    ZVertexStream* stream = streams->m_VertexStreams[0];
    EXPECT_EQ(stream->GetVertexCount(), 4u);
    // The raw code array is copied so that it compares by order and length against the expected
    // list.
    std::vector<uint32_t> components(
        stream->m_ComponentFourCC.GetData(),
        stream->m_ComponentFourCC.GetData() + stream->m_ComponentFourCC.GetCount());
    EXPECT_EQ(components, effect.components) << effect.effect;
    // The shape's shader is filled by the resolve action, not by the parser above.
    EXPECT_GT(static_cast<ZCustomShader*>(shape->GetShader())->m_Techniques.GetCount(), 0u)
        << "the resolve action loaded the technique";
  }
}

TEST_F(DataSetTest, EveryBankLoadsAndEveryNameItListsPlays) {
  // Sets the main window handle for the test and restores the previous one on exit, including when
  // an assert returns early.
  struct WindowScope {
    WindowScope() : previous(ZuvGetMainHwnd()) { ZuvSetMainHwnd(reinterpret_cast<HWND>(&handle)); }
    ~WindowScope() { ZuvSetMainHwnd(previous); }
    int handle = 0;
    HWND previous;
  } window;
  ZwinSetAudioOutput(ZwinAudioOutput::Loopback);
  IZAudioManager* made = nullptr;
  ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZAudioManager, IID_IZAudioManager,
                                          reinterpret_cast<void**>(&made)),
            S_OK);
  ZuvPtr<IZAudioManager> audio;
  // Attach adopts the reference the instance creation returned.
  audio.Attach(made);
  ASSERT_EQ(audio->Initialize(), S_OK);
  // Both volumes are set to full before any bank loads.
  float full = 1.0f;
  audio->SetVolume(kAudioVolumeSamples, &full);
  audio->SetVolume(kAudioVolumeMusic, &full);

  // Every bank text of the data folder names a bank of the run folder; the
  // names it lists (samples, and the segments of its music folder) play.
  std::map<std::string, int> played;
  for (const auto& entry : fs::directory_iterator(kDataFolder / "audio")) {
    if (entry.path().extension() != ".txt") continue;
    // The bank's name comes from the text file's stem, so "generic.txt" names "audio\\generic.aud"
    // in the run folder.
    const std::string bank = "audio\\" + entry.path().stem().string() + ".aud";
    ZuvLogCapture log;
    ASSERT_EQ(audio->LoadSoundBank(bank.c_str(), nullptr), S_OK) << bank << log.Text();
    std::vector<std::string> names;
    std::ifstream text(entry.path());
    std::string line;
    // The first line is a header and is skipped.
    std::getline(text, line);
    // Fields are tab-separated: kind, then name. SAMPLE rows give their name; DMUSIC rows also
    // give a folder, whose segments are listed instead.
    while (std::getline(text, line)) {
      std::istringstream fields(line);
      std::string kind, name, folder;
      std::getline(fields, kind, '\t');
      std::getline(fields, name, '\t');
      if (kind == "SAMPLE") names.push_back(name);
      if (kind != "DMUSIC") continue;
      std::getline(fields, folder, '\t');
      // Takes the text after the last slash or backslash. With neither present, npos + 1 wraps to
      // 0 and the whole field is used.
      const std::string leaf = folder.substr(folder.find_last_of("\\/") + 1);
      std::ifstream segments(kDataFolder / "audio" / leaf / "segments.txt");
      // If segments.txt is missing, the loop reads nothing. Blank lines and lines starting with
      // '#' are skipped.
      for (std::string segment; std::getline(segments, segment);) {
        if (segment.empty() || segment[0] == '#') continue;
        std::istringstream words(segment);
        std::string file, seconds, loops, segmentName;
        words >> file >> seconds >> loops;
        // Everything after the third word is the segment name, so a name with spaces such as "seg
        // start" stays whole.
        std::getline(words >> std::ws, segmentName);
        names.push_back(segmentName);
      }
    }
    ASSERT_FALSE(names.empty()) << bank;
    for (const std::string& name : names) {
      ZuvPtr<ZSoundInstance> sound(audio->PlaySoundByName(name.c_str()));
      EXPECT_TRUE(sound) << bank << ": " << name;
      // Each sound is stopped at once, so the next name plays alone.
      if (sound) ++played[bank];
      if (sound) sound->Stop();
    }
    EXPECT_TRUE(ErrorLines(log).empty()) << bank << "\n" << Joined(ErrorLines(log));
    if (bank == "audio\\music1.aud") {
      // The game music starts with "seg start" as the primary segment.
      ZuvPtr<ZSoundInstance> start(audio->PlaySoundByName("seg start"));
      ASSERT_TRUE(start);
      int32_t current = 0;
      // Property 16 of the start segment must read 1.
      EXPECT_EQ(start->GetIntProperty(16, &current), S_OK);
      EXPECT_EQ(current, 1);
      audio->StopMusic(true);
    }
    // Banks are let go one at a time, so each name must be found in its own bank.
    audio->UnloadAllSoundBanks();
  }
  // Nine banks must each play at least one name.
  EXPECT_EQ(played.size(), 9u);
  EXPECT_EQ(played["audio\\generic.aud"], 59) << "55 effects and the 4 menu sounds";
  EXPECT_EQ(played["audio\\music1.aud"], 20 + 9) << "segments, stings and cues";
  audio->Shutdown();
  ZwinSetAudioOutput(ZwinAudioOutput::System);
}

// Runs the generator into folders of the test's own.
int Generate(const fs::path& work, const fs::path& run) {
  // The strings in args must outlive argv, whose pointers point into them.
  std::vector<std::string> args{DEMO_GENERATOR, "--data",      kDataFolder.string(),
                                "--work",       work.string(), "--run",
                                run.string(),   "--bin",       ZUV_BIN_FOLDER};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The test's LSAN suppressions replace any inherited LSAN_OPTIONS, so the generator sees exactly
  // one setting; 13 is the length of "LSAN_OPTIONS=".
  std::vector<std::string> env{"LSAN_OPTIONS=suppressions=" ZUV_LSAN_SUPPRESSIONS ":print_suppressions=0"};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LSAN_OPTIONS=", 13) != 0) env.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The generator's standard output is discarded; its error output still reaches the test's.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so DEMO_GENERATOR must be a path to the program.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // Gives -1 when the spawn fails or the generator did not exit normally, otherwise its exit code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Bytes(const fs::path& file) {
  // A missing file reads as an empty string, which the byte test counts as a failure.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DemoDataGenerator, TwoRunsMakeTheSameBytesAsTheBuild) {
  TempFolder folder;
  const fs::path base = folder.Path();
  // Separate work and run folders keep the two runs from sharing any state.
  ASSERT_EQ(Generate(base / "work1", base / "run1"), 0);
  ASSERT_EQ(Generate(base / "work2", base / "run2"), 0);
  const std::vector<std::string> files = InstalledFiles((base / "run1").string());
  // The file lists must match between the two runs and the build's run folder before their bytes
  // are compared.
  EXPECT_EQ(files, InstalledFiles((base / "run2").string()));
  EXPECT_EQ(files, InstalledFiles(kRunFolder.string())) << "the build installed the same files";
  EXPECT_GT(files.size(), 50u);
  // Spot files of each kind, given as relative paths with forward slashes.
  for (const char* file : {"demo/bundles/Bundle13.zuv", "ZEF/UNOZ.zef", "ZEF/w_temper.tga",
                           "audio/music1.aud", "audio/music1/start.sgt", "demo/data/font1.krn"})
    EXPECT_NE(std::find(files.begin(), files.end(), file), files.end()) << file;
  for (const std::string& file : files) {
    // Every installed file must be non-empty and byte-identical across both runs and the build.
    const std::string first = Bytes(base / "run1" / file);
    EXPECT_FALSE(first.empty()) << file;
    EXPECT_TRUE(first == Bytes(base / "run2" / file)) << file << " differs between two runs";
    EXPECT_TRUE(first == Bytes(kRunFolder / file)) << file << " differs from the build's";
  }
}

}  // namespace
}  // namespace demotest
