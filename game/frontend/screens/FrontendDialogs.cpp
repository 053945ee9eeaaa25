// The front end's confirmation dialogs, each opened by its message over
// the screen (FrontendTask::OpenDialog: a title and a yes and a no button,
// or OpenOkDialog: one button), none while another is open:
//
//   message                           text      yes                  no
//   26057 quit question (clears)      3100106   15123                15005
//   MSG_FE_ASK_QUIT_GAME (clears,     3000027   26044 with 15050     15038
//     17120 to the Wiper Task first)
//   MSG_FE_ASK_QUIT_TO_MENU           3000088   26044 with 15068     23023 with 26058
//   MSG_FE_ASK_REPLAY                 3000106   26044 with 15068     23023 with 26058
//   MSG_FE_ASK_LOAD_DEFAULTS          3000027   23023 with 15201     23023 with 0
//   MSG_FE_ASK_LOAD_DEFAULT_SAVE      3000027   23023 with 15203     23023 with 0
//   MSG_FE_CONTROLLER_LOST (one       3100134 with the first control
//     button)                         scheme, else 3100101; its button
//                                     sends MSG_FE_CONTROLLER_DIALOG_DONE
//
// The controller dialog turns the menu bindings of the player's scheme off
// while it is open (binding group 12 with the first scheme, 15 with the
// second); MSG_FE_CONTROLLER_DIALOG_DONE turns them on again and uncovers
// the screen.
//
// Changes from the plain design:
// - The controller dialog is a new dialog each time none is open: the plain
//   design reuses the one it opened before, which may have left and been
//   deleted.
// - The control scheme is player 1's (game value 1000209: 0 the first
//   scheme, 1 the second); the Input Task keeps none of its own. The same
//   group is turned off on opening and on again when the dialog is done.
// - A message that finds a dialog open does nothing at all (the quit
//   questions do not clear the screen under the open dialog).
#include "frontend/DialogBoxEntity.h"
#include "frontend/FrontendScreens.h"
#include "frontend/FrontendTask.h"
#include "frontend/screens/ScreenParts.h"
#include "tasks/MessageIds.h"
#include "tasks/WiperTask.h"

namespace {

constexpr int kGameValueControlScheme = 1000209;

struct Question {
  int textId;
  int yes;
  int yesParam;
  int no;
  int noParam;
};

void Ask(FrontendTask& fe, const Question& question) {
  fe.OpenDialog(question.textId, question.yes, question.yesParam, question.no, question.noParam);
}

// The question over a cleared screen.
void AskOverCleared(FrontendTask& fe, const Question& question, bool holdPanels) {
  if (fe.IsDialogOpen()) return;
  fe.ClearScreen();
  if (holdPanels) fe.SendMessage(MSG_WIPER_HOLD_PANELS, 0, nullptr);
  Ask(fe, question);
}

const ScreenMessageRegistration c_askQuitProgram(MSG_FE_ASK_QUIT_PROGRAM, [](FrontendTask& fe, const Message&) {
  AskOverCleared(fe, {3100106, MSG_FE_SHOW_DEMO_SCREEN, 0, FrontendTask::kTitleScreen, 0}, false);
});
const ScreenMessageRegistration c_askQuitGame(MSG_FE_ASK_QUIT_GAME, [](FrontendTask& fe, const Message&) {
  AskOverCleared(fe, {3000027, WiperTask::kMsgWordIn, MSG_FE_QUIT_GAME, MSG_FE_RESUME, 0}, true);
});
const ScreenMessageRegistration c_askQuitToMenu(MSG_FE_ASK_QUIT_TO_MENU, [](FrontendTask& fe, const Message&) {
  Ask(fe, {3000088, WiperTask::kMsgWordIn, MSG_FE_DIALOG_ANSWER, WiperTask::kMsgUncover, MSG_FE_DIALOG_BROADCAST});
});
const ScreenMessageRegistration c_askReplay(MSG_FE_ASK_REPLAY, [](FrontendTask& fe, const Message&) {
  Ask(fe, {3000106, WiperTask::kMsgWordIn, MSG_FE_DIALOG_ANSWER, WiperTask::kMsgUncover, MSG_FE_DIALOG_BROADCAST});
});
const ScreenMessageRegistration c_askLoadDefaults(MSG_FE_ASK_LOAD_DEFAULTS, [](FrontendTask& fe, const Message&) {
  Ask(fe, {3000027, WiperTask::kMsgUncover, MSG_FE_LOAD_DEFAULT_SCORES, WiperTask::kMsgUncover, 0});
});
const ScreenMessageRegistration c_askLoadDefaultSave(MSG_FE_ASK_LOAD_DEFAULT_SAVE,
                                                     [](FrontendTask& fe, const Message&) {
  Ask(fe, {3000027, WiperTask::kMsgUncover, MSG_FE_LOAD_DEFAULT_SAVE, WiperTask::kMsgUncover, 0});
});

// --- The controller dialog ---

bool SecondScheme() { return ReadGameInt(kGameValueControlScheme, 0) == 1; }

int MenuBindingsOfScheme() {
  return SecondScheme() ? FrontendTask::kSecondMenuBindings : FrontendTask::kMenuBindings;
}

void ControllerLost(FrontendTask& fe, const Message&) {
  if (fe.IsDialogOpen()) return;
  fe.SendMessage(MSG_INPUT_DISABLE_BINDINGS, MenuBindingsOfScheme(), nullptr);
  fe.OpenOkDialog(SecondScheme() ? 3100101 : 3100134, MSG_FE_CONTROLLER_DIALOG_DONE, 0);
}
const ScreenMessageRegistration c_controllerLost(MSG_FE_CONTROLLER_LOST, &ControllerLost);

void ControllerDialogDone(FrontendTask& fe, const Message&) {
  fe.SendMessage(MSG_INPUT_ENABLE_BINDINGS, MenuBindingsOfScheme(), nullptr);
  fe.WipeScreenIn(0);
}
const ScreenMessageRegistration c_controllerDialogDone(MSG_FE_CONTROLLER_DIALOG_DONE, &ControllerDialogDone);

}  // namespace
