/*
 * Draws the campaign map picture and keeps its decorations moving. The constructor creates the map
 * sprite and the three twinkle sprites, and gives the five puffs staggered waits; a puff's sprite
 * is only created when the puff first starts. Update steps each twinkle once its timer passes the
 * step time, and restarts each puff whose time has run out. ShowKeys measures the three parts of
 * the keys line at scale 1 before it scales and places them. StartLeaving deletes the map, the
 * twinkles and the keys line; the destructor deletes the twinkle and puff sprites that remain.
 */
#include "frontend/MapDisplay.h"

#include <algorithm>

#include "ZString.h"
#include "app/IGraphicalResources.h"
#include "frontend/FrontendState.h"
#include "frontend/TextEntity.h"
#include "frontend/WidgetParts.h"
#include "tasks/ControlBinding.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameObjectValue.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "win/kernel.h"

namespace {
// The factory ignores its argument. The registration lets an entity of kTypeId be created by its
// number.
BaseEntity* MakeMapDisplay(int) { return new MapDisplay(); }
const EntityRegistration c_registration({MapDisplay::kTypeId}, &MakeMapDisplay);

// The first wait of each puff. Puff 0 starts on the first Update and puff i after i x 1324 ms,
// because UpdatePuff counts timeLeft down even before the sprite exists.
constexpr int kFirstPuffTimes[MapDisplay::kPuffCount] = {0, 1324, 2648, 3972, 5296};

constexpr uint8_t kKeysColour[4] = {255, 255, 255, 255};
constexpr uint8_t kKeysOutline[4] = {0, 0, 0, 255};

// The name of a binding's input, as the Input Task gives it.
std::string InputName(ControlBinding binding) {
  // The name stays empty when there is no game root or when the Input Task gives no text.
  ZString name;
  if (g_GameRoot) {
    ScopedGameObjectValue handle(&binding, kGameObjectControlBinding);
    g_GameRoot->SendMessage(MSG_INPUT_GET_CONTROL_NAME, handle.Value(), &name);
  }
  return name.GetText() ? name.GetText() : "";
}

std::string BoundKeyName(int bindingId) {
  return InputName(g_GameDataStore ? g_GameDataStore->GetControlBinding(bindingId) : ControlBinding{});
}

std::string Text(int id) {
  // Gives an empty string when GetGameText fails or leaves no text.
  ZString text;
  return GetGameText(id, &text) && text.GetText() ? text.GetText() : "";
}
}  // namespace

MapDisplay::MapDisplay() {
  m_velocity = ZVector3(0.0f, 0.0f, 0.0f);
  m_position = ZVector3(0.0f, 0.0f, -299.0f);
  m_target = m_position;
  m_scale = ZVector3(6.65f, 3.36f, 1.4f);
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics) {
    if (graphics->CreateInstance(kMap, &m_instance))
      graphics->SetAllItems(m_instance, &m_position, nullptr, &m_scale, nullptr);
    if (FrontendState::First(FrontendState::kMapDisplayBins)) {
      graphics->SetBin(kTwinkle, 3);
      graphics->SetBin(kSmoke, 10);
    }
  }
  for (int i = 0; i < kTwinkleCount; ++i) {
    // Twinkle i starts at phase i, so the three twinkles are one step apart in their five-step
    // cycle and do not blink together.
    m_twinkles[i].phase = i;
    // The timer already starts past the step time, so each twinkle steps on the first Update.
    m_twinkles[i].timer = kTwinkleStepMs + 1;
    if (graphics) graphics->CreateInstance(kTwinkle, &m_twinkles[i].sprite);
  }
  for (int i = 0; i < kPuffCount; ++i) {
    m_puffs[i].timeLeft = kFirstPuffTimes[i];
    m_puffs[i].lifetime = kFirstPuffTimes[i];
  }
}

MapDisplay::~MapDisplay() {
  for (EntityRef& keys : m_keys) KillPart(keys);
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  for (Twinkle& twinkle : m_twinkles)
    if (twinkle.sprite != -1) graphics->DeleteInstance(twinkle.sprite);
  for (SmokePuff& puff : m_puffs)
    if (puff.sprite != -1) graphics->DeleteInstance(puff.sprite);
}

// Needs a graphics manager, which Update checks before it calls. Phase 0 shows the sprite at a
// random spot with frame 0. Phases 1 to 3 show that frame. Any higher phase hides the sprite and
// goes back to 0, so one cycle takes five steps.
void MapDisplay::StepTwinkle(Twinkle& twinkle) {
  IGraphicalResources& graphics = *g_GraphicalResourceManager;
  switch (twinkle.phase) {
    case 0: {
      const auto& spot = kSpots[zwin_rand() % 7];
      graphics.SetPosition(twinkle.sprite, ZVector3(spot[0], spot[1], 0.0f));
      graphics.SetFrame(twinkle.sprite, 0);
      graphics.SetVisible(twinkle.sprite, true);
      twinkle.phase = 1;
      break;
    }
    case 1:
    case 2:
    case 3:
      graphics.SetFrame(twinkle.sprite, static_cast<uint8_t>(twinkle.phase));
      ++twinkle.phase;
      break;
    default:
      graphics.SetVisible(twinkle.sprite, false);
      twinkle.phase = 0;
      break;
  }
}

void MapDisplay::StartPuff(SmokePuff& puff) {
  // timeLeft restarts from the lifetime Update has just chosen. If the sprite cannot be created,
  // the puff still counts down and tries again at its next start.
  puff.timeLeft = puff.lifetime;
  puff.position = ZVector3(-5.0f, 26.0f, 11.0f);
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  if (puff.sprite == -1) graphics->CreateInstance(kSmoke, &puff.sprite);
  if (puff.sprite == -1) return;
  const ZVector3 scale(kPuffStartScale, kPuffStartScale, kPuffStartScale);
  const uint8_t opaque[4] = {255, 255, 255, 255};
  graphics->SetAllItems(puff.sprite, &puff.position, nullptr, &scale, opaque);
}

void MapDisplay::UpdatePuff(SmokePuff& puff, int ms) {
  puff.timeLeft = std::max(0, puff.timeLeft - ms);
  if (puff.sprite == -1 || !g_GraphicalResourceManager) return;
  // r lies in [0, 10). With jitter 20 and rand() mod 20 = 7, r is 7 / 20 x 10 = 3.5, so a 16 ms
  // step moves the puff 16 x (3.5 + 20) / 1000 = 0.376 to the right.
  const float r = puff.jitter > 0
                      ? static_cast<float>(zwin_rand() % puff.jitter) / static_cast<float>(puff.jitter) * 10.0f
                      : 0.0f;
  puff.position.x += static_cast<float>(ms) * (r + puff.driftSpeed) * 0.001f;
  puff.position.y += static_cast<float>(ms) * (r + puff.riseSpeed) * 0.001f;
  // The rise slows by 1% per call, not per millisecond, so how fast it slows depends on how often
  // Update runs. Update sets it back to 10 at each restart.
  puff.riseSpeed *= 0.99f;
  // left runs from 1 at the start down to 0 at the end. Alpha is 255 x left and scale is 0.5 + 1.5
  // x (1 - left), so halfway through a puff is half transparent at scale 1.25.
  const float left = puff.lifetime > 0 ? static_cast<float>(puff.timeLeft) / static_cast<float>(puff.lifetime) : 0.0f;
  const uint8_t colour[4] = {255, 255, 255, static_cast<uint8_t>(255.0f * left)};
  const float grown = kPuffStartScale + 1.5f * (1.0f - left);
  const ZVector3 scale(grown, grown, grown);
  g_GraphicalResourceManager->SetAllItems(puff.sprite, &puff.position, nullptr, &scale, colour);
}

void MapDisplay::Update(int ms) {
  Button::Update(ms);
  if (!IsAlive() || !g_GraphicalResourceManager) return;
  for (Twinkle& twinkle : m_twinkles) {
    if (twinkle.sprite == -1) continue;
    twinkle.timer += ms;
    if (twinkle.timer <= kTwinkleStepMs) continue;
    twinkle.timer = 0;
    StepTwinkle(twinkle);
  }
  for (SmokePuff& puff : m_puffs) {
    UpdatePuff(puff, ms);
    // A puff that is still running is left alone. At 0 it gets fresh speeds, since riseSpeed has
    // decayed, plus a new random lifetime, and starts again.
    if (puff.timeLeft >= 1) continue;
    puff.riseSpeed = 10.0f;
    puff.driftSpeed = 20.0f;
    puff.jitter = 20;
    puff.lifetime = 6620 + zwin_rand() % 1200;
    StartPuff(puff);
  }
}

std::array<std::string, MapDisplay::kKeysParts> MapDisplay::KeysLine() {
  ControlBinding escape{};
  // Escape is named from a binding built here around kEscapeKey, not from one read from the data
  // store.
  escape.input = InputEvent{0, 0, 0, 1, kEscapeKey};
  return {BoundKeyName(kLeftBinding) + "/" + BoundKeyName(kRightBinding) + "/" + BoundKeyName(kUpBinding) + "/" +
              BoundKeyName(kDownBinding) + ": " + Text(kChooseRouteText),
          BoundKeyName(kFireBinding) + ": " + Text(kSailText), InputName(escape) + ": " + Text(kBackText)};
}

TextEntity* MapDisplay::GetKeys(int part) const { return m_keys[part].Get<TextEntity>(); }

void MapDisplay::ShowKeys() {
  const std::array<std::string, kKeysParts> line = KeysLine();
  float width = kKeysGap * (kKeysParts - 1);
  for (int part = 0; part < kKeysParts; ++part) {
    TextEntity* keys = GetKeys(part);
    if (!keys) {
      keys = dynamic_cast<TextEntity*>(CreateEntity(TextEntity::kTypeId));
      // If a part cannot be created, the line stays as it was: it is not scaled or placed.
      if (!keys) return;
      m_keys[part] = EntityRef(keys);
      keys->SetAlignment(TextEntity::kAlignCentre);
      keys->SetColour(kKeysColour);
      keys->SetSecondColour(kKeysOutline);
    }
    keys->SetText(line[part].c_str(), 0, 1.0f);
    width += static_cast<float>(keys->GetWidth());
  }
  // Side by side, centred as a whole, at one scale.
  const float scale = width > 0.0f ? std::min(kKeysScale, kKeysWidest / width) : kKeysScale;
  // Example: parts 300, 200 and 150 wide give 650 + 128 = 778. Since 560 / 778 is above 0.5, the
  // scale is 0.5 and the line spans 389. It starts at -194.5, which puts the first part's centre
  // at -119.5.
  float left = -0.5f * width * scale;
  for (int part = 0; part < kKeysParts; ++part) {
    TextEntity* keys = GetKeys(part);
    const float partWidth = static_cast<float>(keys->GetWidth()) * scale;
    keys->SetScale(scale, scale, scale);
    keys->SetPosition(left + 0.5f * partWidth, kKeysY, kKeysZ);
    left += partWidth + kKeysGap * scale;
  }
}

void MapDisplay::StartLeaving() {
  // The map and twinkle sprites are deleted here and set to -1, so the destructor does not delete
  // them again. The puffs' sprites are left for the destructor.
  for (EntityRef& keys : m_keys) KillPart(keys);
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics) {
    if (m_instance != -1) graphics->DeleteInstance(m_instance);
    for (Twinkle& twinkle : m_twinkles) {
      if (twinkle.sprite != -1) graphics->DeleteInstance(twinkle.sprite);
      twinkle.sprite = -1;
    }
  }
  m_instance = -1;
  PostGone();
  SetAlive(false);
}
