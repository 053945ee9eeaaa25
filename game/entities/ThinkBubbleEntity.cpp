/*
 * Builds a thought bubble from three linked graphic instances and keeps it over a player. Show
 * creates the bubble, attaches the picture and the hit mark to its named locators and starts its
 * two animations. Update then runs two millisecond clocks: one always swaps the hit mark's colour,
 * and the other, only after Pop, toggles whether the picture and the hit mark are visible. Update
 * also moves the bubble over the side's player, removes the picture once "scaleup" ends and
 * restarts "live" each time it finishes. Whatever parts remain are detached and deleted in the
 * destructor.
 */
#include "entities/ThinkBubbleEntity.h"

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"
#include "tasks/PlayerTask.h"

namespace {
constexpr uint32_t kBlinkMs = 100;
constexpr uint32_t kColourMs = 350;
constexpr float kAbovePlayer = 20.0f;

BaseEntity* MakeThinkBubble(int) { return new ThinkBubbleEntity(); }
const EntityRegistration c_registration({ThinkBubbleEntity::kTypeId}, &MakeThinkBubble);
}  // namespace

ThinkBubbleEntity::ThinkBubbleEntity() {
  m_shape.SetNone();
  // Not started, Update returns at once, so nothing moves or blinks until Show has built the
  // parts.
  SetStarted(false);
}

ThinkBubbleEntity::~ThinkBubbleEntity() {
  DeletePart(&m_pictureInstance);
  DeletePart(&m_hitMarkInstance);
  if (m_bubbleInstance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->DeleteInstance(m_bubbleInstance);
  }
  m_bubbleInstance = -1;
}

const char* ThinkBubbleEntity::GetName() { return "Think Bubble"; }

void ThinkBubbleEntity::DeletePart(int32_t* instance) {
  if (*instance != -1 && g_GraphicalResourceManager) {
    // The part is unlinked from its parent locator before it is deleted.
    g_GraphicalResourceManager->ConnectInstances(*instance, -1, "");
    g_GraphicalResourceManager->DeleteInstance(*instance);
  }
  *instance = -1;
}

void ThinkBubbleEntity::Show(int side, uint32_t pictureResource, uint32_t bubbleResource) {
  m_side = side;
  // Both clocks are due on the first frame.
  m_blinkTimer = kBlinkMs;
  m_colourTimer = kColourMs;
  m_colourLit = 1;
  m_partsVisible = 1;
  m_popping = 0;
  m_shape.SetNone();
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    graphics->CreateInstance(bubbleResource, &m_bubbleInstance);
    // The bin and the depth settings are set on the resources themselves, before their instances
    // are created.
    graphics->SetBin(pictureResource, kPictureBin);
    graphics->CreateInstance(pictureResource, &m_pictureInstance);
    graphics->ConnectInstances(m_pictureInstance, m_bubbleInstance, "itemicon_locator");
    graphics->SetBin(kHitMark, kHitMarkBin);
    graphics->SetDepthWrite(kHitMark, false);
    graphics->SetDepthCheck(kHitMark, false);
    graphics->CreateInstance(kHitMark, &m_hitMarkInstance);
    graphics->ConnectInstances(m_hitMarkInstance, m_bubbleInstance, "hitmark_locator");
    graphics->PlayAnimation(m_bubbleInstance, "scaleup", &m_scaleUpHandle, 1.0f, 0.0f);
    graphics->PlayAnimation(m_bubbleInstance, "live", &m_liveHandle, 1.0f, 0.0f);
  }
  SetStarted(true);
}

void ThinkBubbleEntity::Update(int ms) {
  if (!IsStarted()) return;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // A negative frame time counts as zero, so the unsigned clocks never run backwards.
  const uint32_t elapsed = ms > 0 ? static_cast<uint32_t>(ms) : 0u;
  if (m_popping) {
    m_blinkTimer += elapsed;
    // After Pop the clock still holds the 100 set in Show, so the first popping frame toggles at
    // once. Later, with 16 ms frames, a toggle comes every seventh frame (112 > 100), because the
    // reset to 0 drops the overshoot.
    if (m_blinkTimer > kBlinkMs) {
      m_partsVisible = m_partsVisible ? 0 : 1;
      if (graphics) {
        // The picture may already be gone once "scaleup" has ended, so it is toggled only while it
        // still exists.
        if (m_pictureInstance != -1) graphics->SetVisible(m_pictureInstance, m_partsVisible != 0);
        graphics->SetVisible(m_hitMarkInstance, m_partsVisible != 0);
      }
      m_blinkTimer = 0;
    }
  }
  m_colourTimer += elapsed;
  if (m_colourTimer > kColourMs) {
    m_colourTimer = 0;
    m_colourLit = m_colourLit ? 0 : 1;
    if (graphics) graphics->SetColour(m_hitMarkInstance, m_colourLit ? kLightBlue : kWhite);
  }
  // The player's boat; without an answer the bubble stays where it is.
  const ZVector3 player =
      GetPlayerPosition(m_side, m_position - ZVector3(0.0f, kAbovePlayer, 0.0f));
  // The current spot lowered by 20 is passed as the fallback, so a missing answer gives back the
  // same spot once the 20 is added again.
  m_position = player + ZVector3(0.0f, kAbovePlayer, 0.0f);
  if (!graphics) return;
  graphics->SetPosition(m_bubbleInstance, m_position);
  // The test against -1 makes this deletion happen once; from then on only the hit mark blinks.
  if (m_pictureInstance != -1 && graphics->IsAnimationFinished(m_bubbleInstance, m_scaleUpHandle)) {
    DeletePart(&m_pictureInstance);
  }
  // Restarting "live" whenever it ends is what makes it loop.
  if (graphics->IsAnimationFinished(m_bubbleInstance, m_liveHandle)) {
    graphics->PlayAnimation(m_bubbleInstance, "live", &m_liveHandle, 1.0f, 0.0f);
  }
}
