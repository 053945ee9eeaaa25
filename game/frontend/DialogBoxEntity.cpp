/*
 * A stackable confirmation dialog whose title and buttons are separate entities, held through
 * EntityRefs. The constructor records the front end's state, either pauses the game or notes that
 * it was already paused, and starts the title. SetYesNo or SetOk then prepares the buttons and the
 * focus. HandleInput passes each message to the focused button. A select, or a dialog-input
 * message, calls Close and returns the parent, which becomes the input target. OpenChild walks to
 * the top of the stack, hides that dialog and links a new dialog as its child.
 */
#include "frontend/DialogBoxEntity.h"

#include "frontend/MenuText.h"
#include "frontend/TextButton.h"
#include "frontend/TitleButton.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeDialog(int) { return new DialogBoxEntity(); }
const EntityRegistration c_registration({DialogBoxEntity::kTypeId}, &MakeDialog);

// Where the parts of a closing child go: beyond z 500, so they leave at
// their next update.
const ZVector3 kGoneAtOnce(640.0f, 480.0f, 600.0f);
}  // namespace

DialogBoxEntity::DialogBoxEntity() {
  m_shape.SetNone();
  uint8_t active = 0;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_FE_QUERY_ACTIVE, 0, &active);
  // The screen is asked for only while the front end is active; otherwise m_frontEndScreen stays
  // 0.
  m_frontEndActive = active != 0;
  if (m_frontEndActive && g_GameRoot) g_GameRoot->SendMessage(MSG_FE_QUERY_SCREEN, 0, &m_frontEndScreen);
  int32_t paused = 0;
  if (g_GameDataStore) g_GameDataStore->GetInt(kGameValuePaused, &paused);
  // Only a value of exactly 1 counts as already paused. m_wasAlreadyInMenu later decides whether
  // Unpause clears the flag.
  if (paused == 1) {
    m_wasAlreadyInMenu = true;
    if (g_GameRoot) g_GameRoot->PostMessage(MSG_FE_BROADCAST_SET_VISIBLE, 0, nullptr);
  } else {
    m_wasAlreadyInMenu = false;
    if (g_GameDataStore) g_GameDataStore->SetInt(kGameValuePaused, 1);
  }
  if (auto* title = dynamic_cast<TitleButton*>(CreateEntity(TitleButton::kTypeId))) {
    title->SetPosition(-700.0f, 100.0f, 10.0f);
    title->SetTarget(0.0f, 60.0f, 10.0f);
    title->SetArriveDelay(400);
    title->SetText("Test", 2, 2);
    title->StartArriving();
    m_title = EntityRef(title);
  }
}

DialogBoxEntity::~DialogBoxEntity() {
  // m_closed keeps a dialog that went through Close from clearing the flag a second time when it
  // is deleted.
  if (!m_closed) Unpause();
}

void DialogBoxEntity::Update(int) {}
void DialogBoxEntity::PausedUpdate(int) {}
const char* DialogBoxEntity::GetName() { return "Dialog Box"; }

TitleButton* DialogBoxEntity::GetTitle() const { return dynamic_cast<TitleButton*>(m_title.Get()); }
TextButton* DialogBoxEntity::GetFirstButton() const { return dynamic_cast<TextButton*>(m_first.Get()); }
TextButton* DialogBoxEntity::GetSecondButton() const { return dynamic_cast<TextButton*>(m_second.Get()); }
Button* DialogBoxEntity::GetFocusedButton() const { return dynamic_cast<Button*>(m_focused.Get()); }
DialogBoxEntity* DialogBoxEntity::GetParent() const { return dynamic_cast<DialogBoxEntity*>(m_parent.Get()); }
DialogBoxEntity* DialogBoxEntity::GetChild() const { return dynamic_cast<DialogBoxEntity*>(m_child.Get()); }

void DialogBoxEntity::Unpause() {
  if (!m_wasAlreadyInMenu && g_GameDataStore) g_GameDataStore->SetInt(kGameValuePaused, 0);
}

void DialogBoxEntity::SetFocused(Button* button) {
  // The old button loses focus only when it differs from the new one, so focusing the same button
  // again never unfocuses it in between.
  if (Button* previous = GetFocusedButton(); previous && previous != button) previous->SetFocus(false, 0);
  if (button) button->SetFocus(true, 0);
  m_focused = EntityRef(button);
}

TextButton* DialogBoxEntity::PrepareButton(EntityRef& ref, int textId, int message, int param,
                                           const ZVector3& from, const ZVector3& to, int arriveDelay) {
  auto* button = dynamic_cast<TextButton*>(ref.Get());
  // An existing button is reused, so calling SetYesNo or SetOk again retargets it instead of
  // making another.
  if (!button) {
    button = dynamic_cast<TextButton*>(CreateEntity(TextButton::kTypeId));
    ref = EntityRef(button);
  }
  if (!button) return nullptr;
  button->SetTextId(textId, MenuText::kBarCentred, 2);
  button->SetSelectMessage(message, param);
  button->SetPosition(from);
  button->SetTarget(to);
  button->SetArriveDelay(arriveDelay);
  button->StartArriving();
  return button;
}

void DialogBoxEntity::SetYesNo(int firstMessage, int firstParam, int secondMessage, int secondParam) {
  m_twoButtons = true;
  m_oneButton = false;
  TextButton* first = PrepareButton(m_first, kYesText, firstMessage, firstParam, ZVector3(500.0f, -20.0f, 100.0f),
                                    ZVector3(0.0f, -20.0f, 50.0f), 200);
  TextButton* second = PrepareButton(m_second, kNoText, secondMessage, secondParam,
                                     ZVector3(-500.0f, -80.0f, 100.0f), ZVector3(0.0f, -80.0f, 50.0f), 350);
  if (first) first->SetNeighbour(Button::kDown, second);
  if (second) second->SetNeighbour(Button::kUp, first);
  SetFocused(second);
}

void DialogBoxEntity::SetOk(int message, int param) {
  m_oneButton = true;
  m_twoButtons = false;
  // The second button is sent leaving and its reference dropped, so ShowAll, Close and input no
  // longer reach it.
  if (TextButton* second = GetSecondButton()) second->StartLeaving();
  m_second.Reset();
  TextButton* first = PrepareButton(m_first, kOkText, message, param, ZVector3(500.0f, -20.0f, 100.0f),
                                    ZVector3(0.0f, -20.0f, 50.0f), 200);
  if (first) first->SetNeighbour(Button::kDown, nullptr);
  SetFocused(first);
}

void DialogBoxEntity::SetTitle(const char* text) {
  if (TitleButton* title = GetTitle()) title->SetText(text, 2, 2);
}

void DialogBoxEntity::SetTitleScale(float scale) {
  if (TitleButton* title = GetTitle()) title->SetScaleVector(ZVector3(scale, scale, scale));
}

DialogBoxEntity* DialogBoxEntity::HandleInput(Message* message) {
  if (!m_twoButtons && !m_oneButton) return this;
  // The message is copied so that turning Escape into a fire press leaves the caller's message
  // unchanged.
  Message input = *message;
  if (m_twoButtons && input.id == MSG_INPUT_ESCAPE) {
    SetFocused(GetSecondButton());
    input.id = MSG_INPUT_FIRE_PRESSED;
  }
  // A select sends its message at once; whatever that does, the dialog is
  // read again only while it still exists.
  const EntityRef self(this);
  if (Button* focused = GetFocusedButton()) {
    Button* next = focused->HandleInput(&input);
    if (!self.Get()) return nullptr;
    // The focus follows whatever the button returns, which may be a neighbour, the same button or
    // null.
    m_focused = EntityRef(next);
  }
  // Any other message, navigation included, keeps this dialog as the input target.
  if (input.id != MSG_FE_DIALOG_INPUT && input.id != MSG_INPUT_FIRE_PRESSED) return this;
  // With no parent, null is returned and the caller has no dialog left to feed.
  DialogBoxEntity* parent = GetParent();
  Close();
  if (parent) {
    parent->ShowAll(true);
    parent->m_child.Reset();
  }
  return parent;
}

DialogBoxEntity* DialogBoxEntity::OpenChild() {
  DialogBoxEntity* top = this;
  // The depth cap ends the walk after about 65 steps if the child links ever form a cycle.
  for (int depth = 0; DialogBoxEntity* child = top->GetChild(); ++depth) {
    if (depth > 64) break;
    top = child;
  }
  top->ShowAll(false);
  // The new dialog is made by the topmost dialog, which then becomes its parent.
  auto* child = dynamic_cast<DialogBoxEntity*>(top->CreateEntity(kTypeId));
  if (!child) return nullptr;
  child->m_parent = EntityRef(top);
  top->m_child = EntityRef(child);
  return child;
}

void DialogBoxEntity::ShowAll(bool shown) {
  for (const EntityRef* part : {&m_title, &m_first, &m_second})
    if (BaseEntity* entity = part->Get()) entity->SetVisible(shown);
}

void DialogBoxEntity::Close() {
  m_closed = true;
  SetAlive(false);
  // A child's parts are moved to kGoneAtOnce before leaving, so they do not slide out over the
  // dialog shown again below.
  const bool child = GetParent() != nullptr;
  for (EntityRef* part : {&m_first, &m_second, &m_title}) {
    if (auto* button = dynamic_cast<Button*>(part->Get())) {
      if (child) button->SetPosition(kGoneAtOnce);
      button->StartLeaving();
    }
    // Each reference is reset whether or not it still held a button.
    part->Reset();
  }
  m_focused.Reset();
  Unpause();
  // Visibility 1 is posted in every case, including dialogs whose constructor never hid the
  // widgets.
  if (g_GameRoot) g_GameRoot->PostMessage(MSG_FE_BROADCAST_SET_VISIBLE, 1, nullptr);
}
