// Reelplay scripts: the input is the script Q:\RUN.RPS (parser, interpreter
// and every object and action the script makes, on the scripted window
// layer with a virtual clock), run for a bounded number of passes of the
// main loop. Program launches are off.
//
// The passes cover 1.2 s of the script's clock, as 60 passes of 10 ms
// ticks did, in 15 passes of 40 ms ticks: the timers, timed waits and
// effect steps due in that time still fall due, while what every pass
// repeats (the message pump, the update list) runs a quarter as often.
// A wait of more than about 30 updates no longer ends within an input.
//
// The program is started once, on an empty first script, and each input
// is loaded into it as INTERPRET loads a script: the window, the display's
// pictures and the system objects are made once per process, not once per
// input (making and freeing them, above all the display's three 800 x 600
// pictures, took most of a fresh program's time for each input). After
// each input the program goes back to that idle state: a display effect
// still going is stopped by loading the idle background again, every
// script object is killed and deleted, the queue, every run (those a quit
// cut short too: the program goes on after a script's EXIT or fatal
// error), the actions, the group definitions, the macros and the script's
// own global variables are dropped, the interpreter reads text scripts
// again (USERPB switches it to binary ones), group prototypes delay their
// members again (DISABLEINITONCALL turns that off for the whole process),
// the manager's update waits wait again (DISABLEWAIT), variable names are
// compared without regard to case again (STRICTVARNAME, a process-wide
// flag), the load manager queues loads again (its DISABLE), and the
// cursor's sender stack, cache and current name are as before any request
// (the zones of an input stay on the stack when their kill's messages are
// dropped). An object the input left alive, locked or outliving its group,
// goes too. When it cannot go back (the window was destroyed, WM_QUIT was
// posted) the program is shut down and started afresh for the next input:
// a start costs as much as tens of inputs.
// What the display shows and the values of the program's own variables
// carry over from one input to the next; random draws and the registry
// start afresh.
//
// The program's picture is 200 x 150 instead of 800 x 600: the start
// loads a background of that size, which the display's screen and work
// pictures take on (as with any background). Fades and zooms, which
// touch every pixel of the picture at each step, take a sixteenth of the
// time; objects up to (200, 150) are still drawn.
#include <filesystem>
#include <set>
#include <string>

#include "../presenter/PictureTestSupport.h"
#include "CGenArray.h"
#include "CObjectList.h"
#include "../presenter/MediaTestSupport.h"
#include "CRPCursor.h"
#include "CRPDisplay.h"
#include "CRPInstancGrp.h"
#include "CRPLoadMan.h"
#include "CRPObject.h"
#include "CRPRegistry.h"
#include "CScriptInterpretor.h"
#include "CScriptManager.h"
#include "CScriptParser.h"
#include "FuzzReelplay.h"
#include "ScriptVariables.h"
#include "win/kernel.h"
#include "win/registry.h"
#include "win/winmm.h"

namespace {

constexpr int kPasses = 15;
constexpr uint32_t kTickMs = 40;
constexpr int32_t kPictureWidth = 200;
constexpr int32_t kPictureHeight = 150;

// The background of the idle program: ramps of colour, so that zooms and
// fades move pixels that differ. Written again at each start.
std::string PutIdleBackground() {
  static const Bytes c_bmp = [] {
    BmpSpec spec;
    spec.width = kPictureWidth;
    spec.height = kPictureHeight;
    for (int32_t y = 0; y < kPictureHeight; ++y) {
      Bytes row(static_cast<size_t>(3 * kPictureWidth));
      for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i + 3 * y);
      spec.rows.push_back(std::move(row));
    }
    return MakeBmp(spec);
  }();
  return zuvfuzz::PutOnQ("IDLE.BMP", c_bmp.data(), c_bmp.size());
}

// The cursor file that the seeds' zones show: an arrow-like triangle.
void PutCursorFile() {
  static const std::string c_cursor = media_test::CursorFile(
      32, 32, 1, 1, [](int x, int y) { return x > y; }, [](int x, int y) { return x <= y && x < 8; });
  zuvfuzz::PutOnQ("HAND.CUR", c_cursor);
}

class Presentation {
 public:
  void Run(const std::string& script) {
    zuvfuzz::ReelplayDoubles& doubles = zuvfuzz::StartReelplay();
    if (!m_app && !Start(doubles)) return;
    PutCursorFile();  // a script may have deleted it
    // A quit asked for by the input before is forgotten.
    CRPErrorManager::SetMessageSink(&doubles.sink);
    CRPErrorManager::SetTerminator(&doubles.terminator);
    // Random draws start from the same state for every input, so that an
    // input runs the same way whatever ran before it.
    zwin_srand(1);
    m_app->Registry()->SetTickTime(timeGetTime());
    m_app->Interpreter()->Interpret(script);
    for (int pass = 0; pass < kPasses && doubles.terminator.exitCodes.empty(); ++pass) {
      if (m_app->RunPass()) break;
    }
    if (!BackToIdle()) Stop();
    // What the input left is freed before it ends: with as many frees as
    // allocations, libFuzzer does not run it again to look for leaks.
    doubles.sink.boxes = {};
    doubles.terminator.exitCodes = {};
    ResetFileSystems();
    ClearRegistry();
  }

 private:
  bool Start(zuvfuzz::ReelplayDoubles& doubles) {
    const std::string idle = zuvfuzz::PutOnQ("IDLE.RPS", "[Variables]\n");
    ZwinSetBackend(ZwinBackend::Scripted);
    ZwinSetScreenSize(64, 48);
    ZwinSetIdleQuitDelay(20);
    CRPRunOptions options;
    options.virtualTickMs = kTickMs;
    options.listenForHandOver = false;
    options.messageSink = &doubles.sink;
    options.terminator = &doubles.terminator;
    m_app = std::make_unique<CRPApplication>(options);
    bool started = !m_app->Start("-FILE:" + idle) && m_app->Registry() != nullptr;
    if (started) {
      // The system objects, made by the start, stay for every input.
      m_idleObjects.clear();
      for (const CRPObjectRef& ref : m_app->Registry()->AllObjects().Snapshot()) m_idleObjects.insert(ref.Get());
      CRPDisplay* display = CRPDisplay::Get();
      m_background = PutIdleBackground();
      if (display != nullptr) display->SetBackground(m_background.c_str());
      started = display != nullptr && display->Screen() != nullptr &&
                display->Screen()->Width() == kPictureWidth && BackToIdle();
    }
    if (!started) {
      Stop();
      return false;
    }
    m_idleBinary = m_app->Interpreter()->IsBinary();
    m_idleInitOnCall = CRPInstancGrp::DefaultInitOnCall();
    m_idleUpdateWaits = m_app->Manager()->UpdateWaits();
    m_idleStrictNames = CGenArray::StrictNames();
    const CRPLoadMan* loads = LoadManager();
    m_idleLoadsAtOnce = loads != nullptr && loads->IsImmediate();
    const CRPCursor* cursor = SystemCursor();
    m_idleAnimatedCursors = cursor != nullptr && cursor->m_useAnimatedCursors;
    m_idleGlobals.clear();
    if (CGenArray* globals = GlobalVariables())
      for (int32_t i = 0; i < globals->GetCount(); ++i)
        if (CVarEntry* entry = globals->GetEntry(i)) m_idleGlobals.insert(entry->Name());
    return true;
  }

  // The registry starts empty for every input: what scripts write there
  // would pile up over a campaign, and every write saves the whole store.
  // Setting no folder makes the store forget what it read and go back to
  // its default folder, as in a fresh process (setting that same folder
  // took other paths through the store from then on).
  static void ClearRegistry() {
    zwin::RegistryStore& store = zwin::RegistryStore::Get();
    const std::string folder = store.Folder();
    std::error_code ignored;
    if (!std::filesystem::exists(folder, ignored)) return;
    std::filesystem::remove_all(folder, ignored);
    store.SetFolder("");  // forgets what it read
  }

  void Stop() {
    m_app.reset();
    ZwinShutdown();
  }

  static CRPLoadMan* LoadManager() { return dynamic_cast<CRPLoadMan*>(GetObjectById(kIdLoadMan, nullptr)); }
  static CRPCursor* SystemCursor() { return dynamic_cast<CRPCursor*>(GetObjectById(kIdCursor, nullptr)); }

  // The switches the script messages turn for the whole program, back as
  // they were at the start.
  void SwitchesBack(CScriptManager& manager) const {
    manager.SetUpdateWaits(m_idleUpdateWaits);
    CGenArray::SetStrictNames(m_idleStrictNames);
    if (CRPLoadMan* loads = LoadManager(); loads != nullptr && loads->IsImmediate() != m_idleLoadsAtOnce) {
      CMessageRecord back(m_idleLoadsAtOnce ? CRPLoadMan::kMsgDisable : CRPLoadMan::kMsgEnable, kIdScriptManager,
                          nullptr, kIdLoadMan, CReceiverGroup::TopLevel(), false);
      loads->ReceiveMessage(back);
    }
    CRPCursor::BackToStartCursor();
    if (CRPCursor* cursor = SystemCursor()) cursor->m_useAnimatedCursors = m_idleAnimatedCursors;
  }

  // Drops what the script made; false when the program cannot be reused.
  bool BackToIdle() {
    CRPRegistry* registry = m_app->Registry();
    CScriptManager* manager = m_app->Manager();
    if (registry == nullptr || manager == nullptr || AppState().shuttingDown) return false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      if (msg.message == WM_QUIT) return false;
    if (CRPDisplay* display = CRPDisplay::Get(); display != nullptr && display->CurrentStep() != 0)
      display->SetBackground(m_background.c_str());
    // Killing an object also ends what runs on its behalf.
    for (const CRPObjectRef& ref : registry->AllObjects().Snapshot()) {
      CRPObject* object = ref.Get();
      if (object != nullptr && !object->m_locked && registry->GetObjectById(object->m_id, nullptr) == object)
        manager->KillObject(object->m_id, nullptr);
    }
    // What the kills left (locked objects, members that outlived their
    // group) goes too; the system objects stay.
    for (const CRPObjectRef& ref : registry->AllObjects().Snapshot()) {
      CRPObject* object = ref.Get();
      if (object != nullptr && !m_idleObjects.count(object)) delete object;
    }
    registry->ClearQueue();
    registry->DeleteUnshieldedGroupDefinitions();
    manager->ClearFinalAction();
    manager->DropAllRuns();
    manager->ResetActions();
    m_app->Interpreter()->SetBinary(m_idleBinary);
    CRPInstancGrp::DefaultInitOnCall() = m_idleInitOnCall;
    SwitchesBack(*manager);
    ScriptMacros().Clear();
    if (CGenArray* globals = GlobalVariables()) {
      std::vector<std::string> added;
      for (int32_t i = 0; i < globals->GetCount(); ++i)
        if (CVarEntry* entry = globals->GetEntry(i); entry && !m_idleGlobals.count(entry->Name()))
          added.push_back(entry->Name());
      for (const std::string& name : added) globals->Remove(name);
    }
    const CRPDisplay* display = CRPDisplay::Get();
    return manager->RunningCount() == 0 && registry->QueuedCount() == 0 && !registry->GroupDefinitions().size() &&
           (display == nullptr || display->CurrentStep() == 0);
  }

  std::unique_ptr<CRPApplication> m_app;
  std::string m_background;  // the idle background's DOS name
  std::set<std::string> m_idleGlobals;
  bool m_idleBinary = false;  // the interpreter's binary flag at the start
  int32_t m_idleInitOnCall = 1;  // the prototypes' init-on-call at the start
  bool m_idleUpdateWaits = true;
  bool m_idleStrictNames = false;
  bool m_idleLoadsAtOnce = false;
  bool m_idleAnimatedCursors = false;
  std::set<const CRPObject*> m_idleObjects;  // the system objects
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Presentation* c_presentation = new Presentation;  // lives as long as the process
  zuvfuzz::StartReelplay();
  c_presentation->Run(zuvfuzz::PutOnQ("RUN.RPS", data, size));
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  return {
      // Writes the registry first, so that the same-start check runs the
      // seeds after it on the store it leaves.
      {"zone-and-registry.rps",
       "[Variables]\r\nClicks= 0\r\n"
       "[Object zone]\r\ntype= Zone\r\nname= 10\r\npos= 100 100\r\nwidth= 50\r\nheight= 50\r\n"
       "actDUI= 3\r\n"
       "[Action 0]\r\nname= 0\r\nmessage= FADETOPALETTE 16383 N { 1 0 0 }\r\n"
       "message= SET_REG_KEY_VALUE 1 N { 1 \"Software\\Corvane\\Demo\" \"Clicks\" &Clicks }\r\n"
       "message= EXIT 1 N\r\n"
       "[Action 3]\r\nname= 3\r\noperation= Clicks \"Clicks+1\"\r\n"},
      // Turns the switches that hold for the whole program (the manager's
      // update waits, strict variable names, the load manager's queue) and
      // puts three zones with a cursor on the cursor's stack; the seeds
      // after it wait, name variables, load a picture and show a cursor.
      {"switches.rps",
       "[Object z1]\ntype= Zone\nname= 11\npos= 0 0\nwidth= 800\nheight= 600\ncursor= \"Q:\\HAND.CUR\"\n"
       "[Object z2]\ntype= Zone\nname= 12\npos= 0 0\nwidth= 800\nheight= 600\ncursor= \"Q:\\HAND.CUR\"\n"
       "[Object z3]\ntype= Zone\nname= 13\npos= 0 0\nwidth= 800\nheight= 600\ncursor= \"Q:\\HAND.CUR\"\n"
       "[Action 0]\nname= 0\nmessage= DISABLEWAIT 1 N\nmessage= STRICTVARNAME 1 N\nmessage= DISABLE 16373 N\n"
       "message= SETPOSITION 16378 N { 50 50 }\nwaitMS= 100\nmessage= SETPOSITION 16378 N { 60 60 }\n"},
      // Switches the interpreter to binary scripts, whose group instances
      // carry their parameters as a binary list; the next seed's instance
      // has a text list.
      {"binary-scripts.rps",
       "[Variables]\nSent= 0\n"
       "[Action 0]\nname= 0\nmessage= USERPB 16382 N\noperation= Sent \"Sent+1\"\nmessage= EXIT 1 N\n"},
      {"group-instance.rps",
       "[Group box]\nname= 16385\nparam= 2\n[Variables]\nSize= #0\nLabel= #1 S\n"
       "[Object member]\ntype= Timer\nname= 1\nDuration= #0\nAction= 16386\n"
       "[Action grow]\nname= 16386\noperation= Size \"Size+1\"\n[End of the group]\n"
       "[Object box]\ntype= GROUP 16385\nname= 12\npos= 40 50\nparam= { 7L \"seven\" }\n"
       "[Action 0]\nname= 0\nwaitMS= 100\nmessage= EXIT 1 N\n"},
      {"keys-and-timers.rps",
       "[Variables]\nPresses= 0\nSeconds= 0\nReport= \"Presses: \"\n"
       "[Object space bar]\ntype= Key\nname= 20\nKey= 32\nVirKey= TRUE\nRepeat= 0\nactD= 2\n"
       "[Object clock]\ntype= Timer\nname= 22\nDuration= 30\nMode= TRUE\nAction= 3\n"
       "[Object end]\ntype= Timer\nname= 23\nDuration= 200\nAction= 4\n"
       "[Action 0]\nname= 0\nmessage= TIMERON 22 N\nmessage= TIMERON 23 N\n"
       "[Action 2]\nname= 2\noperation= Presses \"Presses+1\"\n"
       "[Action 3]\nname= 3\noperation= Seconds \"Seconds+1\"\n"
       "[Action 4]\nname= 4\nmessage= TIMEROFF 22 N\noperation= Report + Presses\n"
       "brk= \"MessageBox(Report,Report,2)\"\nmessage= EXIT 1 N\n[End]\n"},
      // Waits updates, names its variables, loads a picture and shows a
      // zone's cursor: as on their own after the switches of the seeds
      // before it.
      {"after-the-switches.rps",
       "[Variables]\nCount= 0\n"
       "[Object picture]\ntype= Bitmap\nname= 5\nfilename= \"Q:\\IDLE.BMP\"\n"
       "[Object z]\ntype= Zone\nname= 11\npos= 0 0\nwidth= 800\nheight= 600\ncursor= \"Q:\\HAND.CUR\"\n"
       "[Action 0]\nname= 0\nmessage= SETPOSITION 16378 N { 40 40 }\nwait= 1\noperation= Count \"Count+1\"\n"
       "message= DISPLAY 5 N { -1 -1 }\nwait= 2\noperation= Count \"Count+1\"\n"},
  };
}
