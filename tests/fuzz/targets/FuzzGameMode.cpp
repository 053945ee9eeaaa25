// Game-mode scripts: the input is a mode file ("demo\modes\fuzz.txt") as
// the Game Logic Task has it parsed when a round starts. Its first mode is
// selected and run against a stand-in round for a bounded number of frames:
// a root with one task that holds the two sides' programs as the Game Logic
// Task does (every message offered to the programs first, the programs' own
// messages, a restart and the next mode's name as that task handles them,
// the weapon list a script loads), and that each frame adds to a counter of
// each side and sends one of the round's messages, so that the responses,
// conditions, jumps and buffers of the script run, not only its parser.
// An odd-sized input is played with one program serving both sides.
#include <iterator>
#include <string>

#include "FuzzEngine.h"
#include "FuzzGame.h"
#include "FuzzSupport.h"
#include "GzwFile.h"
#include "app/GameServices.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameMode.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/GameModeManager.h"
#include "tasks/GameModeSides.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/Task.h"
#include "tasks/WeaponList.h"

namespace {

constexpr char kModeFile[] = "demo\\modes\\fuzz.txt";
constexpr int kFrames = 16;
constexpr int kFrameMs = 20;
constexpr int kGameValueSides = 5000003;
constexpr int kGameValueNextMode = 8000017;
constexpr int kLanguageValue = 99;

// What the round sends the scripts, one a frame in turn: the timers, the
// combos, fire and swap, the weapon and movement switches and the scripts'
// own messages that a round's tasks also send.
constexpr int kRoundMessages[] = {
    23100, 23101, 23102, 23109, 23111, 23112, 23113, 23114, 23115, 17009, 17013,
    21124, 21125, 21126, 21127, 23001, 23014, 23019, 23020, 23007, 24004, 14509,
};

// The Game Logic Task's handling of the scripts, without its entities.
class RoundStandIn : public Task, public GameModeSides {
 public:
  explicit RoundStandIn(GameRoot* root) : Task(root) { SetName("Fuzz Round"); }

  void HandleMessage(Message* message) override {
    if (!OfferMessage(*message)) return;
    if (HandleProgramMessage(*message)) return;
    const auto* params = static_cast<const GameModeEventParams*>(message->data);
    switch (message->id) {
      case MSG_GME_RESTART_ROUND:
      case MSG_GME_LOSE_CONDITION:
        // A round restarted from inside a script's response.
        SelectNextMode();
        break;
      case MSG_GME_SET_NEXT_GAME_MODE:
        if (params) {
          g_GameDataStore->SetValue(GameDataStore::kKindString, kGameValueNextMode, false,
                                    &params->text);
        }
        break;
      case MSG_GME_LOAD_WEAPON_LIST:
        if (params) {
          ZString path("demo\\levels\\");
          path += params->text;
          g_WeaponList->LoadFile(path.GetText());
        }
        break;
      default:
        break;
    }
  }

  void Update(int dt) override {
    RunFrame();
    Task::Update(dt);
  }

  void SelectNextMode() {
    ZString* name = nullptr;
    g_GameDataStore->GetString(kGameValueNextMode, &name);
    g_GameModeManager->SelectMode(name ? ZString(*name) : ZString(), false);
    RestartPrograms();
  }
};

struct Round {
  GameDataStore store;
  WeaponList weapons;
  GameModeManager manager;
  GameRoot* root = nullptr;
  RoundStandIn* logic = nullptr;

  Round() {
    zuvfuzz::StartEngine();
    g_GameDataStore = &store;
    g_WeaponList = &weapons;
    g_GameModeManager = &manager;
    root = new GameRoot;
    g_GameRoot = root;
    logic = new RoundStandIn(root);
    root->AddChild(logic);
    const int english = 1;
    store.SetValue(GameDataStore::kKindInt, kLanguageValue, true, &english);
    // A weapon list the scripts may load by name.
    GzwFile list;
    list.weapons = {"Bazooka", "Grenade"};
    list.colours = {"Red", "Green"};
    list.entries = {{0, 0}, {1, 1}};
    zuvfuzz::WriteFile("demo/levels/Challenge.gzw", list.Bytes());
  }
};

Round& TheRound() {
  static Round* c_round = new Round;  // lives as long as the process
  return *c_round;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Round& round = TheRound();
  zuvfuzz::WriteFile("demo/modes/fuzz.txt", data, size);
  const int sides = (size & 1) ? 1 : 2;
  round.store.SetValue(GameDataStore::kKindInt, kGameValueSides, false, &sides);
  if (round.manager.LoadModeFile(ZString(kModeFile)) == S_OK && round.manager.GetParsedModeCount() > 0) {
    // A script may go on to another mode of its file, parsed with it.
    const ZString first = round.manager.GetParsedMode(0)->name;
    round.store.SetValue(GameDataStore::kKindString, kGameValueNextMode, false, &first);
    round.logic->SelectNextMode();
    for (int frame = 0; frame < kFrames && round.logic->HasProgram(0); ++frame) {
      int32_t amount = frame;
      round.root->SendMessage(MSG_ADD_TO_COUNTER_SIDE0, frame % 26, &amount);
      round.root->SendMessage(MSG_ADD_TO_COUNTER_SIDE1, (frame * 7) % 26, &amount);
      round.root->SendMessage(kRoundMessages[frame % std::size(kRoundMessages)], frame % 3, nullptr);
      round.root->UpdateWorld(kFrameMs);
    }
  }
  // The next input starts from nothing parsed and no program running.
  round.manager.Clear();
  round.logic->ReleasePrograms();
  round.logic->sides[0] = GameModeSideContext();
  round.logic->sides[1] = GameModeSideContext();
  round.store.Clear();
  const int english = 1;
  round.store.SetValue(GameDataStore::kKindInt, kLanguageValue, true, &english);
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  zuvfuzz::Seeds seeds = zuvfuzz::DemoDataSeeds("demo/modes", {"countdown.txt", "default.txt", "quest.txt"});
  seeds.push_back(
      {"every-statement.txt",
       "GAMEMODE M\nENGLISH Title\nGAMETYPE QUEST\nHIDDENID 7\nCPUCANPLAY\n"
       "LANDBLOCKSDESTROYEDCOUNTER D\nWEAPONFIREDCOUNTER W\n"
       "DATABUFFER NUMS 3 1 4 1 5 ENDBUFFER\nTEXTBUFFER WRDS one two ENDBUFFER\n"
       "PROGRAM0123\n"
       "LOOP Start DO\n"
       "  SET A TO 3\n  ADD 2 TO A\n  SUBTRACT 1 FROM B\n  RANDOMISE C FROM 1 TO 6\n"
       "  SETENEMY E TO A\n  ADDENEMY A TOENEMY F\n  RANDOMISEENEMY G FROMENEMY A TOENEMY F\n"
       "  IF A ISGREATERTHAN 2 THEN LOGINT 1 ENDIF\n"
       "  IF A BECOMESEQUALTO 4 THEN LOGTEXT four ENDIF\n"
       "  IFENEMY E ISEQUALTOENEMY A THEN LOGFLOAT 1.5 ENDIF\n"
       "  WHILE B ISLESSTHAN 3 DO ADD 1 TO B ENDWHILE\n"
       "  READFROMBUFFER NUMS INTO H\n  RESETBUFFER NUMS\n"
       "  SETPARAMETER POSITION 1 2.5 A -4\n  SETPARAMETER SIDE 1\n  SETPARAMETER TEXT a_b\n"
       "  SETPARAMETER BUFFERNAME WRDS\n  READFROMPARAMETER SIDE INTO I\n"
       "  CONVERTTOTEXT A\n  CONVERTENEMYTOTEXT E\n  SENDMESSAGE CREATETEXT\n"
       "  GOSUBLOOP Sub\n  ENGLISH LOGTEXT english\n  FRENCH LOGTEXT french\n"
       "  GOTOLOOP Play\n"
       "ENDLOOP\n"
       "LOOP Sub DO ADD 1 TO J BREAK ENDLOOP\n"
       "LOOP Play DO\n"
       "  ONMESSAGE TIMER1 DO ADD 1 TO K STOPMESSAGE ENDRESPONSE\n"
       "  ONMESSAGE FIREPRESSED DO SENDMESSAGE WINCONDITION ENDRESPONSE\n"
       "  ONCOUNTERUPDATE D DO ADD 1 TO L ENDRESPONSE\n"
       "  IF K ISGREATERTHANOREQUALTO 1 THEN GOTOLOOP Start ENDIF\n"
       "ENDLOOP\n"
       "ENDFILE\n"});
  seeds.push_back({"two-programs.txt",
                   "GAMEMODE COMMONCODE\nLOOP Shared DO ADD 1 TO Z ENDLOOP\n"
                   "GAMEMODE Two\nPROGRAM02\nLOOP Left DO GOSUBLOOP Shared GOTOLOOP Left ENDLOOP\n"
                   "PROGRAM13\nLOOP Right DO\n  SETPARAMETER TEXT Other\n  SENDMESSAGE SETNEXTGAMEMODE\n"
                   "  ONMESSAGE RESTARTROUND DO LOGTEXT restarted ENDRESPONSE\n"
                   "  IF Z BECOMESGREATERTHAN 2 THEN SENDMESSAGE RESTARTROUND ENDIF\nENDLOOP\n"
                   "GAMEMODE Other\nPROGRAM0123\nLOOP O DO SETPARAMETER TEXT Challenge.gzw\n"
                   "  SENDMESSAGE LOADWEAPONLIST ENDLOOP\nENDFILE\n"});
  return seeds;
}
