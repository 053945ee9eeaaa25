#include "frontend/CreditScreenTask.h"

#include "ZuvLog.h"
#include "app/GameApp.h"
#include "app/IGraphicalResources.h"
#include "entities/AnimationLinkEntity.h"
#include "frontend/TextEntity.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/Task.h"
#include "tasks/TaskRegistry.h"
#include "tasks/WiperTask.h"

namespace {

const TaskRegistration c_registration(CreditScreenTask::kTypeId,
                                      [](GameRoot* root, int) -> Task* { return new CreditScreenTask(root); });

IGraphicalResources* Graphics() { return g_GraphicalResourceManager; }

}  // namespace

// clang-format off
const CreditScreenTask::Row CreditScreenTask::kRows[kRowCount] = {
    {nullptr, nullptr, nullptr, "Start"},
    {nullptr, nullptr, nullptr, "highlight00"},
    {"Name 02", "Nickname 02", "Role 02", "highlight01"},
    {"Name 03", "Nickname 03", "Role 03", "highlight02"},
    {"Name 04", "Nickname 04", "Role 04", "highlight03"},
    {"Name 05", "Nickname 05", "Role 05", "highlight04"},
    {"Name 06", "Nickname 06", "Role 06", "highlight05"},
    {"Name 07", "Nickname 07", "Role 07", "highlight06"},
    {"Name 08", "Nickname 08", "Role 08", "highlight07"},
    {"Name 09", "Nickname 09", "Role 09", "highlight08"},
    {"Name 10", "Nickname 10", "Role 10", "highlight09"},
    {"Name 11", "Nickname 11", "Role 11", "highlight10"},
    {"Name 12", "Nickname 12", "Role 12", "highlight11"},
    {"Name 13", "Nickname 13", "Role 13", "highlight12"},
    {"Name 14", "Nickname 14", "Role 14", "highlight13"},
    {"Name 15", "Nickname 15", "Role 15", "highlight14"},
    {"Name 16", "Nickname 16", "Role 16", "highlight15"},
    {"Name 17", "Nickname 17", "Role 17", "highlight16"},
    {"Name 18", "Nickname 18", "Role 18", "highlight17"},
    {"Name 19", "Nickname 19", "Role 19", "highlight18"},
    {"Name 20", "Nickname 20", "Role 20", "highlight19"},
    {"Name 21", "Nickname 21", "Role 21", "highlight20"},
    {"Name 22", "Nickname 22", "Role 22", "highlight21"},
    {"Name 23", "Nickname 23", "Role 23", "highlight22"},
    {"Name 24", "Nickname 24", "Role 24", "highlight23"},
    {"Name 25", "Nickname 25", "Role 25", "highlight24"},
    {"Name 26", "Nickname 26", "Role 26", "highlight25"},
    {"Name 27", "Nickname 27", "Role 27", "highlight26"},
    {"Name 28", "Nickname 28", "Role 28", "highlight27"},
    {"Name 29", "Nickname 29", "Role 29", "highlight28"},
    {"Name 30", "Nickname 30", "Role 30", "highlight29"},
    {"Name 31", "Nickname 31", "Role 31", "highlight30"},
    {"Name 32", "Nickname 32", "Role 32", "highlight31"},
    {"Name 33", "Nickname 33", "Role 33", "highlight32"},
    {nullptr, nullptr, nullptr, "Alt_End"},
};
// clang-format on

const CreditScreenTask::LineStyle CreditScreenTask::kLineStyles[3] = {
    {{255, 255, 255, 255}, 1.0f, 25.0f},
    {{255, 210, 29, 255}, 0.88f, 0.0f},
    {{64, 174, 255, 255}, 0.71f, -20.0f},
};

CreditScreenTask::CreditScreenTask(MessageReceiver* parent) : Task(parent) {
  SetName("CreditScreenTask");
  if (IGraphicalResources* graphics = Graphics()) {
    if (graphics->CreateInstance(kBackdrop, &m_backdrop)) {
      const ZVector3 at(0.0f, 0.0f, -70.0f);
      const ZVector3 scale(4.75f, 2.4f, 1.0f);
      graphics->SetAllItems(m_backdrop, &at, nullptr, &scale, nullptr);
    }
    graphics->SetBin(kScene, kSceneBin);
    graphics->CreateInstance(kScene, &m_scene);
  }
  for (int line = 0; line < 3; ++line) {
    auto* text = CreateEntityOf<TextEntity>(TextEntity::kTypeId);
    if (!text) continue;
    const LineStyle& style = kLineStyles[line];
    text->SetAlignment(TextEntity::kAlignCentre);
    text->SetColour(style.colour);
    text->SetScale(style.scale, style.scale, style.scale);
    m_texts[line] = EntityRef(text);
    if (auto* link = CreateEntityOf<AnimationLinkEntity>(AnimationLinkEntity::kTypeId)) {
      link->Attach(m_scene, kLocator, text, ZVector3(0.0f, style.offsetY, 0.0f), false);
      m_links[line] = EntityRef(link);
    }
  }
  uint8_t wiping = 1;
  SendMessage(WiperTask::kMsgIsActive, 0, &wiping);
  if (wiping) {
    SendMessage(WiperTask::kMsgUncover, kMsgWipedIn, nullptr);
  } else {
    PostMessage(WiperTask::kMsgUncover, kMsgWipedIn, nullptr);
  }
}

CreditScreenTask::~CreditScreenTask() {
  for (EntityRef& ref : m_links) {
    if (auto* link = ref.Get<AnimationLinkEntity>()) {
      link->Unlink();
      if (g_GameRoot) g_GameRoot->KillEntity(link);
    }
    ref.Reset();
  }
  for (EntityRef& ref : m_texts) {
    if (BaseEntity* text = ref.Get(); text && g_GameRoot) g_GameRoot->KillEntity(text);
    ref.Reset();
  }
  if (IGraphicalResources* graphics = Graphics()) {
    for (int32_t* instance : {&m_backdrop, &m_scene})
      if (*instance != -1) graphics->DeleteInstance(*instance);
    graphics->SetBin(kRestoredResource, kRestoredBin);
  }
  m_backdrop = -1;
  m_scene = -1;
}

TextEntity* CreditScreenTask::GetText(Line line) const { return m_texts[line].Get<TextEntity>(); }

void CreditScreenTask::ShowNextRow() {
  if (m_row >= kRowCount) return;
  const Row& row = kRows[m_row];
  const char* texts[3] = {row.name, row.nickname, row.role};
  for (int line = 0; line < 3; ++line)
    if (TextEntity* text = GetText(static_cast<Line>(line))) text->SetText(texts[line] ? texts[line] : " ", 0, 1.0f);
  if (m_scene != -1 && Graphics()) Graphics()->PlayAnimation(m_scene, row.clip, &m_clip, 1.0f, -1.0f);
  ++m_row;
}

void CreditScreenTask::Update(int) {
  if (m_clip != -1 && m_scene != -1 && Graphics() && Graphics()->IsAnimationFinished(m_scene, m_clip))
    ShowNextRow();
}

void CreditScreenTask::HandleMessage(Message* message) {
  switch (message->id) {
    case kMsgWipedIn:
      if (m_row > 0 || m_leaving) break;
      if (g_GameApp && g_GameApp->m_MusicOn) PostMessage(MSG_PLAY_MUSIC, 0, nullptr);
      PostMessage(kMsgCreditsMusic, 0, nullptr);
      ShowNextRow();
      m_running = true;
      break;
    case MSG_KEY_DOWN:
    case MSG_INPUT_ESCAPE:
      if (!m_running) break;
      SendMessage(WiperTask::kMsgCoverWithWord, kMsgWipedOut, nullptr);
      m_running = false;
      break;
    case kMsgWipedOut:
      if (m_leaving) break;
      m_leaving = true;
      SendMessage(MSG_FE_SHOW_TITLE, 0, nullptr);
      PostMessage(MSG_DELETE_TASK, 0, this);
      g_GlobalApp_LogContext.Info() << "CreditScreen Task posting to go away \n";
      break;
    default:
      break;
  }
}
