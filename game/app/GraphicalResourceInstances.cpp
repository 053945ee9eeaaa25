// The instance pool of the graphical resource manager: handles, creating
// and deleting instances with the scene nodes they own, and the two
// reports on instances.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "IZuvmo.h"
#include "ZAnimClipLibrary.h"
#include "ZAnimInstance.h"
#include "ZAnimScheduler.h"
#include "ZBinSelector.h"
#include "ZCloneAction.h"
#include "ZMatrix.h"
#include "ZNode.h"
#include "ZScene.h"
#include "ZShape.h"
#include "ZSpriteSet.h"
#include "ZuvLog.h"
#include "app/EngineObjects.h"
#include "app/GraphicalResourceManager.h"

namespace {

// Keeps a fixed pool of instance slots that game code reaches through 32-bit handles. Each handle
// pairs a slot index with the slot's use counter, so a handle to a freed and reused slot is
// refused. CreateInstance finds the resource and loads its section on demand. It then pops a slot
// from the free list threaded through m_next, stamps the handle and builds the instance by
// resource type: a transform group under the root for models and most other kinds, or an item in
// the resource's sprite set for bitmaps. DeleteInstance takes these pieces apart, pushes the slot
// back keeping its counter, and unloads an auto-unload section once its live count reaches zero.
// FirstReport logs each distinct problem once, up to a fixed limit, and ReleaseAll reports
// leftovers, then empties every slot and closes the free list.
constexpr uint32_t kCounterMask = 0xFFFFF;
// The low 12 bits of a handle select the slot; the 20 bits above hold the counter value the slot
// had when the handle was made.
constexpr uint32_t kSlotMask = 0xFFF;
// Ends the free list kept in m_next; m_freeHead equal to it means no slot can be handed out.
constexpr uint16_t kEndOfList = 0xFFFF;

ZTextStream& Info() { return g_GlobalApp_LogContext.Info(); }

// Sections 0 and 255 are never counted.
bool IsCountedSection(int section) { return section >= 1 && section <= 254; }

}  // namespace

// --- Handles --------------------------------------------------------------------------

bool GraphicalResourceManager::IsValid(uint32_t handle) const {
  // The value ResetSlot stores as an empty slot's handle is refused before any slot is read.
  if (handle == 0xFFFFFFFFu) return false;
  const InstanceRecord& slot = m_pool[handle & kSlotMask];
  // A slot's counter is one past the value in its newest handle. Example: slot 5 with counter 1
  // yields handle 0x1005 and counter 2, and (0x1005 >> 12) + 1 = 2 matches. After a delete and
  // reuse the handle is 0x2005 with counter 3, so 0x1005 gives 2 and is refused, as is any handle
  // to a slot whose resource is -1.
  return slot.resource != -1 && (((handle >> 12) + 1) & kCounterMask) == slot.counter;
}

bool GraphicalResourceManager::IsValidHandle(int32_t handle) {
  return IsValid(static_cast<uint32_t>(handle));
}

const GraphicalResourceManager::InstanceRecord* GraphicalResourceManager::GetInstance(
    int32_t handle) const {
  const uint32_t h = static_cast<uint32_t>(handle);
  return IsValid(h) ? &m_pool[h & kSlotMask] : nullptr;
}

GraphicalResourceManager::InstanceRecord* GraphicalResourceManager::LiveInstance(
    int32_t handle, const char* notFoundLine) {
  const uint32_t h = static_cast<uint32_t>(handle);
  if (IsValid(h)) return &m_pool[h & kSlotMask];
  char key[24];
  // The handle goes only into the key FirstReport remembers, so each distinct bad handle is logged
  // once while the text logged is notFoundLine as given.
  std::snprintf(key, sizeof key, "#%08x", h);
  if (FirstReport(std::string(notFoundLine) + key)) Info() << notFoundLine;
  return nullptr;
}

bool GraphicalResourceManager::FirstReport(const std::string& problem) {
  // Once the limit has been reached, the branch below adds one more entry, so from then on the
  // size exceeds kMaxReports and every call stops here.
  if (m_reported.size() > kMaxReports) return false;
  if (m_reported.size() == kMaxReports) {
    m_reported.insert(std::string());  // the mark that the list is full
    Info() << "*** Too many resource problems - no more are logged this run.\n";
    return false;
  }
  // insert fails for a problem already in the set, so a repeated message is logged only the first
  // time.
  return m_reported.insert(problem).second;
}

void GraphicalResourceManager::ResetSlot(InstanceRecord* slot) {
  // The scheduler must leave m_schedulers before its pointer is released below, or the search
  // would have nothing to match.
  if (slot->scheduler) {
    auto found = std::find(m_schedulers.begin(), m_schedulers.end(), slot->scheduler);
    if (found != m_schedulers.end()) m_schedulers.erase(found);
  }
  slot->resource = -1;
  slot->catalogueRow = -1;
  slot->handle = 0xFFFFFFFFu;
  slot->group.Release();
  slot->animInstance.Release();
  slot->scheduler.Release();
  slot->hideSelector.Release();
  slot->item = -1;
  slot->spriteSet.Release();
  slot->linkParent.Release();
  slot->linkTarget = nullptr;
  slot->linkScene.Release();
  slot->linkProxy.Release();
  slot->linkRoot.Release();
  slot->linkMatrix.Release();
  slot->ownMaterial.Release();
  slot->rotation = ZVector3(0.0f, 0.0f, 0.0f);
  slot->scale = ZVector3(1.0f, 1.0f, 1.0f);
  slot->position = ZVector3(0.0f, 0.0f, 0.0f);
  slot->visible = 1;
  // The counter restarts at 1; DeleteInstance saves and restores it around this call so that old
  // handles to the slot stay refused.
  slot->counter = 1;
}

// --- Create and delete ----------------------------------------------------------------

bool GraphicalResourceManager::CreateInstance(uint32_t resourceId, int32_t* handle) {
  int32_t position = -1;
  char line[96];
  if (!FindResource(resourceId, &position)) {
    std::snprintf(line, sizeof line, "*** Unable to create instance - resource not found ( 0x%.8x )\n", resourceId);
    if (FirstReport(line)) Info() << line;
    return false;
  }
  if (!m_resources[position].loaded) {
    LoadOnDemand(resourceId);
    // Checked again because LoadOnDemand returns without loading when the section's bundle failed
    // or did not fit since the last unload.
    if (!m_resources[position].loaded) {
      std::snprintf(line, sizeof line, "*** Unable to create instance - section %d could not be loaded ( 0x%.8x )\n",
                    ResourceSection(resourceId), resourceId);
      if (FirstReport(line)) Info() << line;
      return false;
    }
  }
  // A full pool fails without logging and leaves *handle untouched.
  if (m_freeHead == kEndOfList) return false;
  const uint16_t index = m_freeHead;
  // The head is popped, so the slot DeleteInstance freed most recently is the first reused.
  m_freeHead = m_next[index];
  InstanceRecord* slot = &m_pool[index];

  const uint32_t made = index | slot->counter << 12;
  if (handle) *handle = static_cast<int32_t>(made);
  slot->counter = slot->counter + 1;
  // Past 0xFFFFF the counter no longer fits the 20 handle bits, so it wraps to 0; IsValid masks
  // the same way, so the handle made from 0xFFFFF still matches.
  if (slot->counter > kCounterMask) {
    slot->counter = 0;
    Info() << "*** Warning - a wrap-around has occurred whilst creating a unique GRM ID.\n";
  }

  ResourceRecord* resource = &m_resources[position];
  slot->handle = made;
  slot->resource = position;
  slot->group.Release();
  slot->animInstance.Release();
  slot->scheduler.Release();
  slot->spriteSet.Release();
  slot->visible = 1;
  slot->catalogueRow = resource->catalogueRow;

  switch (resource->type) {
    case kResourceBitmap:
      BuildSpriteItem(slot, resource);
      break;
    case kResourceClone:
      // A clone that could not be built: an instance without anything.
      break;
    case kResourceScreenFilter: {
      // A second live instance of a filter is an alias of the first.
      bool alias = false;
      for (int other = 0; other < kPoolSize && !alias; ++other)
        alias = &m_pool[other] != slot && m_pool[other].resource == position;
      if (!alias) BuildGroup(slot, resource, made);
      break;
    }
    default:
      BuildGroup(slot, resource, made);
      break;
  }
  const int section = ResourceSection(resourceId);
  if (IsCountedSection(section)) ++m_liveCount[section];
  return true;
}

void GraphicalResourceManager::BuildGroup(InstanceRecord* slot, ResourceRecord* resource,
                                          uint32_t handle) {
  ZuvPtr<ZGroup> group = NewTransformGroup();
  if (!group) return;
  slot->group = group;
  AppendChild(m_root, group);

  const char* name = "Graph Instance (%d)";
  // Only a resource with a clip library, a graph and a clone action gets a copy per instance;
  // otherwise every instance's group holds the resource's one graph.
  if (resource->clipLibrary && resource->graph && m_cloneAction) {
    // An animated model: its own copy of the model (attributes stay
    // shared), driven by its own animation instance and scheduler.
    name = "Graph Clone (%d)";
    m_cloneAction->SetFlags(kCloneModeDeep);
    m_cloneAction->Apply(resource->graph);
    AppendChild(group, m_cloneAction->GetResult());
    slot->animInstance = CreateByClassId<IZAnimInstance>(CLSID_ZAnimInstance, IID_IZAnimInstance);
    slot->scheduler = CreateByClassId<IZAnimScheduler>(CLSID_ZAnimScheduler, IID_IZAnimScheduler);
    if (slot->animInstance) {
      slot->animInstance->SetClipLibrary(resource->clipLibrary);
      slot->animInstance->Bind(group);
    }
    if (slot->scheduler) {
      slot->scheduler->SetInstance(slot->animInstance);
      // The scheduler starts at the current animation clock and stays in m_schedulers until
      // ResetSlot removes it.
      slot->scheduler->SetTime(m_animationClock);
      m_schedulers.push_back(slot->scheduler);
    }
  } else {
    AppendChild(group, resource->graph);
  }
  char text[40];
  // The handle is printed as a signed decimal: handle 0x1005 names the group "Graph Instance
  // (4101)".
  std::snprintf(text, sizeof text, name, static_cast<int32_t>(handle));
  group->SetName(ZString(text));
}

void GraphicalResourceManager::BuildSpriteItem(InstanceRecord* slot, ResourceRecord* resource) {
  ZSpriteSet* sprites = SpriteSetOf(resource);
  if (!sprites) return;
  slot->spriteSet = sprites;
  sprites->SetFlags(static_cast<uint8_t>(sprites->GetFlags() & ~4u));

  // The first item given back, else a new one at the end of the arrays.
  std::vector<uint32_t>& bits = resource->itemBits;
  int32_t item = -1;
  // Words with every bit set are skipped; the first clear bit is taken and set. Example: bits
  // {0xFFFFFFFF, 0x0000000F} give item 32 + 4 = 36.
  for (size_t word = 0; word < bits.size() && item < 0; ++word) {
    if (bits[word] == 0xFFFFFFFFu) continue;
    for (uint32_t bit = 0; bit < 32; ++bit) {
      if (!(bits[word] & (1u << bit))) {
        bits[word] |= 1u << bit;
        item = static_cast<int32_t>(word * 32 + bit);
        break;
      }
    }
  }
  if (item < 0) {
    item = static_cast<int32_t>(sprites->m_FrameNumber.GetCount());
    // A new word marks its items not made yet as used: only items given
    // back are found free. (Items a bundle's set already held count as
    // used too.)
    if (static_cast<size_t>(item / 32) < bits.size())
      bits[item / 32] |= 1u << (item % 32);
    while (bits.size() <= static_cast<size_t>(item / 32)) bits.push_back(0xFFFFFFFFu);
  }
  const uint32_t n = static_cast<uint32_t>(item) + 1;
  FillTo(sprites->m_FrameNumber, n, uint8_t{0});
  FillTo(sprites->m_Position, n, ZVector3(0.0f, 0.0f, 0.0f));
  FillTo(sprites->m_Enable, n, uint8_t{0});
  FillTo(sprites->m_Size, n, ZVector2(0.0f, 0.0f));
  // Rotation and colour stay empty until a bitmap uses them.
  const bool rotations = sprites->m_Rotation.GetCount() != 0;
  const bool colours = sprites->m_Color.GetCount() != 0;
  if (rotations) FillTo(sprites->m_Rotation, n, 0.0f);
  if (colours) FillTo(sprites->m_Color, n, ZColor4ub{0, 0, 0, 0});
  // A new item starts enabled at the origin with frame 0 and size 0.1 by 0.1, in opaque white when
  // a colour array exists.
  sprites->m_FrameNumber.Set(item, 0);
  sprites->m_Position.Set(item, ZVector3(0.0f, 0.0f, 0.0f));
  sprites->m_Enable.Set(item, 1);
  sprites->m_Size.Set(item, ZVector2(0.1f, 0.1f));
  if (rotations) sprites->m_Rotation.Set(item, 0.0f);
  if (colours) sprites->m_Color.Set(item, ZColor4ub{255, 255, 255, 255});
  slot->item = item;
}

void GraphicalResourceManager::DeleteInstance(int32_t handle) {
  char line[64];
  std::snprintf(line, sizeof line, "*** Instance not found when deleting : 0x%.8x\n",
                static_cast<uint32_t>(handle));
  // For a stale or already deleted handle LiveInstance logs once and returns null, so nothing more
  // happens.
  InstanceRecord* slot = LiveInstance(handle, line);
  if (!slot) return;
  // Free-standing and shown again first, so that the group is the root's
  // child that is removed below.
  if (slot->linkParent) Detach(slot);
  ApplyVisible(slot, true);
  // The slot goes back on the head of the free list, so the next CreateInstance reuses it first.
  const uint16_t index = static_cast<uint16_t>(static_cast<uint32_t>(handle) & kSlotMask);
  m_next[index] = m_freeHead;
  m_freeHead = index;

  // The record must be read before ResetSlot sets slot->resource to -1.
  ResourceRecord* resource = &m_resources[slot->resource];
  if (slot->spriteSet && slot->item >= 0) {
    const size_t word = static_cast<size_t>(slot->item) / 32;
    // Clearing the bit lets BuildSpriteItem hand this item out again; the item is only disabled,
    // so the sprite arrays keep their entries.
    if (word < resource->itemBits.size()) resource->itemBits[word] &= ~(1u << (slot->item % 32));
    slot->spriteSet->m_Enable.Set(static_cast<uint32_t>(slot->item), 0);
  }
  if (slot->group) RemoveChild(m_root, slot->group);
  // What hangs under this instance stays there, but no later link may
  // find its way through the freed slot.
  ForgetLinkTarget(slot);

  // Restoring the counter keeps every handle made for this slot refused until CreateInstance
  // issues a new one.
  const uint32_t counter = slot->counter;
  ResetSlot(slot);
  slot->counter = counter;

  const int section = ResourceSection(resource->resourceId);
  if (IsCountedSection(section)) {
    --m_liveCount[section];
    // The constructor sets the auto-unload flag for sections 3 to 15 only, so sections 1 and 2
    // stay loaded with no instances.
    if (m_liveCount[section] == 0 && m_autoUnload[section]) {
      Info() << "Unloading empty section : " << section << "\n";
      UnloadSection(section);
    }
  }
}

// --- Reports and shutdown -------------------------------------------------------------

void GraphicalResourceManager::DumpInstanceCounts() {
  // Each distinct resource id gets one pair, found by a linear search.
  std::vector<std::pair<uint32_t, int>> counts;
  for (int index = 0; index < kPoolSize; ++index) {
    const InstanceRecord& slot = m_pool[index];
    if (slot.resource < 0) continue;
    const uint32_t id = m_resources[slot.resource].resourceId;
    auto found = std::find_if(counts.begin(), counts.end(),
                              [id](const auto& pair) { return pair.first == id; });
    if (found == counts.end())
      counts.emplace_back(id, 1);
    else
      ++found->second;
  }
  // Largest first; equal counts keep the order they were first seen in.
  std::stable_sort(counts.begin(), counts.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  for (const auto& [id, count] : counts) {
    Info() << "Count : " << count << "\tType : " << ResourceClass(id)
           << "\tSection : " << ResourceSection(id) << "\tID : " << ResourceIndex(id) << "\n";
  }
}

void GraphicalResourceManager::ReleaseAll() {
  // Runs once; the destructor resets the slots again without reporting.
  if (m_released) return;
  int live = 0;
  for (int index = 0; index < kPoolSize; ++index)
    if (m_pool[index].resource >= 0) ++live;
  if (live > 0) {
    Info() << "**********************************************************\n";
    Info() << "*** Some resources have not been released (" << live << ")\n";
    Info() << "**********************************************************\n";
    for (int index = 0; index < kPoolSize; ++index) {
      InstanceRecord& slot = m_pool[index];
      if (slot.resource < 0) continue;
      const uint32_t id = m_resources[slot.resource].resourceId;
      Info().PrintF("    (%d)\tInstance : %d\tSection:%d Type:%d ID:%d\n", index,
                    static_cast<int32_t>(slot.handle), ResourceSection(id), ResourceClass(id),
                    ResourceIndex(id));
      // A hidden group stands in the root through its selector.
      RemoveChild(m_root, PlacedNode(&slot));
      slot.group.Release();
      slot.animInstance.Release();
      slot.scheduler.Release();
      slot.spriteSet.Release();
    }
  }
  // Sections 1 and 2 never unload with their last instance, so they are unloaded here; the loop
  // below drops the nodes of any other record still loaded.
  UnloadSection(2);
  UnloadSection(1);
  for (ResourceRecord& record : m_resources) {
    record.graph.Release();
    record.clipLibrary.Release();
    record.spriteNode.Release();
  }
  // The pool stays allocated but holds nothing: every handle is refused
  // from now on.
  for (int index = 0; index < kPoolSize; ++index) ResetSlot(&m_pool[index]);
  // With the free list closed and the records and index cleared, CreateInstance fails from here
  // on.
  m_freeHead = kEndOfList;
  m_schedulers.clear();
  m_linkedItems.clear();
  m_resources.clear();
  m_keys.clear();
  m_values.clear();
  m_bundles.clear();
  ReleaseObjects();
  m_released = true;
}
