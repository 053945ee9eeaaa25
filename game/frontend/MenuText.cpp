/*
 * Keeps a row of bar sprite instances behind a text entity's glyphs, sized to the text. SetText
 * deletes, adds or re-frames pieces so the row has PiecesForText entries with the right end last,
 * then marks the layout dirty. Update then places every piece along the rotated x axis through
 * LayOutBar and briefly shifts the entity's position so the base class lays the glyphs out centred
 * on the bar. A piece that failed to be created stays -1 and every loop skips it.
 */
#include "frontend/MenuText.h"

#include <cstring>

#include "ZMatrix43.h"
#include "app/IGraphicalResources.h"
#include "frontend/FrontendState.h"
#include "tasks/EntityRegistry.h"
#include "win/kernel.h"

namespace {
BaseEntity* MakeMenuText(int) { return new MenuText(); }
const EntityRegistration c_registration({MenuText::kTypeId}, &MakeMenuText);

// A middle piece's frame: 1 to 3.
uint8_t MiddleFrame() { return static_cast<uint8_t>(1 + zwin_rand() % 3); }
}  // namespace

MenuText::MenuText() {
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    if (FrontendState::First(FrontendState::kMenuTextBins)) {
      graphics->SetBin(kBar, kBarBin);
      graphics->SetBin(kSecondBar, kSecondBarBin);
      for (uint32_t bar : {kBar, kSecondBar}) {
        graphics->SetDepthCheck(bar, false);
        graphics->SetDepthWrite(bar, false);
      }
    }
  }
  m_bar.push_back(MakePiece(kBar, kLeftEnd));
  m_bar.push_back(MakePiece(kBar, kRightEnd));
  // The base class's alignment is called directly because this class's override stores the bar
  // alignment instead, so the glyphs stay centred.
  TextEntity::SetAlignment(kAlignCentre);
  MarkDirty();
}

MenuText::~MenuText() { DeleteBar(); }

const char* MenuText::GetName() { return "Menu Text"; }

int32_t MenuText::MakePiece(uint32_t resource, uint8_t frame) {
  int32_t handle = -1;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // When creation fails the handle stays -1.
  if (graphics && graphics->CreateInstance(resource, &handle)) graphics->SetFrame(handle, frame);
  return handle;
}

void MenuText::DeleteBar() {
  for (int32_t piece : m_bar)
    if (piece != -1 && g_GraphicalResourceManager) g_GraphicalResourceManager->DeleteInstance(piece);
  m_bar.clear();
}

void MenuText::SetVisible(bool visible) {
  TextEntity::SetVisible(visible);
  if (!g_GraphicalResourceManager) return;
  for (int32_t piece : m_bar)
    if (piece != -1) g_GraphicalResourceManager->SetVisible(piece, visible);
}

uint8_t MenuText::SetAlive(bool alive) {
  const uint8_t before = TextEntity::SetAlive(alive);
  if (!alive) DeleteBar();
  return before;
}

// Uses the glyph width, not this class's GetWidth (the bar's width): a text 100 units wide gives
// 132 / 50 = 2, plus 2, so 4 pieces.
int MenuText::PiecesForText() { return (TextEntity::GetWidth() + 32) / kPieceWidth + 2; }

void MenuText::SetText(const char* text, int font, float letterSpacing) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  const uint32_t resource = BarResourceOf(font);
  if (font != m_barFont && m_bar.size() >= 2) {
    for (size_t end : {size_t{0}, m_bar.size() - 1}) {
      if (m_bar[end] != -1 && graphics) graphics->DeleteInstance(m_bar[end]);
      m_bar[end] = MakePiece(resource, end == 0 ? kLeftEnd : kRightEnd);
    }
  }
  m_barFont = font;
  TextEntity::SetText(text, font, letterSpacing);
  const size_t had = m_bar.size();
  const size_t wanted = static_cast<size_t>(PiecesForText());
  // Shrinking from 5 pieces to 3 deletes indices 3 and 4, and index 2 is re-framed as the right
  // end.
  if (had >= 2 && wanted < had) {
    for (size_t i = wanted; i < had; ++i)
      if (m_bar[i] != -1 && graphics) graphics->DeleteInstance(m_bar[i]);
    m_bar.resize(wanted);
    if (m_bar.back() != -1 && graphics) graphics->SetFrame(m_bar.back(), kRightEnd);
  } else if (had >= 2 && wanted > had) {
    m_bar.resize(wanted, -1);
    for (size_t i = had; i < wanted; ++i) m_bar[i] = MakePiece(resource, MiddleFrame());
    const uint8_t frame = MiddleFrame();
    if (m_bar[had - 1] != -1 && graphics) graphics->SetFrame(m_bar[had - 1], frame);
    if (m_bar.back() != -1 && graphics) graphics->SetFrame(m_bar.back(), kRightEnd);
  }
  MarkDirty();
}

void MenuText::SetAlignment(int alignment) {
  // An unchanged alignment returns early so the layout is not redone.
  if (alignment == m_barAlignment) return;
  m_barAlignment = alignment;
  MarkDirty();
}

void MenuText::SetBarColour(const uint8_t* rgba) {
  if (!rgba || std::memcmp(rgba, m_barColour, sizeof m_barColour) == 0) return;
  std::memcpy(m_barColour, rgba, sizeof m_barColour);
  MarkDirty();
}

// Counted from the pieces, so a text whose bar was deleted reports width 0.
int MenuText::GetWidth() { return static_cast<int>(m_bar.size()) * kPieceWidth; }

int MenuText::GetHeight() { return kBarHeight; }

void MenuText::Update(int dt) {
  if (!IsLayoutDirty() || m_bar.empty() || m_bar.front() == -1 || !g_GraphicalResourceManager) {
    TextEntity::Update(dt);
    return;
  }
  const ZVector3 xAxis = LayOutBar();
  // The glyphs are laid out around the bar's centre, then the entity's own
  // position comes back.
  const ZVector3 position = m_position;
  const float sx = m_scale.x;
  const float width = static_cast<float>(GetWidth());
  // With kBarStarts, a width of 200 and scale 1, the position moves 100 units along the bar's
  // axis, so the centred glyphs land on the bar's middle. It is restored after the base update so
  // the shift never accumulates.
  switch (m_barAlignment) {
    case kBarStarts:
      m_position = position + xAxis * (width * sx / 2.0f);
      break;
    case kBarEnds:
      m_position = position + xAxis * (-width * sx / 2.0f);
      break;
    default:
      break;
  }
  TextEntity::Update(dt);
  m_position = position;
}

ZVector3 MenuText::LayOutBar() {
  IGraphicalResources& graphics = *g_GraphicalResourceManager;
  // The rotation is set on the first piece and its transform read back, which gives the rotation
  // matrix used to turn every offset.
  graphics.SetRotation(m_bar.front(), m_rotation);
  ZMatrix43 transform = ZMatrix43::Identity;
  graphics.GetTransform(m_bar.front(), &transform);
  auto turned = [&transform](float x, float y) {
    ZVector3 v;
    v.Transform(ZVector3(x, y, 0.0f), transform.rotation);
    return v;
  };
  const float sx = m_scale.x, sy = m_scale.y;
  const float width = static_cast<float>(GetWidth());
  const float piece = static_cast<float>(kPieceWidth);
  ZVector3 start;
  switch (m_barAlignment) {
    case kBarStarts:
      start = m_position + turned(piece / 2.0f * sx, -2.0f * sy);
      break;
    case kBarEnds:
      start = m_position + turned(piece / 2.0f * sx - width * sx, -2.0f * sy);
      break;
    default:
      // The first piece's centre is half a piece in from the left edge: 4 pieces (width 200) put
      // the centres at -75, -25, 25 and 75, two units below the position.
      start = m_position + turned((piece - width) * sx / 2.0f, -2.0f * sy);
      break;
  }
  const ZVector3 step = turned(piece * sx, 0.0f);
  for (size_t i = 0; i < m_bar.size(); ++i) {
    if (m_bar[i] == -1) continue;
    const ZVector3 at = start + step * static_cast<float>(i);
    graphics.SetAllItems(m_bar[i], &at, &m_rotation, &m_scale, m_barColour);
  }
  return turned(1.0f, 0.0f);
}
