/*
 * Drives one pop-up per instance through its timed life. Configure reads the event record, picks
 * what is carried (another entity through its handle, or an icon instance of its own) and, for a
 * non-zero in-animation, builds the rig and animation pair and starts the in clip. Each Update
 * first asks Blend for the colours and scale at the current elapsed time, then advances that time,
 * turns the colours into bytes, and places the carried thing through DrawAttached. The placement
 * comes either from the rig's transform or from the entity's own velocity and gravity. When Blend
 * reports the time is up, the carried entity and the graphic die.
 */
#include "entities/FloatingGraphicEntity.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/IGraphicalResources.h"
#include "entities/AnimationLinkEntity.h"
#include "entities/GameMath.h"
#include "entities/HudSprite.h"
#include "entities/ScoreEntity.h"
#include "frontend/TextEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/GameRoot.h"

namespace {
BaseEntity* MakeGraphic(int) { return new FloatingGraphicEntity(); }
const EntityRegistration c_registration(
    {FloatingGraphicEntity::kTypeId, FloatingGraphicEntity::kCheatTypeId}, &MakeGraphic);

// Shared by every instance: the icon sprite is prepared by the first construction only, until
// ResetStatics clears this.
bool c_iconPrepared = false;

constexpr float kPi = std::numbers::pi_v<float>;
// Orientation values count quarter turns, so an orientation z of 2 gives about 3.1416 radians.
constexpr float kQuarterTurn = 1.5707964f;

constexpr const char* kInAnimations[] = {
    "Flash_and_Scale_Up",     "Scale_Up",           "Scale_Just_X_Up",
    "Scale_Just_Y_Up",        "Scale_and_SpinX2_Up", "Scale_and_Spin_Up",
    "Spin_X_and_Scale_Y_Up",  "Spin_Y_and_Scale_X_Up", "Wobble_and_Scale_Up"};
constexpr const char* kOutAnimations[] = {
    "Flash_and_Scale_Down",    "Scale_Down",           "Scale_Just_X_Down",
    "Scale_Just_Y_Down",       "Scale_and_SpinX2_Down", "Scale_and_Spin_Down",
    "Spin_X_and_Scale_Y_Down", "Spin_Y_and_Scale_X_Down", "Wobble_and_Scale_Down"};

ZVector4 Lerp(const ZVector4& a, const ZVector4& b, float u) {
  return ZVector4(a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.z + (b.z - a.z) * u,
                  a.w + (b.w - a.w) * u);
}

ZVector3 Lerp(const ZVector3& a, const ZVector3& b, float u) { return a + (b - a) * u; }

ZVector3 XYZ(const ZVector4& v) { return ZVector3(v.x, v.y, v.z); }

// A colour component 0-1 as a byte (truncated, held to 0-255).
uint8_t ToByte(float component) {
  // Truncates, then clamps to 0-255. For example, 0.5 gives 127, 1.2 gives 306 and is held at 255,
  // and -0.1 gives 0.
  return static_cast<uint8_t>(std::clamp(TruncToInt(component * 255.0f), 0, 255));
}

// Length of one transform row, which is the scale factor that the rig's transform applies along
// that axis.
float RowLength(const float* row) {
  return std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
}
}  // namespace

FloatingGraphicEntity::FloatingGraphicEntity() {
  if (!c_iconPrepared && g_GraphicalResourceManager) {
    c_iconPrepared = true;
    PrepareHudSprite(g_GraphicalResourceManager, kIconSprite, kIconBin);
  }
  // Until Configure runs, all keys are zero, so an unconfigured graphic draws fully transparent at
  // zero scale.
  m_shape.SetNone();
  for (ZVector4& colour : m_colours) colour = ZVector4(0.0f, 0.0f, 0.0f, 0.0f);
  for (ZVector3& scale : m_scales) scale = ZVector3(0.0f, 0.0f, 0.0f);
}

FloatingGraphicEntity::~FloatingGraphicEntity() {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // The rig is disconnected from the animation graph before either instance is deleted. The
  // animation instance is only deleted alongside a rig, because Configure creates them together.
  if (m_rig != -1 && graphics) {
    graphics->ConnectInstances(m_rig, -1, "");
    graphics->DeleteInstance(m_rig);
    if (m_animation != -1) graphics->DeleteInstance(m_animation);
  }
  m_rig = m_animation = -1;
}

const char* FloatingGraphicEntity::GetName() { return "Floating Graphic"; }

void FloatingGraphicEntity::ResetStatics() { c_iconPrepared = false; }

const char* FloatingGraphicEntity::InAnimationName(int value) {
  return (value >= 1 && value <= 9) ? kInAnimations[value - 1] : "";
}

const char* FloatingGraphicEntity::OutAnimationName(int value) {
  // An out-animation value of 0 gives the same clip as value 1, "Flash_and_Scale_Down".
  if (value == 0) return kOutAnimations[0];
  return (value >= 1 && value <= 9) ? kOutAnimations[value - 1] : "";
}

void FloatingGraphicEntity::Configure(const GameModeEventParams& params, BaseEntity* attached) {
  using P = GameModeEventParams;
  m_position = XYZ(params.vectors[P::kPosition]);
  m_velocity = XYZ(params.vectors[P::kVelocity]);
  m_gravity = XYZ(params.vectors[P::kGravity]);
  for (int i = 0; i < 5; ++i) m_scales[i] = XYZ(params.vectors[P::kScale1 + i]);
  for (int i = 0; i < 6; ++i) m_colours[i] = params.vectors[P::kColour1 + i];
  const ZVector4& lifetime = params.vectors[P::kLifetime];
  m_lifetime[0] = lifetime.x;
  m_lifetime[1] = lifetime.y;
  m_lifetime[2] = lifetime.z;
  m_lifetime[3] = lifetime.w;
  // The orientation's z is in quarter turns, for example 1 becomes about 1.5708 radians.
  m_rotation.z = params.vectors[P::kOrientation].z * kQuarterTurn;

  IGraphicalResources* graphics = g_GraphicalResourceManager;
  m_attached = EntityRef(attached);
  if (attached) {
    m_attachedType = attached->GetTypeId();
  } else {
    m_attachedType = kFloatingGraphicOwnIcon;
    // The m_instance check stops a repeated Configure from creating a second icon. The frame is
    // clamped to 0-255 so that it fits the byte SetFrame takes.
    if (graphics && m_instance == -1 && graphics->CreateInstance(kIconSprite, &m_instance)) {
      const int frame = std::clamp(params.ints[P::kFrame], 0, 255);
      graphics->SetFrame(m_instance, static_cast<uint8_t>(frame));
    }
  }

  const int in = params.ints[P::kInAnimation];
  m_inAnimationName = InAnimationName(in);
  m_outAnimationName = OutAnimationName(params.ints[P::kOutAnimation]);
  // An in-animation of 0 means no rig, so Update moves the graphic by velocity and gravity. An
  // existing rig stops a second Configure from building another pair.
  if (in == 0 || !graphics || m_rig != -1) return;
  graphics->CreateInstance(kRigResource, &m_rig);
  graphics->CreateInstance(kAnimationGraph, &m_animation);
  graphics->ConnectInstances(m_rig, m_animation, kLocatorNode);
  const float inSeconds = m_lifetime[1];
  // The in clip is stretched over the second mark, which covers phases A and B. For example, a
  // mark of 1.25 s gives a rate of 0.625 / 1.25 = 0.5.
  const float rate = inSeconds > 0.0f ? kClipSeconds / inSeconds : kInstantRate;
  graphics->PlayAnimation(m_animation, m_inAnimationName, &m_animationHandle, rate, -1.0f);
}

bool FloatingGraphicEntity::Blend(ZVector4* fill, ZVector4* outline, ZVector3* scale) {
  // The marks are stored in seconds and compared here in milliseconds against m_elapsed.
  const float t1 = m_lifetime[0] * 1000.0f;
  const float t2 = m_lifetime[1] * 1000.0f;
  const float t3 = m_lifetime[2] * 1000.0f;
  const float t4 = m_lifetime[3] * 1000.0f;
  const float e = m_elapsed;
  const bool rigged = m_rig != -1;
  // All four marks at 0 with no time elapsed show the final key. Once e has advanced past 0, every
  // branch fails and the graphic ends.
  if (t1 + t2 + t3 + t4 == 0.0f && e == 0.0f) {
    *fill = m_colours[2];
    *outline = m_colours[5];
    *scale = m_scales[3];
  } else if (e < t1) {
    *fill = m_colours[0];
    *outline = m_colours[3];
    // Without a rig, alpha is faded in linearly: at e = T1 / 2, the key's alpha is halved. With a
    // rig, the clip handles the appearance and alpha stays at the key's value.
    if (!rigged) {
      fill->w *= e / t1;
      outline->w *= e / t1;
    }
    *scale = Lerp(m_scales[0], m_scales[1], e / t1);
  } else if (e < t2) {
    // u runs from 0 at T1 to 1 at T2. For example, with T1 = 200 and T2 = 600, e = 400 gives u =
    // 0.5.
    const float u = (e - t1) / (t2 - t1);
    *fill = Lerp(m_colours[0], m_colours[1], u);
    *outline = Lerp(m_colours[3], m_colours[4], u);
    *scale = Lerp(m_scales[1], m_scales[2], u);
  } else if (e < t3) {
    const float u = (e - t2) / (t3 - t2);
    *fill = Lerp(m_colours[1], m_colours[2], u);
    *outline = Lerp(m_colours[4], m_colours[5], u);
    *scale = Lerp(m_scales[2], m_scales[3], u);
  } else if (e < t4) {
    *fill = m_colours[2];
    *outline = m_colours[5];
    if (!rigged) {
      // The fade runs from 1 at T3 down to 0 at T4.
      const float fade = (t4 - e) / (t4 - t3);
      fill->w *= fade;
      outline->w *= fade;
    } else if (!m_outAnimationStarted) {
      // Latched, so the out clip is started only once, on the first update that enters phase D.
      // Its rate stretches 0.625 s over the D phase's length.
      m_outAnimationStarted = true;
      const float rate = kClipSeconds / (m_lifetime[3] - m_lifetime[2]);
      if (g_GraphicalResourceManager) {
        g_GraphicalResourceManager->PlayAnimation(m_animation, m_outAnimationName,
                                                  &m_animationHandle, rate, -1.0f);
      }
    }
    *scale = Lerp(m_scales[3], m_scales[4], (e - t3) / (t4 - t3));
  } else {
    // A false result tells Update that the lifetime is over.
    return false;
  }
  return true;
}

void FloatingGraphicEntity::Update(int ms) {
  ZVector4 fill;
  ZVector4 outline;
  ZVector3 scale;
  // Blend runs before m_elapsed advances, so each update draws the time reached by the previous
  // one.
  if (!Blend(&fill, &outline, &scale)) {
    if (BaseEntity* attached = m_attached.Get(); attached && g_GameRoot) {
      g_GameRoot->KillEntity(attached);
    }
    SetAlive(false);
    return;
  }
  // The first update keeps e at 0, so the first two updates both draw the state at time 0.
  if (m_firstUpdateDone) m_elapsed += static_cast<float>(ms);
  m_firstUpdateDone = true;
  const uint8_t fillBytes[4] = {ToByte(fill.x), ToByte(fill.y), ToByte(fill.z), ToByte(fill.w)};
  const uint8_t outlineBytes[4] = {ToByte(outline.x), ToByte(outline.y), ToByte(outline.z),
                                   ToByte(outline.w)};

  if (m_rig != -1) {
    ZMatrix43 transform;
    transform.SetIdentity();
    if (g_GraphicalResourceManager) g_GraphicalResourceManager->GetTransform(m_rig, &transform);
    // The rig's translation is added as an offset to the configured position, which does not move
    // in this mode.
    const ZVector3 position = m_position + transform.GetTranslation();
    const ZVector3 drawn(scale.x * RowLength(transform[0]), scale.y * RowLength(transform[1]),
                         scale.z * RowLength(transform[2]));
    // The turn of the node's x axis about the view axis, 0 to 2 pi.
    float angle = 0.0f;
    if (const float length = RowLength(transform[0]); length > 0.0f) {
      angle = ArcCos(std::clamp(transform[0][0] / length, -1.0f, 1.0f));
      // arccos alone only covers 0 to pi; a positive y component mirrors the angle. For example,
      // the row (0, 1, 0) gives pi/2, which becomes 3pi/2, while (0, -1, 0) stays at pi/2.
      if (transform[0][1] / length > 0.0f) angle = 2.0f * kPi - angle;
    }
    DrawAttached(position, drawn, fillBytes, outlineBytes, angle, true);
  } else {
    const float dt = static_cast<float>(ms);
    // Position moves by the old velocity first, then velocity takes gravity. For example, a
    // velocity of (0.1, 0, 0) over 16 ms moves the graphic by 1.6.
    m_position = m_position + m_velocity * dt;
    m_velocity = m_velocity + m_gravity * dt;
    DrawAttached(m_position, scale, fillBytes, outlineBytes, m_rotation.z, false);
  }
}

void FloatingGraphicEntity::DrawAttached(const ZVector3& position, const ZVector3& scale,
                                         const uint8_t* fill, const uint8_t* outline, float angle,
                                         bool rigged) {
  // m_attachedType is fixed by Configure. The dynamic_cast also yields null once the handle's
  // entity is gone, so nothing is drawn in that case.
  switch (m_attachedType) {
    case ScoreEntity::kFloatingTypeId:
      if (auto* score = dynamic_cast<ScoreEntity*>(m_attached.Get())) {
        score->SetPosition(position);
        score->SetScale(scale);
        score->ForceRedraw();
      }
      break;
    case TextEntity::kTypeId:
    case TextEntity::kPopupTypeId:
      if (auto* text = dynamic_cast<TextEntity*>(m_attached.Get())) {
        text->SetPosition(position);
        text->SetColour(fill);
        // A rigged text takes the rig's turn about the view axis and a per-axis scale. An unrigged
        // text keeps its own rotation.
        if (rigged) {
          text->SetSecondColour(outline);
          text->SetRotation(0.0f, 0.0f, angle);
          text->SetScale(scale.x, scale.y, scale.z);
        } else {
          text->SetScale(scale);
          text->SetSecondColour(outline);
        }
      }
      break;
    case kFloatingGraphicOwnIcon:
      if (m_instance != -1 && g_GraphicalResourceManager) {
        // The icon turns by the rig's angle when rigged, otherwise by the configured rotation.
        const ZVector3 turn = rigged ? ZVector3(0.0f, 0.0f, angle) : m_rotation;
        g_GraphicalResourceManager->SetAllItems(m_instance, &position, &turn, &scale, fill);
      }
      break;
    default:
      break;
  }
}
