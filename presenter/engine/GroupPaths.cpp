/*
 * Converts between live group instances and paths of ids, innermost first and joined by ':'.
 * GroupPathOf writes a path by walking up the father chain. ResolveGroupPath parses every id
 * first, then looks the ids up through the current registry. ResolveGroupName and
 * CompleteGroupPath handle names relative to a context group by appending that group's own path.
 */
#include "GroupPaths.h"

#include <vector>

#include "CRPInstancGrp.h"
#include "CRPRegistry.h"

namespace {
// One id of a path: an optional '-' and one to five digits that fit 16 bits.
bool ParseId(std::string_view text, int16_t& id) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  // A path needs at least one digit and at most five, so '', '-' and '123456' fail; five digits
  // always fit int32_t before the range check, which then rejects '99999'.
  if (i == text.size() || text.size() - i > 5) return false;
  int32_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  if (value < INT16_MIN || value > INT16_MAX) return false;
  id = static_cast<int16_t>(value);
  return true;
}
}  // namespace

std::string GroupPathOf(const CRPInstancGrp* group) {
  std::string path;
  // Nesting is shallow in practice; the bound only guards against a cycle.
  for (int depth = 0; group != nullptr && depth < 256; ++depth, group = group->GetFather()) {
    if (!path.empty()) path += ':';
    path += std::to_string(group->m_id);
  }
  return path;
}

bool ResolveGroupPath(std::string_view path, CRPInstancGrp*& group) {
  group = nullptr;
  // Only the first character is tested, so any path that begins with 'N' means the top level.
  if (!path.empty() && path[0] == 'N') return true;
  std::vector<int16_t> ids;
  size_t start = 0;
  while (true) {
    size_t colon = path.find(':', start);
    int16_t id = 0;
    // An empty part, as in '3::12' or a trailing ':', fails the whole path.
    if (!ParseId(path.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start), id))
      return false;
    ids.push_back(id);
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  CRPRegistry* registry = CRPRegistry::Current();
  if (registry == nullptr) return false;
  CRPInstancGrp* current = nullptr;
  // The walk goes from the outermost id inward; each lookup searches within the group found so
  // far, where null means the top level.
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    CRPObject* object = registry->GetObjectById(*it, current);
    current = object != nullptr ? object->AsGroup() : nullptr;
    if (current == nullptr) return false;
  }
  group = current;
  return true;
}

std::string CompleteGroupPath(std::string_view path, const CRPInstancGrp* group) {
  std::string completed(path);
  if (group != nullptr) completed += ':' + GroupPathOf(group);
  return completed;
}

bool ResolveGroupName(std::string_view name, CRPInstancGrp* context, CRPInstancGrp*& group) {
  if (name == "G") {
    group = context;
    return true;
  }
  // '5G' with the context group at path '12' resolves '5:12'; with a null context it resolves '5'.
  if (!name.empty() && name.back() == 'G')
    return ResolveGroupPath(CompleteGroupPath(name.substr(0, name.size() - 1), context), group);
  return ResolveGroupPath(name, group);
}
