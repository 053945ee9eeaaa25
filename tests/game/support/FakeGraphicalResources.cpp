/*
 * Stands in for the graphical resource manager in tests: it hands out instance handles, keeps each
 * live instance's placement, links, clip settings, animations and water data, and records each
 * request as a text line in Calls(). Per-handle operations go through Lookup, which answers null
 * for handles that are not live and logs the given not-found line once per line and handle.
 * Resource-wide settings and TypeOf decide by resource id alone, using what the test registers
 * (rigs, bitmaps, water sizes, missing ids) and then the game's resource catalogue. WorldTransform
 * combines an instance's own placement, its parent's node offset and the clip time and weight
 * settings into one matrix, so tests can check where linked parts end up.
 */
#include "FakeGraphicalResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ZMatrix3.h"
#include "ZuvLog.h"
#include "app/ResourceCatalogue.h"
#include "frontend/Fonts.h"

namespace {
// Eight hex digits with a 0x prefix, the form resource ids take in call lines.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", value);
  return text;
}

std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string Vector(const ZVector3& v) {
  return "(" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + ")";
}

// Row-vector rotations (a point p goes to p x M).
ZMatrix3 TurnX(float a) {
  // With row vectors, TurnX keeps x and mixes y and z: y' = y·c - z·s and z' = y·s + z·c.
  const float c = std::cos(a), s = std::sin(a);
  ZMatrix3 m;
  m.m[0][0] = 1, m.m[0][1] = 0, m.m[0][2] = 0;
  m.m[1][0] = 0, m.m[1][1] = c, m.m[1][2] = s;
  m.m[2][0] = 0, m.m[2][1] = -s, m.m[2][2] = c;
  return m;
}
ZMatrix3 TurnY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  ZMatrix3 m;
  m.m[0][0] = c, m.m[0][1] = 0, m.m[0][2] = -s;
  m.m[1][0] = 0, m.m[1][1] = 1, m.m[1][2] = 0;
  m.m[2][0] = s, m.m[2][1] = 0, m.m[2][2] = c;
  return m;
}
ZMatrix3 TurnZ(float a) {
  const float c = std::cos(a), s = std::sin(a);
  ZMatrix3 m;
  m.m[0][0] = c, m.m[0][1] = s, m.m[0][2] = 0;
  m.m[1][0] = -s, m.m[1][1] = c, m.m[1][2] = 0;
  m.m[2][0] = 0, m.m[2][1] = 0, m.m[2][2] = 1;
  return m;
}
// A diagonal matrix that scales each axis by its own factor.
ZMatrix3 Scale(const ZVector3& s) {
  ZMatrix3 m;
  m.m[0][0] = s.x, m.m[0][1] = 0, m.m[0][2] = 0;
  m.m[1][0] = 0, m.m[1][1] = s.y, m.m[1][2] = 0;
  m.m[2][0] = 0, m.m[2][1] = 0, m.m[2][2] = s.z;
  return m;
}
ZMatrix3 Then(const ZMatrix3& a, const ZMatrix3& b) {
  ZMatrix3 m;
  m.Multiply(a, b);
  return m;
}
ZMatrix43 Then(const ZMatrix43& a, const ZMatrix43& b) {
  ZMatrix43 m;
  m.Multiply(a, b);
  return m;
}

// Time t of an aim clip stands for the elevation (3 - t) x pi / 6.
float AimAngle(float time) { return (3.0f - time) * 3.14159265f / 6.0f; }

// Limits how many parent links WorldTransform follows, so a chain of links that loops back on
// itself stops after 16 steps instead of recursing without end.
constexpr int kMaxLinkDepth = 16;

// The problems each double has logged (a line with what it names): like
// the real manager, a double logs each once. A double made where another
// was starts with none.
std::map<const FakeGraphicalResources*, std::set<std::string>>& ReportedProblems() {
  // A function-local static shared by all doubles and created on first use. Entries are cleared
  // but never removed.
  static std::map<const FakeGraphicalResources*, std::set<std::string>> reported;
  return reported;
}

bool FirstReport(const FakeGraphicalResources* double_, const std::string& problem) {
  // insert reports whether the problem was new, so the first call for a problem answers true and
  // later calls answer false.
  return ReportedProblems()[double_].insert(problem).second;
}
}  // namespace

FakeGraphicalResources::FakeGraphicalResources() {
  ReportedProblems()[this].clear();
  // The game's waters: one column per 8 units of width, one row per 16 of
  // depth.
  SetWaterSize(0x1020002, {90, 7, 720.0f, 112.0f});
  SetWaterSize(0x1020003, {45, 7, 360.0f, 112.0f});
  SetWaterSize(0x1020004, {45, 7, 360.0f, 112.0f});
  // The font sheets, so that text lays out as in the game.
  for (int i = 0; i < kFontSheetCount; ++i) AddBitmap(g_FontSheets[i]);
}

void FakeGraphicalResources::AddNode(uint32_t resourceId, const std::string& name,
                                     const ZVector3& offset) {
  // Nodes and clips are grouped per resource id into a rig, which is created on first use. A
  // repeated node name replaces its offset.
  m_rigs[resourceId].nodes[name] = offset;
}

void FakeGraphicalResources::AddClip(uint32_t resourceId, const std::string& name, float seconds,
                                     const std::string& turnsNode, TurnAxis axis) {
  m_rigs[resourceId].clips[name] = Clip{seconds, turnsNode, axis};
}

void FakeGraphicalResources::SetWaterSize(uint32_t resourceId, const WaterSize& size) {
  m_waterSizes[resourceId] = size;
}

void FakeGraphicalResources::AddBitmap(uint32_t resourceId) { m_bitmaps.insert(resourceId); }

void FakeGraphicalResources::SetMissingResource(uint32_t resourceId) {
  m_missing.insert(resourceId);
}

uint32_t FakeGraphicalResources::TypeOf(uint32_t resourceId) const {
  // A type set explicitly wins; registered bitmaps and waters come next, and the catalogue last.
  auto set = m_types.find(resourceId);
  if (set != m_types.end()) return set->second;
  if (m_bitmaps.count(resourceId)) return kResourceBitmap;
  if (m_waterSizes.count(resourceId)) return kResourceWater;
  // The game's catalogue; a clone is of its original's kind.
  for (int step = 0; step < 2; ++step) {
    // Rows are scanned up to the end row, so an id that is not in the catalogue stops on that row.
    const ResourceDefinition* row = g_ResourceCatalogue;
    while (row->type != kResourceEnd && row->resourceId != resourceId) ++row;
    // An id absent from the catalogue counts as a graph.
    if (row->type != kResourceClone) return row->type == kResourceEnd ? kResourceGraph : row->type;
    // A clone row's param1 names its original, which is looked up on the second pass. A clone of a
    // clone still counts as a graph after two passes.
    resourceId = static_cast<uint32_t>(row->param1);
  }
  return kResourceGraph;
}

const FakeGraphicalResources::Instance* FakeGraphicalResources::Find(int32_t handle) const {
  auto found = m_instances.find(handle);
  return found == m_instances.end() ? nullptr : &found->second;
}

const FakeGraphicalResources::Instance& FakeGraphicalResources::Get(int32_t handle) const {
  static const Instance c_blank;
  const Instance* instance = Find(handle);
  // A missing handle fails the current test but still returns a default-built instance, so the
  // test can carry on.
  EXPECT_NE(instance, nullptr) << "no live instance with handle " << handle;
  return instance ? *instance : c_blank;
}

std::vector<int32_t> FakeGraphicalResources::LiveHandlesOf(uint32_t resourceId) const {
  std::vector<int32_t> handles;
  for (const auto& [handle, instance] : m_instances) {
    if (instance.resourceId == resourceId) handles.push_back(handle);
  }
  return handles;
}

int FakeGraphicalResources::CreatedCount(uint32_t resourceId) const {
  auto found = m_created.find(resourceId);
  return found == m_created.end() ? 0 : found->second;
}

std::pair<int, int> FakeGraphicalResources::GetBin(uint32_t resourceId) const {
  auto found = m_bins.find(resourceId);
  // (-1, -1) tells tests that the bin was never set.
  return found == m_bins.end() ? std::pair<int, int>(-1, -1) : found->second;
}

int FakeGraphicalResources::GetDepthWrite(uint32_t resourceId) const {
  auto found = m_depthWrite.find(resourceId);
  // -1 when never set, otherwise 1 or 0.
  return found == m_depthWrite.end() ? -1 : (found->second ? 1 : 0);
}

int FakeGraphicalResources::GetDepthCheck(uint32_t resourceId) const {
  auto found = m_depthCheck.find(resourceId);
  return found == m_depthCheck.end() ? -1 : (found->second ? 1 : 0);
}

const ZVector3* FakeGraphicalResources::GetBitmapOffset(uint32_t resourceId) const {
  auto found = m_bitmapOffsets.find(resourceId);
  return found == m_bitmapOffsets.end() ? nullptr : &found->second;
}

bool FakeGraphicalResources::IsSectionAutoUnload(int section) const {
  auto found = m_sectionAutoUnload.find(section);
  // Sections that were never set count as not auto-unloading.
  return found != m_sectionAutoUnload.end() && found->second;
}

std::vector<std::string> FakeGraphicalResources::CallsOf(const std::string& operation) const {
  std::vector<std::string> lines;
  for (const std::string& line : m_calls) {
    // The operation must match a whole word, so CallsOf("PlayAnimation") leaves out
    // "PlayAnimationAtGameTime ..." lines.
    if (line == operation || line.rfind(operation + " ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

void FakeGraphicalResources::Log(const std::string& line) {
  m_log.push_back(line);
  // Each line also goes to the app log, so a test's output shows the problems.
  g_GlobalApp_LogContext.Info() << line.c_str() << "\n";
}

FakeGraphicalResources::Instance* FakeGraphicalResources::Lookup(int32_t handle,
                                                                 const char* notFoundLine) {
  auto found = m_instances.find(handle);
  if (found != m_instances.end()) return &found->second;
  // The once-only key joins the line and the handle. The same problem on two different handles
  // therefore logs twice, although the logged text itself omits the handle.
  if (FirstReport(this, std::string(notFoundLine) + "#" + std::to_string(handle))) Log(notFoundLine);
  return nullptr;
}

const FakeGraphicalResources::Rig* FakeGraphicalResources::RigOf(uint32_t resourceId) const {
  auto found = m_rigs.find(resourceId);
  return found == m_rigs.end() ? nullptr : &found->second;
}

const FakeGraphicalResources::Clip* FakeGraphicalResources::FindClip(const Instance& instance,
                                                                     const std::string& clip) {
  if (const Rig* rig = RigOf(instance.resourceId)) {
    auto found = rig->clips.find(clip);
    if (found != rig->clips.end()) return &found->second;
  }
  // Unlike a handle that is not found, a missing clip is logged on every call.
  Log("*** Animation not found (" + clip + ")");
  return nullptr;
}

// --- Instances ---

bool FakeGraphicalResources::CreateInstance(uint32_t resourceId, int32_t* handle) {
  // Missing ids fail before the capacity check and record "-> none". Their not-found line is
  // logged once per id.
  if (m_missing.count(resourceId)) {
    Call("CreateInstance " + Hex(resourceId) + " -> none");
    char line[80];
    std::snprintf(line, sizeof line,
                  "*** Unable to create instance - resource not found ( 0x%.8x )", resourceId);
    if (FirstReport(this, line)) Log(line);
    return false;
  }
  // With kMaxLiveInstances live instances, creation fails with "-> full" and nothing is logged.
  if (m_instances.size() >= kMaxLiveInstances) {
    Call("CreateInstance " + Hex(resourceId) + " -> full");
    return false;
  }
  // Handles only grow, so a deleted instance's handle is never issued again.
  const int32_t created = m_nextHandle++;
  Instance& instance = m_instances[created];
  instance.handle = created;
  instance.resourceId = resourceId;
  // Counts every creation, including instances that were deleted since.
  ++m_created[resourceId];
  Call("CreateInstance " + Hex(resourceId) + " -> " + std::to_string(created));
  if (handle) *handle = created;
  return true;
}

void FakeGraphicalResources::DeleteInstance(int32_t handle) {
  // The call is recorded even for handles that are not live.
  Call("DeleteInstance " + std::to_string(handle));
  if (m_instances.erase(handle) == 0) {
    char line[64];
    std::snprintf(line, sizeof line, "*** Instance not found when deleting : 0x%.8x",
                  static_cast<uint32_t>(handle));
    // Deleting a handle that is not live is logged every time, not just once.
    Log(line);
  }
}

bool FakeGraphicalResources::IsValidHandle(int32_t handle) { return IsLive(handle); }

bool FakeGraphicalResources::IsSectionEmpty(int section) {
  // Sections outside 1 to 254 always count as empty.
  if (section < 1 || section > 254) return true;
  for (const auto& [handle, instance] : m_instances) {
    // The section is bits 16–23 of the resource id: an id of 0x00230045 is in section 0x23 (35).
    if (static_cast<int>((instance.resourceId >> 16) & 0xFF) == section) return false;
  }
  return true;
}

void FakeGraphicalResources::DumpInstanceCounts() {
  Call("DumpInstanceCounts");
  // Per resource in the order first seen, then most first (a stable sort,
  // as the real manager's passes of adjacent swaps).
  std::vector<std::pair<uint32_t, int>> counts;
  // One entry per resource id, in the order the instances are visited.
  for (const auto& [handle, instance] : m_instances) {
    auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& pair) {
      return pair.first == instance.resourceId;
    });
    if (found == counts.end())
      counts.emplace_back(instance.resourceId, 1);
    else
      ++found->second;
  }
  // stable_sort keeps that order among equal counts. Visited counts of A 1, B 3, C 1 print as B,
  // A, C.
  std::stable_sort(counts.begin(), counts.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  for (const auto& [id, count] : counts) {
    char line[96];
    // The id is split into type (bits 24–27), section (bits 16–23) and number (low 16 bits).
    std::snprintf(line, sizeof line, "Count : %d\tType : %u\tSection : %u\tID : %u", count,
                  (id >> 24) & 0x0F, (id >> 16) & 0xFF, id & 0xFFFF);
    Log(line);
  }
}

// --- Resource-wide settings ---

bool FakeGraphicalResources::SetBin(uint32_t resourceId, int bin) {
  // One bin serves both opaque and transparent drawing, and the call line then shows it only once.
  return SetBin(resourceId, bin, bin);
}

bool FakeGraphicalResources::SetBin(uint32_t resourceId, int opaqueBin, int transparentBin) {
  Call("SetBin " + Hex(resourceId) + " " + std::to_string(opaqueBin) +
       (opaqueBin == transparentBin ? "" : " " + std::to_string(transparentBin)));
  // The call is recorded before the check, and the error is logged on every call for a missing id.
  // Ids not marked missing are accepted whether or not anything else knows them.
  if (m_missing.count(resourceId)) {
    Log("*** Error - unable to find resource index in 'SetBin'.");
    return false;
  }
  m_bins[resourceId] = {opaqueBin, transparentBin};
  return true;
}

bool FakeGraphicalResources::SetDepthWrite(uint32_t resourceId, bool enable) {
  Call("SetDepthWrite " + Hex(resourceId) + " " + std::to_string(enable));
  if (m_missing.count(resourceId)) {
    Log("*** Error - unable to find resource index in 'SetDepthWrite'.");
    return false;
  }
  m_depthWrite[resourceId] = enable;
  return true;
}

bool FakeGraphicalResources::SetDepthCheck(uint32_t resourceId, bool enable) {
  Call("SetDepthCheck " + Hex(resourceId) + " " + std::to_string(enable));
  if (m_missing.count(resourceId)) {
    Log("*** Error - unable to find resource index in 'SetDepthCheck'.");
    return false;
  }
  m_depthCheck[resourceId] = enable;
  return true;
}

bool FakeGraphicalResources::SetBitmapOffset(uint32_t resourceId, const ZVector3& offset) {
  Call("SetBitmapOffset " + Hex(resourceId) + " " + Vector(offset));
  if (m_missing.count(resourceId)) {
    Log("*** Error - unable to find resource index in 'SetBitmapOffset'.");
    return false;
  }
  m_bitmapOffsets[resourceId] = offset;
  return true;
}

void FakeGraphicalResources::SetSectionAutoUnload(int section, bool autoUnload) {
  Call("SetSectionAutoUnload " + std::to_string(section) + " " + std::to_string(autoUnload));
  m_sectionAutoUnload[section] = autoUnload;
}

// --- Placement ---

bool FakeGraphicalResources::SetPosition(int32_t handle, const ZVector3& position) {
  Call("SetPosition " + std::to_string(handle) + " " + Vector(position));
  Instance* instance = Lookup(handle, "*** Resource not found whilst setting position.");
  if (!instance) return false;
  instance->position = position;
  return true;
}

bool FakeGraphicalResources::SetRotation(int32_t handle, const ZVector3& angles) {
  Call("SetRotation " + std::to_string(handle) + " " + Vector(angles));
  char line[80];
  std::snprintf(line, sizeof line, "*** Resource not found whilst setting rotation (%08x).",
                static_cast<uint32_t>(handle));
  // The rotation line carries the handle, so it is built before the lookup.
  Instance* instance = Lookup(handle, line);
  if (!instance) return false;
  instance->rotation = angles;
  return true;
}

bool FakeGraphicalResources::SetScale(int32_t handle, const ZVector3& scale) {
  Call("SetScale " + std::to_string(handle) + " " + Vector(scale));
  Instance* instance = Lookup(handle, "*** Resource not found whilst setting scale.");
  if (!instance) return false;
  instance->scale = scale;
  return true;
}

bool FakeGraphicalResources::SetScale(int32_t handle, float scale) {
  // A uniform scale becomes the same factor on all three axes and is recorded as a vector
  // SetScale.
  return SetScale(handle, ZVector3(scale, scale, scale));
}

bool FakeGraphicalResources::SetColour(int32_t handle, const uint8_t* rgba) {
  Call("SetColour " + std::to_string(handle));
  Instance* instance = Lookup(handle, "*** Resource not found whilst setting colour.");
  // A null colour fails without changing anything.
  if (!instance || !rgba) return false;
  // The colour is stored even for types that take none; the return value tells the caller it has
  // no effect.
  instance->colour = {rgba[0], rgba[1], rgba[2], rgba[3]};
  return TakesColour(instance->resourceId);
}

bool FakeGraphicalResources::TakesColour(uint32_t resourceId) const {
  const uint32_t type = TypeOf(resourceId);
  // Water and divider instances refuse colour; every other type takes it.
  return type != kResourceWater && type != kResourceDivider;
}

bool FakeGraphicalResources::SetAllItems(int32_t handle, const ZVector3* position,
                                         const ZVector3* angles, const ZVector3* scale,
                                         const uint8_t* rgba) {
  Call("SetAllItems " + std::to_string(handle));
  char line[80];
  std::snprintf(line, sizeof line, "*** Resource not found whilst setting 'all items' (%08x).",
                static_cast<uint32_t>(handle));
  Instance* instance = Lookup(handle, line);
  if (!instance) return false;
  // Each null argument leaves that part unchanged.
  if (position) instance->position = *position;
  if (angles) instance->rotation = *angles;
  if (scale) instance->scale = *scale;
  if (rgba) instance->colour = {rgba[0], rgba[1], rgba[2], rgba[3]};
  // Fails only when a colour is given to a resource that does not take one.
  return !rgba || TakesColour(instance->resourceId);
}

bool FakeGraphicalResources::SetVisible(int32_t handle, bool visible) {
  Call("SetVisible " + std::to_string(handle) + " " + std::to_string(visible));
  Instance* instance = Lookup(handle, "*** Resource not found whilst setting visibility.");
  if (!instance) return false;
  instance->visible = visible;
  return true;
}

bool FakeGraphicalResources::SetFrame(int32_t handle, uint8_t frame) {
  Call("SetFrame " + std::to_string(handle) + " " + std::to_string(frame));
  Instance* instance = Lookup(handle, "*** Resource not found whilst setting frame.");
  if (!instance) return false;
  instance->frame = frame;
  return true;
}

bool FakeGraphicalResources::SetTransform(int32_t handle, const ZMatrix43& transform) {
  Call("SetTransform " + std::to_string(handle));
  Instance* instance = Lookup(handle, "*** Resource not found whilst setting scale.");
  if (!instance) return false;
  instance->transform = transform;
  // Once this is set, WorldTransform uses this matrix instead of position, rotation and scale for
  // instances that are unlinked and not bitmaps.
  instance->hasTransform = true;
  return true;
}

ZMatrix43 FakeGraphicalResources::NodeTransform(const Instance& parent,
                                                const std::string& node) const {
  // A node that the rig does not list sits at the parent's origin.
  ZVector3 offset(0.0f, 0.0f, 0.0f);
  float turnX = 0.0f, turnZ = 0.0f;
  if (const Rig* rig = RigOf(parent.resourceId)) {
    auto found = rig->nodes.find(node);
    if (found != rig->nodes.end()) offset = found->second;
    for (const auto& [name, clip] : rig->clips) {
      // Only clips that turn this node contribute, and only once SetAnimationTimeAndWeight has
      // given them a setting.
      if (clip.turnsNode != node) continue;
      auto setting = parent.clipSettings.find(name);
      if (setting != parent.clipSettings.end()) {
        // AimAngle maps time 0 to pi/2, 3 to 0 and 6 to -pi/2. Weight 0.5 at time 1.5 gives 0.5 ×
        // pi/4 = pi/8.
        const float turn = setting->second.weight * AimAngle(setting->second.time);
        (clip.axis == TurnAxis::kX ? turnX : turnZ) += turn;
      }
    }
  }
  // The summed turns about x and z become the rotation, and the node offset becomes the
  // translation.
  return ZMatrix43(Then(TurnX(turnX), TurnZ(turnZ)), offset);
}

ZMatrix43 FakeGraphicalResources::WorldTransform(const Instance& instance, int depth) const {
  // A linked instance ignores its own position, rotation and scale. Past the depth cap, it falls
  // through to its own placement.
  if (instance.parent != -1 && depth < kMaxLinkDepth) {
    ZMatrix43 node;
    node.SetIdentity();
    ZMatrix43 parentWorld;
    parentWorld.SetIdentity();
    // If the parent is no longer live, both parts stay identity and the instance sits at the world
    // origin.
    if (const Instance* parent = Find(instance.parent)) {
      node = NodeTransform(*parent, instance.parentNode);
      parentWorld = WorldTransform(*parent, depth + 1);
    }
    return Then(node, parentWorld);
  }
  // Bitmap instances take only the negated z angle and the position; scale and the other angles
  // are dropped.
  if (m_bitmaps.count(instance.resourceId)) {
    // A sprite item keeps one angle, about the view axis.
    return ZMatrix43(TurnZ(-instance.rotation.z), instance.position);
  }
  if (instance.hasTransform) {
    // The written transform keeps its translation in world units.
    ZMatrix43 m = instance.transform;
    // A translation of (1, 2, 0) given to SetTransform reads back as (10, 20, 0).
    m.translation *= 10.0f;
    return m;
  }
  const ZVector3& r = instance.rotation;
  // Turns about x, y and z are combined in that order and then with the scale, and the position
  // becomes the translation.
  const ZMatrix3 turn = Then(Then(TurnX(r.x), TurnY(r.y)), TurnZ(r.z));
  return ZMatrix43(Then(Scale(instance.scale), turn), instance.position);
}

ZMatrix43 FakeGraphicalResources::WorldTransform(int32_t handle) const {
  const Instance* instance = Find(handle);
  // An unknown handle gives identity without logging, unlike GetTransform.
  if (!instance) {
    ZMatrix43 identity;
    identity.SetIdentity();
    return identity;
  }
  return WorldTransform(*instance, 0);
}

bool FakeGraphicalResources::GetTransform(int32_t handle, ZMatrix43* transform) {
  Call("GetTransform " + std::to_string(handle));
  Instance* instance = Lookup(handle, "*** Resource not found whilst getting position.");
  if (!instance) return false;
  // The divider and the pictures have no transform to give.
  const uint32_t type = TypeOf(instance->resourceId);
  // Checked after the lookup, so a live divider answers false without a log line.
  if (type == kResourceDivider || type == kResourceFullScreen) return false;
  // The output pointer may be null; the call then only reports whether a transform exists.
  if (transform) *transform = WorldTransform(*instance, 0);
  return true;
}

bool FakeGraphicalResources::ConnectInstances(int32_t child, int32_t parent,
                                              const char* nodeName) {
  const std::string node = nodeName ? nodeName : "";
  Call("ConnectInstances " + std::to_string(child) + " " + std::to_string(parent) + " " + node);
  Instance* source = Lookup(child, "*** Source Instance not found whilst trying to connect.");
  if (!source) return false;
  // Parent -1 detaches the child, which must still be live.
  if (parent == -1) {
    source->parent = -1;
    source->parentNode.clear();
    return true;
  }
  Instance* target =
      Lookup(parent, "*** Destination Instance not found whilst trying to connect.");
  if (!target) return false;
  const Rig* rig = RigOf(target->resourceId);
  // The parent's rig must list the node. On any failure the child keeps its earlier link.
  if (!rig || !rig->nodes.count(node)) {
    Log("*** Failed to connect instances - specified node could not be found!");
    return false;
  }
  // Nothing here refuses a link to one of the child's own descendants; WorldTransform's depth cap
  // bounds such loops.
  source->parent = parent;
  source->parentNode = node;
  return true;
}

// --- Animation ---

bool FakeGraphicalResources::PlayAnimation(int32_t handle, const char* clip, int32_t* animation,
                                           float rate, float blend) {
  return Play("PlayAnimation", handle, clip, animation, rate, blend);
}

bool FakeGraphicalResources::PlayAnimationAtGameTime(int32_t handle, const char* clip,
                                                     int32_t* animation, float rate, float blend) {
  return Play("PlayAnimationAtGameTime", handle, clip, animation, rate, blend);
}

bool FakeGraphicalResources::Play(const char* operation, int32_t handle, const char* clip,
                                  int32_t* animation, float rate, float blend) {
  const std::string name = clip ? clip : "";
  Call(std::string(operation) + " " + std::to_string(handle) + " " + name + " " + Number(rate) +
       " " + Number(blend));
  Instance* instance = Lookup(handle, "*** Resource not found whilst playing animation.");
  if (!instance) return false;
  const Clip* found = FindClip(*instance, name);
  if (!found) return false;
  // A clip starts at the current clock unless it is queued.
  double start = m_clock;
  // Queueing needs a negative blend. Stopped clips and clips that have already ended never delay
  // the new one.
  if (blend < 0.0f) {
    // Queued behind the instance's clips still playing.
    for (const Animation& playing : instance->animations) {
      if (!playing.stopped && playing.end > m_clock) start = std::max(start, playing.end);
    }
  }
  double end;
  if (m_finishAtOnce) {
    // With finish-at-once on, every clip, queued or not, starts and ends at the current clock, so
    // it counts as finished at once.
    end = start = m_clock;
  } else if (rate > 0.0f) {
    // The length is the clip's seconds over the rate: a 2-second clip at rate 0.5 ends 4 seconds
    // after its start.
    end = start + found->seconds / rate;
  } else {
    // A zero or negative rate never ends on its own; only StopAnimation finishes it.
    end = std::numeric_limits<double>::infinity();
  }
  // Animation ids come from one counter shared by all instances.
  const int32_t id = m_nextAnimation++;
  instance->animations.push_back(Animation{id, name, rate, blend, start, end, false});
  if (animation) *animation = id;
  return true;
}

bool FakeGraphicalResources::IsAnimationFinished(int32_t handle, int32_t animation) {
  Instance* instance = Lookup(handle, "*** Resource not found whilst querying animation.");
  if (!instance) return false;
  for (const Animation& played : instance->animations) {
    // An animation is finished once it is stopped or once the clock reaches its end.
    if (played.handle == animation) return played.stopped || m_clock >= played.end;
  }
  // An id the instance never played counts as finished.
  return true;
}

bool FakeGraphicalResources::StopAnimation(int32_t handle, int32_t animation) {
  Call("StopAnimation " + std::to_string(handle) + " " + std::to_string(animation));
  Instance* instance = Lookup(handle, "*** Resource not found whilst stoping animation.");
  if (!instance) return false;
  for (Animation& played : instance->animations) {
    // Passing -1 stops every clip of the instance.
    if (animation == -1 || played.handle == animation) played.stopped = true;
  }
  // As the real manager: nothing to stop on an instance without clips.
  const Rig* rig = RigOf(instance->resourceId);
  // The answer depends on the rig having clips, not on whether any clip matched.
  return rig && !rig->clips.empty();
}

bool FakeGraphicalResources::SetAnimationTimeAndWeight(int32_t handle, const char* clip,
                                                       float time, float weight) {
  const std::string name = clip ? clip : "";
  Call("SetAnimationTimeAndWeight " + std::to_string(handle) + " " + name + " " + Number(time) +
       " " + Number(weight));
  Instance* instance =
      Lookup(handle, "*** Resource not found whilst setting animation time and weight.");
  // The clip must exist in the instance's rig; FindClip logs when it does not.
  if (!instance || !FindClip(*instance, name)) return false;
  // A later setting for the same clip replaces the earlier one; NodeTransform reads these
  // settings.
  instance->clipSettings[name] = ClipSetting{time, weight};
  return true;
}

// --- Divider and water ---

bool FakeGraphicalResources::SetDividerPositions(int32_t handle, float top, float gapTop,
                                                 float gapBottom, float bottom) {
  Call("SetDividerPositions " + std::to_string(handle));
  Instance* instance = Lookup(handle, "*** Resource not found whilst setting divider positions.");
  // Only divider instances take positions; others fail without a log line.
  if (!instance || TypeOf(instance->resourceId) != kResourceDivider) return false;
  instance->dividerPositions = {top, gapTop, gapBottom, bottom};
  return true;
}

bool FakeGraphicalResources::GetWaterDimensions(int32_t handle, uint16_t* columns,
                                                uint16_t* rows) {
  Instance* instance = Lookup(handle, "*** Resource not found whilst querying water dimensions.");
  if (!instance) return false;
  auto size = m_waterSizes.find(instance->resourceId);
  // Instances whose resource has no registered water size fail silently.
  if (size == m_waterSizes.end()) return false;
  if (columns) *columns = size->second.columns;
  if (rows) *rows = size->second.rows;
  return true;
}

bool FakeGraphicalResources::GetPhysicalWaterDimensions(int32_t handle, float* width,
                                                        float* depth) {
  Instance* instance =
      Lookup(handle, "*** Resource not found whilst querying physical water dimensions.");
  if (!instance) return false;
  auto size = m_waterSizes.find(instance->resourceId);
  if (size == m_waterSizes.end()) return false;
  if (width) *width = size->second.width;
  if (depth) *depth = size->second.depth;
  return true;
}

bool FakeGraphicalResources::SetWaterHeights(int32_t handle, const float* heights, uint32_t count,
                                             float offset) {
  Call("SetWaterHeights " + std::to_string(handle) + " " + std::to_string(count) + " " +
       Number(offset));
  Instance* instance = Lookup(handle, "*** Resource not found whilst setting heights.");
  if (!instance) return false;
  auto size = m_waterSizes.find(instance->resourceId);
  if (size == m_waterSizes.end()) return false;
  const uint32_t cells = static_cast<uint32_t>(size->second.columns) * size->second.rows;
  // At least columns × rows values are needed. A 90 × 7 water needs 630, so 600 values are refused
  // and logged, while 700 are accepted and the last 70 are ignored.
  if (!heights || count < cells) {
    char line[96];
    std::snprintf(line, sizeof line, "*** Water heights refused - %u values for a grid of %d x %d",
                  heights ? count : 0u, size->second.columns, size->second.rows);
    Log(line);
    return false;
  }
  instance->waterHeights.assign(heights, heights + cells);
  instance->waterOffset = offset;
  // Counts accepted updates, so tests can tell whether heights were refused.
  ++instance->waterHeightUpdates;
  return true;
}

bool FakeGraphicalResources::SetGradient(int32_t handle, uint32_t bitmapId) {
  Call("SetGradient " + std::to_string(handle) + " " + Hex(bitmapId));
  Instance* instance = Lookup(handle, "*** Resource not found whilst setting gradient.");
  // Only instances with a registered water size take a gradient.
  if (!instance || !m_waterSizes.count(instance->resourceId)) return false;
  if (m_missing.count(bitmapId)) {
    char line[80];
    std::snprintf(line, sizeof line, "*** Unable to set gradient - resource not found ( 0x%.8x )",
                  bitmapId);
    Log(line);
    return false;
  }
  // A bitmap id that is neither registered as a bitmap nor a bitmap in the catalogue fails without
  // logging.
  if (TypeOf(bitmapId) != kResourceBitmap) return false;
  instance->gradient = bitmapId;
  return true;
}

bool FakeGraphicalResources::SetDrawCharMode(int flag, int value) {
  Call("SetDrawCharMode " + std::to_string(flag) + " " + std::to_string(value));
  // Only flag 0 is kept. Any other flag is recorded in the calls and otherwise ignored, and the
  // answer is always true.
  if (flag == 0) m_drawCharMode = value;
  return true;
}
