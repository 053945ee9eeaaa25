/*
 * Plays the versus screen before a tournament match: a versus graph instance with its fixed parts
 * and, for each character slot that takes part, a portrait, a hexagon background and a name text
 * attached to the graph's locators. The constructor assigns resource bins, builds the instances
 * and starts the vs_start animation and sound. Update steps a phase number through the animations
 * and then asks the wiper for a cover; HandleMessage ends the task once that cover arrives, and
 * the fire button skips ahead. Every graphics instance id uses -1 for none, and the destructor
 * detaches and deletes only the ones that were made.
 */
#include "tasks/TournamentIntroTask.h"

#include "ZString.h"
#include "ZuvLog.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/AnimationLinkEntity.h"
#include "frontend/TextEntity.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"
#include "tasks/WiperTask.h"

namespace {

// The factory makes the task with the root it is given as its parent.
const TaskRegistration c_registration(TournamentIntroTask::kTypeId,
                                      [](GameRoot* root, int) -> Task* { return new TournamentIntroTask(root); });

IGraphicalResources* Graphics() { return g_GraphicalResourceManager; }

constexpr float kPi = 3.14159265f;

// Character types and their portraits; two are drawn in bin 4.
const struct {
  int type;
  uint32_t portrait;
} kPortraits[] = {
    {1201, 0x1030057}, {1202, 0x1030058}, {1203, 0x1030059}, {1204, 0x103005d}, {1205, 0x103005e},
    {1206, 0x103005b}, {1207, 0x103005c}, {1208, 0x103005a}, {1209, 0x103005f},
};
constexpr uint32_t kPortraitsInBin4[] = {0x1030057, 0x103005a};
constexpr int kPortraitBin = 4;
constexpr int kBackgroundBin = 3;

// Zero when there is no data store; per-slot values sit at consecutive ids, one per slot.
int ReadInt(int id) {
  int value = 0;
  if (g_GameDataStore) g_GameDataStore->GetInt(id, &value);
  return value;
}

}  // namespace

const TournamentIntroTask::Part TournamentIntroTask::kParts[kPartCount] = {
    {0x103002d, 1, "rays_locator"},      {0x1030053, 0, "bluepanel_locator"},
    {0x1030052, 0, "redpanel_locator"},  {0x1030062, 29, "leftflash_locator"},
    {0x1030063, 29, "rightflash_locator"}, {0x1030055, 39, "s_locator"},
    {0x1030054, 39, "v_locator"},
};

// Zero marks a character type without a portrait, and SetUpSlot then makes no portrait instance.
uint32_t TournamentIntroTask::PortraitOf(int characterType) {
  for (const auto& row : kPortraits)
    if (row.type == characterType) return row.portrait;
  return 0;
}

TournamentIntroTask::TournamentIntroTask(MessageReceiver* parent) : Task(parent) {
  SetName("Tournament Intro Task");
  IGraphicalResources* graphics = Graphics();
  if (graphics) {
    // Bins are assigned here, before any instance below is created.
    for (const Part& part : kParts) graphics->SetBin(part.resource, part.bin);
    graphics->SetBin(kBackground, kBackgroundBin);
    for (uint32_t portrait : kPortraitsInBin4) graphics->SetBin(portrait, kPortraitBin);
  }
  // The flags of all slots are read first; SetUpSlot then checks the flag of the slot it builds.
  for (int slot = 0; slot < kSlots; ++slot) m_slots[slot].takesPart = ReadInt(kGameValueTakesPart + slot);
  // A failed versus instance is kept as -1, and then none of the fixed parts is created.
  if (graphics && !graphics->CreateInstance(kVersusGraph, &m_versus)) m_versus = -1;
  for (int slot = 0; slot < kSlots; ++slot) SetUpSlot(slot);
  if (graphics && m_versus != -1) {
    for (int i = 0; i < kPartCount; ++i) {
      if (!graphics->CreateInstance(kParts[i].resource, &m_parts[i])) {
        // A part that fails stays -1, which the destructor skips; the other parts still attach to
        // their locators.
        m_parts[i] = -1;
        continue;
      }
      graphics->ConnectInstances(m_parts[i], m_versus, kParts[i].locator);
    }
  }
  Play("vs_start");
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("Versus");
}

void TournamentIntroTask::SetUpSlot(int slot) {
  Slot& s = m_slots[slot];
  IGraphicalResources* graphics = Graphics();
  if (!s.takesPart || !graphics) return;
  // Even slots stand on the left and odd ones on the right, so slots 0 and 1 face each other.
  const bool left = (slot & 1) == 0;
  const char* hexagon = left ? "lefthexagon_locator" : "righthexagon_locator";
  const int type = ReadInt(kGameValueCharacterType + slot);
  // A rotation of pi about the y axis, given only to the left-hand portrait and background.
  const ZVector3 turned(0.0f, kPi, 0.0f);
  if (const uint32_t portrait = PortraitOf(type)) {
    if (graphics->CreateInstance(portrait, &s.portrait)) {
      if (left) graphics->SetRotation(s.portrait, turned);
      graphics->ConnectInstances(s.portrait, m_versus, hexagon);
    } else {
      s.portrait = -1;
    }
  }
  if (graphics->CreateInstance(kBackground, &s.background)) {
    if (left) graphics->SetRotation(s.background, turned);
    graphics->ConnectInstances(s.background, m_versus, hexagon);
  } else {
    s.background = -1;
  }

  ZString* name = nullptr;
  // The name is the string at the character type plus kNameTextOffset; a missing store or string
  // gives an empty name.
  const char* text = g_GameDataStore && g_GameDataStore->GetString(type + kNameTextOffset, &name) && name ? name->GetText() : "";
  auto* entity = dynamic_cast<TextEntity*>(CreateEntity(TextEntity::kTypeId));
  // Without a text entity no name link is made, but the portrait and background made above stay
  // attached.
  if (!entity) return;
  entity->SetText(text, 0, 1.0f);
  entity->SetAlignment(TextEntity::kAlignCentre);
  s.name = entity;
  if (auto* link = dynamic_cast<AnimationLinkEntity*>(CreateEntity(AnimationLinkEntity::kTypeId))) {
    link->Attach(m_versus, left ? "chara1name_locator" : "chara2name_locator", entity, ZVector3(0.0f, 0.0f, 0.0f),
                 false);
    s.link = link;
  }
}

TournamentIntroTask::~TournamentIntroTask() {
  IGraphicalResources* graphics = Graphics();
  // Each instance is first detached from its parent graph, then deleted, and its id reset to -1.
  auto release = [graphics](int32_t& instance) {
    if (instance == -1 || !graphics) return;
    graphics->ConnectInstances(instance, -1, "");
    graphics->DeleteInstance(instance);
    instance = -1;
  };
  // Links are unlinked before their entities are killed, and the slot and part instances are
  // released before the versus graph they hang on.
  for (Slot& s : m_slots) {
    if (auto* link = s.link.Get<AnimationLinkEntity>()) {
      link->Unlink();
      link->SetAlive(false);
    }
    if (BaseEntity* name = s.name.Get()) name->SetAlive(false);
    release(s.portrait);
    release(s.background);
  }
  for (int32_t& part : m_parts) release(part);
  if (m_versus != -1 && graphics) graphics->DeleteInstance(m_versus);
}

void TournamentIntroTask::Play(const char* clip) {
  // Reset before the call, so no earlier clip's id is kept when no clip is started here.
  m_animation = -1;
  if (Graphics() && m_versus != -1) Graphics()->PlayAnimation(m_versus, clip, &m_animation, 1.0f, -1.0f);
}

bool TournamentIntroTask::AnimationFinished() const {
  // Without a versus graph or graphics, every animation counts as finished and the phases run
  // straight on to the cover.
  return m_versus == -1 || !Graphics() || Graphics()->IsAnimationFinished(m_versus, m_animation);
}

void TournamentIntroTask::HandleMessage(Message* message) {
  switch (message->id) {
    case MSG_INPUT_FIRE_PRESSED:
      // Fire in phases 0 to 3 jumps to phase 4, the cover request; in phases 4 and 5 it does
      // nothing.
      if (m_phase >= 0 && m_phase <= 3) m_phase = 4;
      break;
    case kMsgCovered:
      // The front end's player-tag message shares the id and carries data;
      // only the cover this task asked for completes it.
      if (m_phase != 5 || message->data) break;
      // The front end is told to go on before the task asks to be deleted.
      PostMessage(kMsgFrontEndGoOn, 0, nullptr);
      g_GlobalApp_LogContext.Info() << "Tournament Intro Task posting to go away \n";
      PostMessage(MSG_DELETE_TASK, 0, this);
      break;
    default:
      break;
  }
}

void TournamentIntroTask::Update(int) {
  switch (m_phase) {
    // Phase 0 waits for vs_start, phase 1 starts vs_life, and phase 2 waits for that clip, starts
    // it once more and moves on.
    case 0:
      if (AnimationFinished()) m_phase = 1;
      break;
    case 1:
      if (AnimationFinished()) {
        Play("vs_life");
        m_phase = 2;
      }
      break;
    case 2:
      if (AnimationFinished()) {
        Play("vs_life");
        m_phase = 4;
      }
      break;
    case 4:
      // The cover request carries kMsgCovered as its param, the id that HandleMessage waits for in
      // phase 5; phase 5 does nothing in Update.
      SendMessage(WiperTask::kMsgCoverWithWord, kMsgCovered, nullptr);
      m_phase = 5;
      break;
    default:
      break;
  }
}
