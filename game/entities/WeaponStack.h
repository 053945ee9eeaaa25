// A character's spare weapons: pairs {weapon entity type, colour 1-5}, last
// in, first out, with no fixed capacity. The character owns one (a new,
// empty one at construction and at each round's reset); weapons picked up
// from crates are pushed, and a swap or a draw pops the top.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class WeaponStack {
 public:
  WeaponStack() = default;
  virtual ~WeaponStack() = default;

  void Push(int32_t type, int32_t colour) { m_entries.emplace_back(type, colour); }
  // Copies the top pair and removes it; 0, 0 when empty.
  void Pop(int32_t* type, int32_t* colour) {
    int32_t t = 0, c = 0;
    if (!m_entries.empty()) {
      t = m_entries.back().first;
      c = m_entries.back().second;
      m_entries.pop_back();
    }
    if (type) *type = t;
    if (colour) *colour = c;
  }
  // The top pair without removing it (0 when empty).
  int32_t TopType() const { return m_entries.empty() ? 0 : m_entries.back().first; }
  int32_t TopColour() const { return m_entries.empty() ? 0 : m_entries.back().second; }
  bool IsEmpty() const { return m_entries.empty(); }
  size_t GetCount() const { return m_entries.size(); }

 private:
  std::vector<std::pair<int32_t, int32_t>> m_entries;
};
