/*
 * Covers and uncovers the screen with a wipe graph instance and fades two side panels, driven by
 * requests that each carry a completion message id. HandleMessage stores that id in m_completion,
 * so a newer request overwrites a pending one, and starts a wipe or a fade. Update, also called
 * while paused, polls the wipe clip and steps the panel alpha. Complete sends the stored
 * completion once the state reaches kCovered or kUncovered, or once a dark or clear fade ends.
 * BuildWipe makes the graph and the word's entities on demand, and DeleteWipe removes them after
 * each wipe out. The panels live as long as the task.
 */
#include "tasks/WiperTask.h"

#include <algorithm>
#include <cstdio>

#include "ZString.h"
#include "ZuvLog.h"
#include "app/IGraphicalResources.h"
#include "entities/AnimationLinkEntity.h"
#include "frontend/TextEntity.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/TaskRegistry.h"
#include "win/kernel.h"

namespace {

const TaskRegistration c_registration(WiperTask::kTypeId,
                                      [](GameRoot* root, int) -> Task* { return new WiperTask(root); });

IGraphicalResources* Graphics() { return g_GraphicalResourceManager; }

// Index 0 is the left panel and index 1 the right, in every per-side array.
constexpr uint32_t kPanelResources[2] = {WiperTask::kLeftPanelResource, WiperTask::kRightPanelResource};
constexpr float kPanelX[2] = {-320.0f, 320.0f};
constexpr int kPanelBin = 26;
constexpr int kPanelBinOverMenus = 29;
constexpr uint8_t kDark = 255;
constexpr uint8_t kDim = 170;
constexpr uint8_t kClear = 0;

// One of the twelve clips of a kind, "WipeIn01".."WipeIn12", with equal
// chance.
void PickWipe(const char* kind, char* name, size_t size) {
  // The draw is reduced to 1-12 and zero-padded, so a raw draw of 6 gives "WipeIn07". The longest
  // name, "WipeOut12", fits the 16-byte buffers.
  std::snprintf(name, size, "%s%02d", kind, zwin_rand() % WiperTask::kWipeCount + 1);
}

}  // namespace

WiperTask::WiperTask(MessageReceiver* parent) : Task(parent) {
  SetName("Wiper Task");
  IGraphicalResources* graphics = Graphics();
  if (!graphics) return;
  for (int side = 0; side < 2; ++side) {
    graphics->SetBin(kPanelResources[side], kPanelBin);
    if (!graphics->CreateInstance(kPanelResources[side], &m_panels[side])) {
      // A failed panel is marked -1, so SetPanelAlpha and the destructor skip it. Colours start
      // all zero, so panels begin transparent.
      m_panels[side] = -1;
      continue;
    }
    graphics->SetPosition(m_panels[side], ZVector3(kPanelX[side], 0.0f, 0.0f));
    graphics->SetColour(m_panels[side], m_colours[side]);
  }
}

WiperTask::~WiperTask() {
  // DeleteWipe unlinks the word before deleting the graph it hangs on.
  DeleteWipe();
  if (IGraphicalResources* graphics = Graphics())
    for (int32_t& panel : m_panels)
      if (panel != -1) graphics->DeleteInstance(panel);
}

void WiperTask::BuildWipe() {
  IGraphicalResources* graphics = Graphics();
  // An existing graph is reused. Without graphics m_wipe stays -1, and WipeFinished then reports
  // the wipe as done.
  if (m_wipe != -1 || !graphics) return;
  graphics->SetBin(kWipeResource, kWipeBin);
  if (!graphics->CreateInstance(kWipeResource, &m_wipe)) {
    m_wipe = -1;
    return;
  }
  graphics->SetPosition(m_wipe, ZVector3(0.0f, 0.0f, 0.0f));
  graphics->SetScale(m_wipe, ZVector3(50.0f, 50.0f, 50.0f));

  ZString* word = nullptr;
  // The text is empty when there is no store, no value or a null string.
  const char* text = g_GameDataStore && g_GameDataStore->GetString(kGameValueWord, &word) && word ? word->GetText() : "";
  auto* entity = dynamic_cast<TextEntity*>(CreateEntity(TextEntity::kTypeId));
  // Without a text entity the graph stays but carries no word, and no link is made.
  if (!entity) return;
  static const uint8_t kWhite[4] = {255, 255, 255, 255};
  static const uint8_t kEdge[4] = {2, 140, 172, 255};
  entity->SetAlignment(TextEntity::kAlignLeft);
  entity->SetColour(kWhite);
  entity->SetSecondColour(kEdge);
  entity->SetScale(0.6f, 0.6f, 0.6f);
  entity->SetText(text, 0, 1.0f);
  m_text = entity;
  if (auto* link = dynamic_cast<AnimationLinkEntity*>(CreateEntity(AnimationLinkEntity::kTypeId))) {
    link->Attach(m_wipe, "word", entity, ZVector3(0.0f, 0.0f, 0.0f), false);
    m_link = link;
  }
}

void WiperTask::DeleteWipe() {
  // The link is unlinked and killed before the graph instance is deleted below.
  if (auto* link = m_link.Get<AnimationLinkEntity>()) {
    link->Unlink();
    link->SetAlive(false);
  }
  if (BaseEntity* text = m_text.Get()) text->SetAlive(false);
  m_link.Reset();
  m_text.Reset();
  if (m_wipe != -1 && Graphics()) Graphics()->DeleteInstance(m_wipe);
  m_wipe = -1;
  m_wipeAnimation = -1;
}

void WiperTask::WipeIn() {
  BuildWipe();
  char clip[16];
  PickWipe("WipeIn", clip, sizeof clip);
  // Cleared so that the previous clip's id is never polled for this wipe.
  m_wipeAnimation = -1;
  if (IGraphicalResources* graphics = Graphics(); graphics && m_wipe != -1) {
    // Only the wipe clip is tracked in m_wipeAnimation. The word's animation id is local, so
    // completion waits for the wipe alone.
    graphics->PlayAnimationAtGameTime(m_wipe, clip, &m_wipeAnimation, 1.0f, -1.0f);
    if (m_word) {
      int32_t wordAnimation = -1;
      graphics->PlayAnimation(m_wipe, "wordin", &wordAnimation, 1.0f, -1.0f);
    }
  }
  // This is set even with no graph; the next Update then finds the wipe finished and completes.
  m_state = kCovering;
  SendMessage(kMsgWipeInStarted, 0, nullptr);
}

void WiperTask::WipeOut() {
  BuildWipe();
  char clip[16];
  PickWipe("WipeOut", clip, sizeof clip);
  m_wipeAnimation = -1;
  if (IGraphicalResources* graphics = Graphics(); graphics && m_wipe != -1) {
    if (m_word) {
      int32_t wordAnimation = -1;
      // With a word, "wordout" starts on the game clock while the wipe clip, which completion
      // tracks, goes through PlayAnimation.
      graphics->PlayAnimationAtGameTime(m_wipe, "wordout", &wordAnimation, 1.0f, -1.0f);
      g_GlobalApp_LogContext.Info() << "Text out inside UnwipeScreen function\n";
      graphics->PlayAnimation(m_wipe, clip, &m_wipeAnimation, 1.0f, -1.0f);
    } else {
      graphics->PlayAnimationAtGameTime(m_wipe, clip, &m_wipeAnimation, 1.0f, -1.0f);
    }
  }
  m_state = kUncovering;
  // Cleared so the next cover starts without a word unless asked.
  m_word = false;
}

bool WiperTask::WipeFinished() const {
  return m_wipe == -1 || !Graphics() || Graphics()->IsAnimationFinished(m_wipe, m_wipeAnimation);
}

void WiperTask::SendNow(int completion) {
  // Completion 0 means the request wanted no notice.
  if (completion != 0) SendMessage(completion, 0, nullptr);
}

void WiperTask::Complete() {
  // The completion is copied and cleared before sending, so a request handled during the send
  // keeps its own completion.
  const int completion = m_completion;
  m_completion = 0;
  SendNow(completion);
}

void WiperTask::SetPanelBins(int bin) {
  if (IGraphicalResources* graphics = Graphics())
    for (uint32_t resource : kPanelResources) graphics->SetBin(resource, bin);
}

void WiperTask::SetPanelAlpha(int side, uint8_t alpha) {
  // Byte 3 is alpha; the colour bytes stay 0, so panels show black at the given opacity.
  m_colours[side][3] = alpha;
  if (Graphics() && m_panels[side] != -1) Graphics()->SetColour(m_panels[side], m_colours[side]);
}

void WiperTask::HandleMessage(Message* message) {
  const int param = message->param;
  switch (message->id) {
    case kMsgCoverWithWord:
      m_resetPanels = true;
      if (m_state == kCovered) {
        // When already covered, the completion is sent at once and no word is played.
        SendNow(param);
        break;
      }
      m_completion = param;
      m_word = true;
      WipeIn();
      break;
    case kMsgUncover:
      if (m_state == kUncovered) {
        SendNow(param);
        break;
      }
      m_completion = param;
      WipeOut();
      break;
    case kMsgCover:
    case kMsgCoverKeepPanels:
      // 26033 clears the panels when the cover completes; 27010 leaves their fade alone.
      m_resetPanels = message->id == kMsgCover;
      // A cover that arrives while covering or uncovering starts a fresh wipe in.
      if (m_state != kCovered) {
        m_word = false;
        m_completion = param;
        WipeIn();
      } else if (m_word) {
        // The word leaves the covered screen; the cover completes when it
        // has gone.
        m_wipeAnimation = -1;
        // "wordout" is tracked as the wipe animation, so Update completes the cover when the word
        // has gone.
        if (Graphics() && m_wipe != -1)
          Graphics()->PlayAnimationAtGameTime(m_wipe, "wordout", &m_wipeAnimation, 1.0f, -1.0f);
        m_word = false;
        m_state = kCovering;
        m_completion = param;
      } else {
        SendNow(param);
      }
      break;
    case kMsgWordIn:
      // The word plays on the existing graph, or on a new one, and its end triggers the
      // completion.
      m_word = true;
      m_resetPanels = true;
      BuildWipe();
      m_wipeAnimation = -1;
      if (Graphics() && m_wipe != -1) Graphics()->PlayAnimation(m_wipe, "wordin", &m_wipeAnimation, 1.0f, -1.0f);
      m_state = kCovering;
      m_completion = param;
      break;
    case kMsgPanelsDark:
      // StepFade sends this completion when both panels reach 255.
      SetPanelBins(kPanelBin);
      m_fadeMode = kFadeBothDark;
      m_completion = param;
      break;
    case kMsgPanelsDim:
      // A dim fade stores no completion and ends silently.
      SetPanelBins(kPanelBinOverMenus);
      m_fadeMode = kFadeBothDim;
      break;
    case kMsgPanelsClearFromDark:
      SetPanelBins(kPanelBin);
      // Both panels jump to dark and then fade out over later updates. With dt 16 the step is 8,
      // so 255 reaches 0 after 32 updates.
      SetPanelAlpha(0, kDark);
      SetPanelAlpha(1, kDark);
      m_fadeMode = kFadeBothClear;
      m_completion = param;
      break;
    case kMsgLeftPanelDim:
    case kMsgRightPanelDim: {
      const int side = message->id == kMsgLeftPanelDim ? 0 : 1;
      if (Graphics()) Graphics()->SetBin(kPanelResources[side], kPanelBin);
      // Only that side moves; the other keeps its alpha.
      m_fadeMode = side == 0 ? kFadeLeftDim : kFadeRightDim;
      break;
    }
    case kMsgPanelsFadeClear:
      m_fadeMode = kFadeBothClear;
      break;
    case kMsgPanelsClearNow:
      SetPanelAlpha(0, kClear);
      SetPanelAlpha(1, kClear);
      m_fadeMode = kFadeNone;
      break;
    case kMsgIsActive:
      if (message->data) {
        *static_cast<uint8_t*>(message->data) = m_wipe != -1 ? 1 : 0;
      } else {
        g_GlobalApp_LogContext.Info() << "MessageWiperInactive Error (No return data ptr)" << "\n";
      }
      break;
    case kMsgHasWord:
      if (message->data) *static_cast<uint8_t*>(message->data) = m_word ? 1 : 0;
      break;
    default:
      break;
  }
}

void WiperTask::StepFade(int dt) {
  uint8_t target;
  bool moves[2] = {true, true};
  switch (m_fadeMode) {
    case kFadeBothDark:
      target = kDark;
      break;
    case kFadeBothDim:
      target = kDim;
      break;
    case kFadeBothClear:
      target = kClear;
      break;
    case kFadeLeftDim:
      target = kDim;
      moves[1] = false;
      break;
    case kFadeRightDim:
      target = kDim;
      moves[0] = false;
      break;
    // kFadeNone has no target, so nothing moves.
    default:
      return;
  }
  // At least one step a frame, half a step per millisecond.
  const int step = std::max(1, static_cast<int>(static_cast<float>(dt) * 0.5f));
  bool done = true;
  for (int side = 0; side < 2; ++side) {
    if (!moves[side]) continue;
    const int alpha = m_colours[side][3];
    // The alpha moves toward the target without overshooting. For example, alpha 250 with target
    // 255 and step 8 gives 255.
    const int next = alpha < target ? std::min<int>(alpha + step, target) : std::max<int>(alpha - step, target);
    SetPanelAlpha(side, static_cast<uint8_t>(next));
    // The fade counts as done only when every moving side has reached the target.
    done = done && next == target;
  }
  if (!done) return;
  // Only the dark and clear fades send a completion; dim fades stop silently.
  const bool completes = m_fadeMode == kFadeBothDark || m_fadeMode == kFadeBothClear;
  m_fadeMode = kFadeNone;
  if (completes) Complete();
}

void WiperTask::Update(int dt) {
  if (m_state == kCovering && WipeFinished()) {
    // Panel reset clears both panels at once and stops any fade in progress.
    if (m_resetPanels) {
      SetPanelAlpha(0, kClear);
      SetPanelAlpha(1, kClear);
      m_fadeMode = kFadeNone;
    }
    m_state = kCovered;
    Complete();
  }
  if (m_state == kUncovering && WipeFinished()) {
    m_state = kUncovered;
    // The graph goes before the completion is sent, so that a wipe the
    // completion starts gets a graph of its own.
    DeleteWipe();
    Complete();
    // The wipe-out notice follows the completion.
    SendMessage(kMsgWipeOutEnded, 0, nullptr);
  }
  // The fade steps on every update, whatever the wipe state.
  StepFade(dt);
}
