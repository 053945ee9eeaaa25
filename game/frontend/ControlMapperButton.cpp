/*
 * Implements one remappable control row. The constructor makes a right-aligned label and a
 * left-aligned key text. SetControl picks an action from the table and loads both players' press
 * and release bindings from the game data store. ShowKey fills the key text by asking the root,
 * through messages, for the control's name and user count. HandleInput has two states: a fire
 * release calls StartWaiting, and the next key-up that carries data goes to TakeControl, which
 * writes the bindings back. Update lays out the texts and the instance around the row's position
 * on each frame.
 */
#include "frontend/ControlMapperButton.h"

#include "ZString.h"
#include "ZuvLog.h"
#include "app/IGraphicalResources.h"
#include "frontend/TextEntity.h"
#include "frontend/WidgetParts.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameObjectValue.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {

// Factory for the registry: the int argument is ignored and each call returns a new row, which the
// registration below ties to kTypeId.
BaseEntity* MakeControlMapperButton(int) { return new ControlMapperButton(); }
const EntityRegistration c_registration({ControlMapperButton::kTypeId}, &MakeControlMapperButton);

// The actions: press message, offset of the press binding's id (the release
// is the next id), the name's text.
struct Action {
  int pressMessage;
  int offset;
  int nameText;
};
// Offsets step by 2 so that each action reserves a press id and the release id after it; for
// example, swap at offset 10 gives player 1 the ids 6010 and 6011.
constexpr Action kActions[] = {
    {MSG_INPUT_FIRE_PRESSED, 0, 3000078}, {MSG_INPUT_LEFT_PRESSED, 2, 3000074},
    {MSG_INPUT_RIGHT_PRESSED, 4, 3000075}, {MSG_INPUT_UP_PRESSED, 6, 3000076},
    {MSG_INPUT_DOWN_PRESSED, 8, 3000077}, {MSG_INPUT_SWAP_PRESSED, 10, 3000079},
};

// Linear search over the six entries; any message not in the table gives null, which SetControl
// treats as an unknown row type.
const Action* FindAction(int pressMessage) {
  for (const Action& action : kActions)
    if (action.pressMessage == pressMessage) return &action;
  return nullptr;
}

// With no root the send is skipped and any out value keeps its initial contents, so CountUsers
// yields 0 and ShowKey gets an empty name.
void Send(int id, int param, void* data) {
  if (g_GameRoot) g_GameRoot->SendMessage(id, param, data);
}

}  // namespace

ControlMapperButton::ControlMapperButton() {
  // Matches the unfocused value that Update assigns on each frame.
  m_value = 0.5f;
  // A text that fails to be made, or is of another type, gives null from the dynamic_cast and
  // leaves its ref empty, which every accessor below tolerates.
  auto* label = dynamic_cast<TextEntity*>(CreateEntity(TextEntity::kTypeId));
  auto* key = dynamic_cast<TextEntity*>(CreateEntity(TextEntity::kTypeId));
  if (label) {
    label->SetScale(0.5f, 0.5f, 0.5f);
    label->SetAlignment(TextEntity::kAlignRight);
    label->SetColour(kTextColour);
    m_label = EntityRef(label);
  }
  if (key) {
    key->SetScale(0.5f, 0.5f, 0.5f);
    key->SetAlignment(TextEntity::kAlignLeft);
    key->SetColour(kKeyColour);
    m_key = EntityRef(key);
  }
}

ControlMapperButton::~ControlMapperButton() {
  KillPart(m_label);
  KillPart(m_key);
}

TextEntity* ControlMapperButton::GetLabelText() const { return m_label.Get<TextEntity>(); }
TextEntity* ControlMapperButton::GetKeyText() const { return m_key.Get<TextEntity>(); }

void ControlMapperButton::Release() {
  KillPart(m_label);
  KillPart(m_key);
  // The texts go first, then the base class release runs.
  Button::Release();
}

int ControlMapperButton::CountUsers(ControlBinding& binding) {
  // The handle is registered only for this scope, so the count must be answered within the send;
  // users stays 0 if nobody answers.
  ScopedGameObjectValue handle(&binding, kGameObjectControlBinding);
  int32_t users = 0;
  Send(MSG_INPUT_COUNT_CONTROL_USERS, handle.Value(), &users);
  return users;
}

void ControlMapperButton::ShowKeyColour() {
  TextEntity* key = GetKeyText();
  if (!key) return;
  // Only the current player's press binding decides the colour: exactly one user gives the
  // player's colour, while zero or several give white.
  const int users = CountUsers(m_bindings[m_player].press);
  key->SetColour(users == 1 ? kPlayerColours[m_player] : kWhite);
}

void ControlMapperButton::ShowKey() {
  ZString name;
  {
    // The handle sits in its own block so it is released before the text is set and before
    // ShowKeyColour registers another handle for the same binding.
    ScopedGameObjectValue handle(&m_bindings[m_player].press, kGameObjectControlBinding);
    Send(MSG_INPUT_GET_CONTROL_NAME, handle.Value(), &name);
  }
  if (TextEntity* key = GetKeyText()) key->SetText(name, 0, 1.0f);
  ShowKeyColour();
}

void ControlMapperButton::SetControl(int pressMessage) {
  // The id is kept even when it is not in the table, so GetAction and the display's Refresh reuse
  // it.
  m_action = pressMessage;
  if (const Action* action = FindAction(pressMessage)) {
    for (int player = 0; player < kPlayers; ++player) {
      PlayerBindings& bindings = m_bindings[player];
      // Example: left (offset 2) gives player 0 the press id 5002 and the release id 5003, and
      // gives player 1 the ids 6002 and 6003.
      bindings.pressId = kFirstBindingId + 1000 * player + action->offset;
      bindings.releaseId = bindings.pressId + 1;
      // Without a data store the ids are still set, but the bindings keep their previous contents.
      if (g_GameDataStore) {
        bindings.press = g_GameDataStore->GetControlBinding(bindings.pressId);
        bindings.release = g_GameDataStore->GetControlBinding(bindings.releaseId);
      }
    }
    ZString name;
    TextEntity* label = GetLabelText();
    if (label && GetGameText(action->nameText, &name)) label->SetText(name, 0, 1.0f);
  } else {
    g_GlobalApp_LogContext.Info() << "Unrecognised control mapper button type!\n";
  }
  // Runs for unknown actions too, naming whatever bindings the row already holds.
  ShowKey();
}

void ControlMapperButton::SetPlayer(int player) {
  // Out-of-range players are dropped before m_player indexes m_bindings.
  if (player < 0 || player >= kPlayers) return;
  m_player = player;
  ShowKey();
}

bool ControlMapperButton::HasSharedKey() {
  // Checks both players and stops at the first press binding whose control has more than one user.
  for (PlayerBindings& bindings : m_bindings)
    if (CountUsers(bindings.press) > 1) return true;
  return false;
}

void ControlMapperButton::StartWaiting() {
  m_waiting = true;
  ZString prompt;
  TextEntity* key = GetKeyText();
  if (key && GetGameText(kPromptText, &prompt)) key->SetText(prompt, 0, 1.0f);
  // The menu group and groups 0 to 3 are all disabled, so the next key reaches HandleInput as a
  // raw key-up rather than as a bound action.
  Send(MSG_INPUT_DISABLE_BINDINGS, kMenuBindings, nullptr);
  for (int group = 0; group < 4; ++group) Send(MSG_INPUT_DISABLE_BINDINGS, group, nullptr);
}

void ControlMapperButton::TakeControl(const InputEvent& control) {
  PlayerBindings& bindings = m_bindings[m_player];
  // Both bindings take the same control and differ only in the action field: 1 for press and 2 for
  // release, the same pairing that ControlSchemeText writes.
  bindings.press.input = control;
  bindings.press.input.action = 1;
  bindings.release.input = control;
  bindings.release.input.action = 2;
  m_lastKey = control.objectIndex;
  if (g_GameDataStore) {
    g_GameDataStore->SetValue(GameDataStore::kKindBinding, bindings.pressId, true, &bindings.press);
    g_GameDataStore->SetValue(GameDataStore::kKindBinding, bindings.releaseId, true, &bindings.release);
  }
  m_waiting = false;
  ShowKey();
  // Groups 0 to 3 are disabled again and only the menu group is re-enabled, so the player groups
  // stay off after the remap.
  for (int group = 0; group < 4; ++group) Send(MSG_INPUT_DISABLE_BINDINGS, group, nullptr);
  Send(MSG_INPUT_ENABLE_BINDINGS, kMenuBindings, nullptr);
  AddTimer(50, MSG_FE_SET_CONTROL_SCHEME, false, true, m_player);
}

Button* ControlMapperButton::HandleInput(Message* message) {
  // While waiting, every message is consumed and the row returns itself, so it keeps focus until a
  // key-up with data arrives.
  if (m_waiting) {
    if (message->id == MSG_KEY_UP && message->data) {
      // Copied first: the record is the Input Task's, valid during its send.
      const InputEvent control = *static_cast<const InputEvent*>(message->data);
      TakeControl(control);
    }
    return this;
  }
  // Only the four directions reach Button's navigation; a fire release starts waiting, and every
  // other message, fire press included, is swallowed.
  switch (message->id) {
    case MSG_INPUT_RIGHT_PRESSED:
    case MSG_INPUT_LEFT_PRESSED:
    case MSG_INPUT_UP_PRESSED:
    case MSG_INPUT_DOWN_PRESSED:
      return Button::HandleInput(message);
    case MSG_INPUT_FIRE_RELEASED:
      StartWaiting();
      return this;
    default:
      return this;
  }
}

void ControlMapperButton::Update(int ms) {
  Button::Update(ms);
  if (!IsAlive()) return;
  // A focused row grows from 0.5 to 0.65 and lifts 10 units in z; the label sits 10 units left of
  // the row's x, the key text 10 units right and the instance 20 units right.
  m_value = m_focused ? 0.65f : 0.5f;
  const float lift = m_focused ? 10.0f : 0.0f;
  const ZVector3 scale(m_value, m_value, m_value);
  if (TextEntity* label = GetLabelText()) {
    label->SetColour(m_focused ? kWhite : kTextColour);
    label->SetPosition(m_position.x - 10.0f, m_position.y, m_position.z + lift);
    label->SetScale(scale);
  }
  if (TextEntity* key = GetKeyText()) {
    key->SetPosition(m_position.x + 10.0f, m_position.y, m_position.z + lift);
    key->SetScale(scale);
  }
  // -1 means the row has no instance; the instance moves only when it exists and the graphics
  // manager is present.
  if (m_instance != -1 && g_GraphicalResourceManager) {
    const ZVector3 at(m_position.x + 20.0f, m_position.y, m_position.z + lift);
    g_GraphicalResourceManager->SetPosition(m_instance, at);
  }
}
