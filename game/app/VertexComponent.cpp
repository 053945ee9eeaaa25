/*
 * Wraps one vertex component taken from the geometry helper: the constructor asks for its data,
 * offset, stride and count, and the destructor gives the data back only when that take succeeded.
 * Every accessor goes through At, which checks the vertex against the count and the value's last
 * byte against the stride, so after a failed take (null data) reads return zero and writes do
 * nothing.
 */
#include "app/VertexComponent.h"

#include <cstring>

#include "ZGeomHelper.h"
#include "ZShape.h"

VertexComponent::VertexComponent(IZGeomHelper* helper, ZShape* shape, uint32_t component)
    : m_helper(helper), m_shape(shape), m_component(component) {
  if (!helper || !shape) return;
  void* data = nullptr;
  m_taken =
      SUCCEEDED(helper->GetComponentData(shape, component, &data, &m_offset, &m_stride, &m_count));
  if (m_taken) m_data = static_cast<uint8_t*>(data);
}

VertexComponent::~VertexComponent() {
  if (m_taken) m_helper->ReleaseComponentData(m_shape, m_component);
}

bool VertexComponent::Holds(uint32_t vertices, uint32_t values) const {
  // Room check: with offset 4 and stride 16, three values end at 4 + 12 = 16 and fit, while four
  // would end at 20 and do not.
  return m_data && m_count >= vertices && m_offset + values * sizeof(uint32_t) <= m_stride;
}

uint8_t* VertexComponent::At(uint32_t vertex, uint32_t value) const {
  if (!m_data || vertex >= m_count || m_offset + (value + 1) * sizeof(uint32_t) > m_stride)
    return nullptr;
  return m_data + static_cast<size_t>(vertex) * m_stride + m_offset + value * sizeof(uint32_t);
}

void VertexComponent::Set(uint32_t vertex, uint32_t value, float number) {
  if (uint8_t* at = At(vertex, value)) std::memcpy(at, &number, sizeof number);
}

void VertexComponent::SetWord(uint32_t vertex, uint32_t value, uint32_t word) {
  if (uint8_t* at = At(vertex, value)) std::memcpy(at, &word, sizeof word);
}

float VertexComponent::Get(uint32_t vertex, uint32_t value) const {
  float number = 0.0f;
  if (const uint8_t* at = At(vertex, value)) std::memcpy(&number, at, sizeof number);
  return number;
}

uint32_t VertexComponent::GetWord(uint32_t vertex, uint32_t value) const {
  uint32_t word = 0;
  if (const uint8_t* at = At(vertex, value)) std::memcpy(&word, at, sizeof word);
  return word;
}
