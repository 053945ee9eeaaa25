/*
 * Runs the credits screen as a task with three entry points. The constructor builds the graphics,
 * three styled texts linked to the scene's locator and a heading scaled to fit, then asks the
 * wiper to uncover the screen. HandleMessage reacts to the wiper's completions and to key presses,
 * and Update advances the rows as each clip finishes and then starts the rising roll. m_row,
 * m_running, m_rolled and m_leaving order these stages so that each one runs once, and the
 * destructor tears down every entity and instance, along with the roll's lines.
 */
#include "frontend/CreditScreenTask.h"

#include <algorithm>

#include "ZuvLog.h"
#include "app/GameApp.h"
#include "app/IGraphicalResources.h"
#include "entities/AnimationLinkEntity.h"
#include "entities/PopUpText.h"
#include "frontend/CreditSpooler.h"
#include "frontend/CreditTextLine.h"
#include "frontend/TextEntity.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/Task.h"
#include "tasks/TaskRegistry.h"
#include "tasks/WiperTask.h"

namespace {

// The factory ignores its int and passes the root as the parent.
const TaskRegistration c_registration(CreditScreenTask::kTypeId,
                                      [](GameRoot* root, int) -> Task* { return new CreditScreenTask(root); });

// Read on each call; every caller checks the result for null.
IGraphicalResources* Graphics() { return g_GraphicalResourceManager; }

}  // namespace

// clang-format off
const CreditScreenTask::Row CreditScreenTask::kRows[kRowCount] = {
    {nullptr, nullptr, nullptr, "Start"},
    {nullptr, nullptr, nullptr, "highlight00"},
    {"GrubsHavoc", "Action puzzle for two", "The game", "highlight01"},
    {"Demo data set", "Generated from text files", "Pictures, models, sounds", "highlight02"},
    {"ZKernDLL", "Objects, files and logs", "Engine kernel", "highlight03"},
    {"ZBoxDLL", "Containers and fields", "Engine containers", "highlight04"},
    {"ZVecDLL", "Vectors and matrices", "Engine mathematics", "highlight05"},
    {"ZPakDLL", "Reads zip archives", "Engine archives", "highlight06"},
    {"ZScnDLL", "Scene graph and pictures", "Engine scenes", "highlight07"},
    {"ZFxDLL", "Reads the effect files", "Engine effects", "highlight08"},
    {"ZRenderDLL", "Draws through Direct3D 8", "Engine renderer", "highlight09"},
    {"ZProcDLL", "Procedural geometry", "Engine geometry", "highlight10"},
    {"ZHostDLL", "Keyboard, mouse and pads", "Engine input", "highlight11"},
    {"ZAudioDLL", "Sound banks and music", "Engine audio", "highlight12"},
    {"Platform kernel", "Files, modules and clocks", "Platform layer", "highlight13"},
    {"Platform user", "Windows, keys, messages", "Platform layer", "highlight14"},
    {"Platform gdi", "Bitmaps and captures", "Platform layer", "highlight15"},
    {"Platform system", "Processes, ini, registry", "Platform layer", "highlight16"},
    {"Platform winmm", "Wave output and timers", "Platform layer", "highlight17"},
    {"Platform d3d8", "Direct3D 8 over OpenGL", "Platform layer", "highlight18"},
    {"Platform dinput", "DirectInput over SDL2", "Platform layer", "highlight19"},
    {"Platform dsound", "DirectSound over OpenAL", "Platform layer", "highlight20"},
    {"SDL2 library", "Window, keys, sound out", "Free library", "highlight21"},
    {"Mesa 3D", "OpenGL: draws every frame", "Free graphics library", "highlight22"},
    {"OpenAL Soft", "Plays the game's sounds", "Free audio library", "highlight23"},
    {"zlib library", "Deflate for zip and PNG", "Free compression library", "highlight24"},
    {"libpng", "PNG frames and pictures", "Free picture library", "highlight25"},
    {"libjpeg", "Reelplay's JPEG pictures", "Free picture library", "highlight26"},
    {"libtiff", "The engine's TIFF pictures", "Free picture library", "highlight27"},
    {"GoogleTest", "Runs the project's tests", "Free test framework", "highlight28"},
    {"GNU/Linux", "The system it runs on", "Free operating system", "highlight29"},
    {"GNU C++ compiler", "Compiles every program", "Free compiler", "highlight30"},
    {"CMake and Ninja", "Configure and build it all", "Free build tools", "highlight31"},
    {"Reelplay", "Scripted screens and sound", "Presentation program", "Reelplay"},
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
    // The backdrop is placed 70 units back and stretched only if its instance was made.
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
    // A text that is not made leaves its slot and its link empty; ShowNextRow skips empty slots.
    if (!text) continue;
    const LineStyle& style = kLineStyles[line];
    text->SetAlignment(TextEntity::kAlignCentre);
    text->SetColour(style.colour);
    text->SetScale(style.scale, style.scale, style.scale);
    m_texts[line] = EntityRef(text);
    if (auto* link = CreateEntityOf<AnimationLinkEntity>(AnimationLinkEntity::kTypeId)) {
      // Each text rides the scene's locator at its style's vertical offset, so the three lines
      // keep their spacing while the clip animates them.
      link->Attach(m_scene, kLocator, text, ZVector3(0.0f, style.offsetY, 0.0f), false);
      m_links[line] = EntityRef(link);
    }
  }
  if (auto* heading = CreateEntityOf<TextEntity>(TextEntity::kTypeId)) {
    heading->SetAlignment(TextEntity::kAlignCentre);
    heading->SetText(GameString(kHeadingText), 0, 1.0f);
    // The scale is capped so the ink fits kHeadingRoom: an ink width of 280 gives min(2.5, 2.0) =
    // 2.0, while a width of 100 keeps 2.5.
    const float scale = std::min(kHeadingScale, kHeadingRoom / heading->GetInkWidth());
    heading->SetScale(scale, scale, scale);
    heading->SetPosition(0.0f, kHeadingY, 0.0f);
    m_heading = EntityRef(heading);
  }
  // wiping starts at 1, so if nobody answers the query, the uncover is sent.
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
      // The links go before the texts they carry, so no link is left pointing at a killed text.
      link->Unlink();
      if (g_GameRoot) g_GameRoot->KillEntity(link);
    }
    ref.Reset();
  }
  for (EntityRef* ref : {&m_texts[0], &m_texts[1], &m_texts[2], &m_heading}) {
    if (BaseEntity* text = ref->Get(); text && g_GameRoot) g_GameRoot->KillEntity(text);
    ref->Reset();
  }
  // The spooler is released if it is still alive, then any roll lines it left are killed by type
  // through the root.
  if (CreditSpooler* spooler = GetSpooler()) spooler->Release();
  m_spooler.Reset();
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_KILL_ENTITIES_OF_TYPE, CreditTextLine::kTypeId, nullptr);
  if (IGraphicalResources* graphics = Graphics()) {
    // -1 marks an instance that was never made; only real instances are deleted.
    for (int32_t* instance : {&m_backdrop, &m_scene})
      if (*instance != -1) graphics->DeleteInstance(*instance);
    graphics->SetBin(kRestoredResource, kRestoredBin);
  }
  m_backdrop = -1;
  m_scene = -1;
}

TextEntity* CreditScreenTask::GetText(Line line) const { return m_texts[line].Get<TextEntity>(); }

TextEntity* CreditScreenTask::GetHeading() const { return m_heading.Get<TextEntity>(); }

CreditSpooler* CreditScreenTask::GetSpooler() const { return m_spooler.Get<CreditSpooler>(); }

void CreditScreenTask::ShowNextRow() {
  // A call past the last row does nothing.
  if (m_row >= kRowCount) return;
  const Row& row = kRows[m_row];
  const char* texts[3] = {row.name, row.nickname, row.role};
  for (int line = 0; line < 3; ++line)
    if (TextEntity* text = GetText(static_cast<Line>(line))) text->SetText(texts[line] ? texts[line] : " ", 0, 1.0f);
  // The clip id goes into m_clip, which Update polls to know when to advance.
  if (m_scene != -1 && Graphics()) Graphics()->PlayAnimation(m_scene, row.clip, &m_clip, 1.0f, -1.0f);
  // After row 34 is shown, m_row equals kRowCount, which switches Update from rows to the roll and
  // blocks a later wiped-in.
  ++m_row;
}

void CreditScreenTask::StartRoll() {
  // Set before the spooler is made, so a failed creation is not retried on each frame.
  m_rolled = true;
  auto* spooler = CreateEntityOf<CreditSpooler>(CreditSpooler::kTypeId);
  if (!spooler) return;
  const ZVector3 at(0.0f, kSpoolerY, 0.0f);
  spooler->SetPosition(at);
  spooler->SetTarget(at);
  // Lines travel from y -180 to y 150 at the lines' depth, ending below the heading at y 188.
  spooler->SetLinePath(ZVector3(0.0f, kRollStartY, CreditTextLine::kDepth),
                       ZVector3(0.0f, kRollEndY, CreditTextLine::kDepth));
  spooler->StartArriving();
  m_spooler = EntityRef(spooler);
}

void CreditScreenTask::Update(int) {
  // Nothing advances until a clip has started and finished; the roll also needs m_running, so it
  // waits for the first wiped-in and does not start once a key has begun the exit.
  if (m_clip != -1 && m_scene != -1 && Graphics() && Graphics()->IsAnimationFinished(m_scene, m_clip)) {
    if (m_row < kRowCount)
      ShowNextRow();
    else if (m_running && !m_rolled)
      StartRoll();
  }
  // Its end posted, the spooler would fly off and tell the front end a
  // widget of its own had gone: it goes here instead.
  if (CreditSpooler* spooler = GetSpooler(); spooler && spooler->GetState() == kButtonLeaving) {
    spooler->Release();
    m_spooler.Reset();
  }
}

void CreditScreenTask::HandleMessage(Message* message) {
  switch (message->id) {
    case kMsgWipedIn:
      // Ignored once the rows have started or the task is leaving, so a repeated uncover
      // completion never restarts the credits.
      if (m_row > 0 || m_leaving) break;
      if (g_GameApp && g_GameApp->m_MusicOn) PostMessage(MSG_PLAY_MUSIC, 0, nullptr);
      PostMessage(kMsgCreditsMusic, 0, nullptr);
      ShowNextRow();
      m_running = true;
      break;
    case MSG_KEY_DOWN:
    case MSG_INPUT_ESCAPE:
      // Keys count only while the rows run; clearing m_running makes any later key do nothing.
      if (!m_running) break;
      SendMessage(WiperTask::kMsgCoverWithWord, kMsgWipedOut, nullptr);
      m_running = false;
      break;
    case kMsgWipedOut:
      if (m_leaving) break;
      // Set first, so a second cover completion neither requests the title again nor posts a
      // second deletion.
      m_leaving = true;
      SendMessage(MSG_FE_SHOW_TITLE, 0, nullptr);
      // The task passes itself as the data, and the deletion is posted so it takes effect after
      // this handler returns.
      PostMessage(MSG_DELETE_TASK, 0, this);
      g_GlobalApp_LogContext.Info() << "CreditScreen Task posting to go away \n";
      break;
    default:
      break;
  }
}
