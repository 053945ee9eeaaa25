// Clip animation of animated models (each instance's own clone, animation
// instance and scheduler) on the manager's one animation clock, and
// instances linked to named nodes of other instances.
#include <algorithm>
#include <cstring>

#include "ZAnimClipLibrary.h"
#include "ZAnimInstance.h"
#include "ZAnimScheduler.h"
#include "ZGatherSceneAction.h"
#include "ZMatrix.h"
#include "ZNode.h"
#include "ZScene.h"
#include "ZSearchAction.h"
#include "ZuvLog.h"
#include "app/EngineObjects.h"
#include "app/GraphicalResourceManager.h"
#include "tasks/TimerTask.h"

namespace {

ZTextStream& Info() { return g_GlobalApp_LogContext.Info(); }

// The longest chain of links followed to its top.
constexpr int kMaxLinkSteps = 64;

}  // namespace

// --- Clips ----------------------------------------------------------------------------

bool GraphicalResourceManager::FindClip(InstanceRecord* slot, const char* name, uint32_t* clip) {
  ZAnimClipLibrary* library = slot->animInstance ? slot->animInstance->GetClipLibrary() : nullptr;
  const char* text = name ? name : "";
  const uint32_t count = library ? library->GetClipCount() : 0;
  for (uint32_t index = 0; index < count; ++index) {
    const ZAnimClipInfo* info = library->GetClip(index);
    if (info && info->name == text) {
      *clip = index;
      return true;
    }
  }
  // An instance without clips has none of that name either.
  Info() << "*** Animation not found (" << text << ")\n";
  return false;
}

bool GraphicalResourceManager::StartClip(InstanceRecord* slot, const char* name, int32_t* animation,
                                         float rate, float blend, bool atGameTime) {
  uint32_t clip = 0;
  if (!FindClip(slot, name, &clip) || !slot->scheduler) return false;
  if (atGameTime)
    slot->scheduler->SetTime(static_cast<float>(GetGameTime()) * 0.001f + m_animationClock);
  // A negative blend queues the clip behind the clips playing now.
  const int32_t id = blend < 0.0f ? slot->scheduler->Play(clip, false, false, -1.0f, rate, 0.0f)
                                  : slot->scheduler->Play(clip, false, false, 0.0f, rate, blend);
  if (animation) *animation = id;
  return true;
}

bool GraphicalResourceManager::PlayAnimation(int32_t handle, const char* clip, int32_t* animation,
                                             float rate, float blend) {
  InstanceRecord* slot = LiveInstance(handle, "*** Resource not found whilst playing animation.\n");
  return slot && StartClip(slot, clip, animation, rate, blend, false);
}

bool GraphicalResourceManager::PlayAnimationAtGameTime(int32_t handle, const char* clip,
                                                       int32_t* animation, float rate,
                                                       float blend) {
  InstanceRecord* slot = LiveInstance(handle, "*** Resource not found whilst playing animation.\n");
  return slot && StartClip(slot, clip, animation, rate, blend, true);
}

bool GraphicalResourceManager::SetAnimationTimeAndWeight(int32_t handle, const char* clip,
                                                         float time, float weight) {
  InstanceRecord* slot =
      LiveInstance(handle, "*** Resource not found whilst setting animation time and weight.\n");
  uint32_t index = 0;
  if (!slot || !FindClip(slot, clip, &index)) return false;
  // A fixed local time: scale 0, offset the time.
  slot->animInstance->SetClipTime(index, time, 0.0f);
  slot->animInstance->SetWeight(index, weight);
  return true;
}

bool GraphicalResourceManager::StopAnimation(int32_t handle, int32_t animation) {
  InstanceRecord* slot = LiveInstance(handle, "*** Resource not found whilst stoping animation.\n");
  if (!slot || !slot->scheduler) return false;
  slot->scheduler->Stop(animation);
  return true;
}

bool GraphicalResourceManager::IsAnimationFinished(int32_t handle, int32_t animation) {
  InstanceRecord* slot =
      LiveInstance(handle, "*** Resource not found whilst querying animation.\n");
  if (!slot) return false;
  // Nothing plays on an instance without a scheduler: callers that wait
  // for the end must not wait for ever.
  return !slot->scheduler || !slot->scheduler->IsScheduled(animation);
}

void GraphicalResourceManager::Update(uint32_t frameMs) {
  // The clock runs while any scheduler has something left to play.
  auto playing = [this] {
    for (const auto& scheduler : m_schedulers) {
      float left = 0.0f;
      if (!scheduler->GetTimeUntilDone(&left) || left != 0.0f) return true;
    }
    return false;
  };
  const bool advanced = playing();
  if (advanced)
    m_animationClock += static_cast<float>(frameMs) * 0.001f;
  else
    m_animationClock = 0.0f;
  for (const auto& scheduler : m_schedulers) {
    scheduler->SetTime(m_animationClock);
    scheduler->Update();
  }
  // Back to 0 once the last clip has ended: the clock never grows beyond
  // one stretch of play.
  if (advanced && !playing()) {
    m_animationClock = 0.0f;
    for (const auto& scheduler : m_schedulers) scheduler->SetTime(0.0f);
  }
  // Linked bitmap items follow their nodes.
  for (InstanceRecord* item : m_linkedItems) {
    ZMatrix43 world;
    if (ReadTransform(item, &world)) ApplyMatrix(item, world);
  }
}

// --- Links ----------------------------------------------------------------------------

ZGroup* GraphicalResourceManager::LinkRootOf(InstanceRecord* target,
                                             const InstanceRecord* source) const {
  // Link targets that were deleted are forgotten, so the walk meets live
  // slots only; the step limit guards against anything else.
  InstanceRecord* at = target;
  for (int step = 0; step <= kMaxLinkSteps; ++step) {
    if (at == source) return nullptr;
    InstanceRecord* next = at->linkTarget;
    if (!next || next->resource < 0 || step == kMaxLinkSteps) break;
    at = next;
  }
  return at->group.Get();
}

bool GraphicalResourceManager::ConnectInstances(int32_t child, int32_t parent,
                                                const char* nodeName) {
  InstanceRecord* source =
      LiveInstance(child, "*** Source Instance not found whilst trying to connect.\n");
  if (!source) return false;
  InstanceRecord* target = nullptr;
  if (parent != -1) {
    target = LiveInstance(parent, "*** Destination Instance not found whilst trying to connect.\n");
    if (!target) return false;
  }
  if (!m_searchAction)
    m_searchAction = CreateByClassId<IZSearchAction>(CLSID_ZSearchAction, IID_IZSearchAction);

  ZInteriorNode* node = nullptr;
  if (target) {
    ZNode* found = nullptr;
    if (m_searchAction && target->group) {
      m_searchAction->SetName(nodeName ? nodeName : "");
      if (SUCCEEDED(m_searchAction->Apply(target->group))) found = m_searchAction->GetResult();
    }
    // A node that cannot hold children is no place to hang anything, and
    // a group may not hang below itself.
    const bool holds = IsA<ZInteriorNode>(reinterpret_cast<ZContainer*>(found));
    const bool loops = source->group && holds && !LinkRootOf(target, source);
    if (!holds || loops) {
      Info() << "*** Failed to connect instances - specified node could not be found!\n";
      return false;
    }
    node = reinterpret_cast<ZInteriorNode*>(found);
  }

  switch (TypeOf(source)) {
    case kResourceGraph:
    case kResourceNode:
    case kResourceBitmap:
      if (source->linkParent) Detach(source);
      if (target && (source->group || IsItem(source))) Attach(source, target, node);
      break;
    default:
      break;
  }
  return true;
}

void GraphicalResourceManager::Attach(InstanceRecord* slot, InstanceRecord* target,
                                      ZInteriorNode* node) {
  slot->linkScene = CreateByClassId<IZScene>(CLSID_ZScene, IID_IZScene);
  ZuvPtr<ZProxy> proxy = MakeContainer<ZProxy>();
  slot->linkProxy = proxy;
  AppendChild(node, proxy);
  slot->linkRoot = LinkRootOf(target, slot);
  if (!slot->linkMatrix) slot->linkMatrix = MakeContainer<ZMatrix>();
  slot->linkParent = node;
  slot->linkTarget = target;
  if (IsItem(slot)) {
    // The item stays in its sprite set; Update copies the proxy's place
    // into it.
    m_linkedItems.push_back(slot);
    return;
  }
  // The group (or the selector hiding it) moves under the node.
  ZContainer* placed = PlacedNode(slot);
  AppendChild(node, placed);
  RemoveChild(m_root, placed);
}

void GraphicalResourceManager::Detach(InstanceRecord* slot) {
  auto* parent = IsA<ZInteriorNode>(slot->linkParent)
                     ? static_cast<ZInteriorNode*>(slot->linkParent.Get())
                     : nullptr;
  if (IsItem(slot)) {
    auto found = std::find(m_linkedItems.begin(), m_linkedItems.end(), slot);
    if (found != m_linkedItems.end()) m_linkedItems.erase(found);
  } else if (ZContainer* placed = PlacedNode(slot)) {
    AppendChild(m_root, placed);
    RemoveChild(parent, placed);
  }
  RemoveChild(parent, slot->linkProxy);
  if (slot->linkScene) slot->linkScene->RemoveProxy(slot->linkProxy, slot->linkRoot);
  slot->linkScene.Release();
  slot->linkProxy.Release();
  slot->linkRoot.Release();
  slot->linkTarget = nullptr;
  slot->linkParent.Release();
}

bool GraphicalResourceManager::IsConnected(int32_t handle) {
  InstanceRecord* slot =
      LiveInstance(handle, "*** Resource not found whilst checking for connection.\n");
  return slot && slot->linkParent;
}

bool GraphicalResourceManager::LinkWorldMatrix(InstanceRecord* slot, ZMatrix43* matrix) {
  if (!slot->linkScene || !slot->linkProxy || !slot->linkRoot) return false;
  const ZMatrix43* world = nullptr;
  if (FAILED(slot->linkScene->GetProxyWorldMatrix(slot->linkProxy, slot->linkRoot, &world)) ||
      !world) {
    // Not gathered yet: gather the link root's scene once and read again.
    if (!m_gatherAction) return false;
    m_gatherAction->SetScene(slot->linkScene);
    m_gatherAction->Apply(slot->linkRoot);
    m_gatherAction->SetScene(nullptr);
    world = nullptr;
    if (FAILED(slot->linkScene->GetProxyWorldMatrix(slot->linkProxy, slot->linkRoot, &world)) ||
        !world)
      return false;
  }
  *matrix = *world;
  return true;
}

void GraphicalResourceManager::ForgetLinkTarget(const InstanceRecord* freed) {
  for (int index = 0; index < kPoolSize; ++index)
    if (m_pool[index].linkTarget == freed) m_pool[index].linkTarget = nullptr;
}
