#include "frontend/TextEntity.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeText(int) { return new TextEntity(); }
const EntityRegistration c_registration({TextEntity::kTypeId, TextEntity::kPopupTypeId},
                                        &MakeText);
}  // namespace

TextEntity::TextEntity() {
  m_position.Set(0.0f, 0.0f, 10.0f);
  m_scale.Set(1.0f, 1.0f, 1.0f);
  m_shape.SetNone();
}

TextEntity::~TextEntity() = default;

const char* TextEntity::GetName() { return "Text Entity"; }

void TextEntity::SetText(const char* text, int font, float letterSpacing) {
  m_text = text ? text : "";
  m_font = font;
  m_letterSpacing = letterSpacing;
}

void TextEntity::SetAlignment(int alignment) { m_alignment = alignment; }

void TextEntity::SetColour(const uint8_t* rgba) {
  if (rgba) std::memcpy(m_fill, rgba, sizeof m_fill);
}

void TextEntity::SetSecondColour(const uint8_t* rgba) {
  if (rgba) std::memcpy(m_outline, rgba, sizeof m_outline);
}

void TextEntity::SetScale(float x, float y, float z) { SetScale(ZVector3(x, y, z)); }

void TextEntity::SetScale(const ZVector3& scale) { m_scale = scale; }

void TextEntity::PrintF(const char* format, ...) {
  char buffer[kPrintBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  SetText(buffer, 0, 1.0f);
}
