/*
 * Builds the demo's closing panel at construction: a scaled picture instance and a column of
 * right-aligned texts, kept as references. Update only sends the input block again and polls
 * Escape through game-root messages. The destructor kills the texts.
 */
#include "frontend/DemoScreenEntity.h"

#include "ZString.h"
#include "app/IGraphicalResources.h"
#include "frontend/TextEntity.h"
#include "frontend/WidgetParts.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
BaseEntity* MakeDemoScreen(int) { return new DemoScreenEntity(); }
const EntityRegistration c_registration({DemoScreenEntity::kTypeId}, &MakeDemoScreen);
}  // namespace

DemoScreenEntity::DemoScreenEntity() {
  m_shape.SetNone();
  m_scale = ZVector3(4.256f, 2.1504f, 0.64f);
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    if (graphics->CreateInstance(kPicture, &m_instance))
      graphics->SetAllItems(m_instance, &m_position, nullptr, &m_scale, nullptr);
  }
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_FE_BLOCK_INPUT, 0, nullptr);
  for (int i = 0; i < kLineCount; ++i) {
    auto* line = dynamic_cast<TextEntity*>(CreateEntity(TextEntity::kTypeId));
    // A text that cannot be made leaves its reference unset, and later code skips it.
    if (!line) continue;
    m_lines[i] = EntityRef(line);
    ZString text;
    if (GetGameText(kFirstText + i, &text)) line->SetText(text, 0, 1.0f);
    line->SetAlignment(TextEntity::kAlignRight);
    line->SetScale(0.5f, 0.5f, 0.5f);
    line->SetPosition(300.0f, 200.0f - 20.0f * static_cast<float>(i), 0.0f);
  }
  if (TextEntity* first = GetLine(0)) {
    first->SetScale(0.75f, 0.75f, 0.75f);
    first->SetPosition(300.0f, 210.0f, 0.0f);
  }
}

DemoScreenEntity::~DemoScreenEntity() {
  for (EntityRef& line : m_lines) KillPart(line);
}

const char* DemoScreenEntity::GetName() { return "Demo Screen"; }

TextEntity* DemoScreenEntity::GetLine(int i) const {
  return i >= 0 && i < kLineCount ? m_lines[i].Get<TextEntity>() : nullptr;
}

void DemoScreenEntity::Update(int) {
  if (!g_GameRoot) return;
  g_GameRoot->SendMessage(MSG_FE_BLOCK_INPUT, 0, nullptr);
  uint8_t escape = 0;
  // The key state comes back through the data pointer; it stays 0 when nothing writes it, so
  // Escape is then read as not held.
  g_GameRoot->SendMessage(MSG_INPUT_GET_KEY_STATE, kKeyEscape, &escape);
  if (escape) g_GameRoot->SendMessage(MSG_FE_QUIT, 0, nullptr);
}
