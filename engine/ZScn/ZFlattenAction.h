// ZFlattenAction: simplifies a graph in two independent ways, chosen by
// bits of its flags:
//  - bit 1 (2), bake: the transform of every matrix core is applied to the
//    coordinate sets, normal sets and vertex and system streams below it
//    (points by the whole matrix, directions by its 3 x 3 part and made
//    unit length again), and the matrix core is dropped. Every point below
//    nested matrix groups is transformed once, by the product of their
//    matrices, the innermost first.
//  - bit 0 (1), flatten: interior nodes and groups without a core dissolve
//    into the nearest enclosing level (the outermost node, or a group with
//    a core): they are removed from their parent's children and their own
//    children are appended to the level's owner.
// With both bits, Apply runs a bake pass first and then a pass that bakes
// and flattens. The game applies flags 2 and then flags 1 to every model
// without a clip library.
//
// The node applied to is edited in place. Below it, a container that must
// change is cloned (through a ZCloneAction, which copies one container) and
// the clone travels upward as the replacement of the original, so shared
// sources stay as they were; only two edits are made on the nodes
// themselves: a group whose baked matrix changed nothing below it loses its
// core in place, and flattening moves children between nodes that no
// replacement has cloned.
//
// Changes from the plain description of this action:
//  - A group with a core that is cloned while its level is open (a pass
//    that bakes and flattens renews a stream below it) gets the containers
//    collected for its level in the clone, the node that stays in the graph.
//  - A stream component whose three floats do not lie within the stride,
//    or whose index is 32 or more (beyond the mask bits), keeps its values;
//    only whole vertices that lie within Data are transformed.
//  - Normal sets (ZNormal3fSet) of geometry sets are baked like the normal
//    components of streams; left as they were, they would light a rotated
//    model as if it had not turned.
//  - A direction of length 0 stays 0 instead of becoming NaN.
//  - Only a group's own matrix core makes the group lose its core: a group
//    with another core (a switch, a level of detail) keeps it even when
//    matrix groups below it were baked.
//  - A node met again below itself (a damaged graph with a cycle) is not
//    walked a second time: the walk logs it and goes on.
//  - A baked group whose children a pass that also flattens sent to the
//    enclosing level is not put back into its parent as well (its children
//    would be there twice).
//  - PreApply fails (E_FAIL) when no clone action can be made, before
//    anything is changed; PostApply lets go of the replacement the root
//    left, which nothing uses.
#pragma once

#include <set>
#include <vector>

#include "ZCloneAction.h"
#include "ZMatrix.h"
#include "ZScnApi.h"
#include "ZScnSettingsAction.h"

class ZDataStream;
class ZGroup;
class ZInteriorNode;

inline constexpr CLSID CLSID_ZFlattenAction = ZuvGuid("99731217-514A-45D9-A79A-5748EB5138C0");
inline constexpr IID IID_IZFlattenAction = ZuvGuid("9EFB5A3B-6FF7-41FF-876A-86168C16DF62");

// Flags bits.
enum : uint32_t {
  kFlattenHierarchy = 1,
  kFlattenBakeTransforms = 2,
};

struct IZFlattenAction : public IZAction {
  // Keeps a reference to the object (the walk does not use it); 0.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  // The object, no reference added.
  virtual IUnknown* GetContext() = 0;
  // kFlattenHierarchy, kFlattenBakeTransforms (0 at construction); 0.
  virtual HRESULT SetFlags(uint32_t flags) = 0;
  virtual uint32_t GetFlags() = 0;

 protected:
  ~IZFlattenAction() = default;
};

class ZSCN_API ZFlattenAction : public ZScnSettingsAction<IZFlattenAction> {
  ZUV_DECLARE_ACTION_CLASS(ZFlattenAction)
  // With both flags bits, a bake pass first (see above); then the pass the
  // flags ask for. The first negative result.
  HRESULT Apply(ZContainer* container) override;
  // Identity as the current matrix, an empty set and level stack, and a
  // new clone action. E_FAIL when no clone action can be made.
  HRESULT PreApply(ZContainer* container) override;
  // Empties the set and the level stack. 0.
  HRESULT PostApply(ZContainer* container) override;

  // A set of containers for callers that track what they have seen while
  // the action runs; no operation of the action consults it. A container
  // is kept once.
  void AddContainer(ZContainer* container);
  bool FindContainer(ZContainer* container) const;

  // What the handlers share.
  HRESULT FlattenInteriorNode(ZInteriorNode* node);
  HRESULT FlattenGroup(ZGroup* group);
  HRESULT FlattenMatrix(ZMatrix* core);
  // Walks the children of a node: each child is dispatched, its
  // replacement stored in place of it (in a clone of the node unless the
  // node is the one applied to) or, with `collect`, handed to the level on
  // top of the stack.
  HRESULT ChildrenPass(ZInteriorNode* node, bool collect);
  // A one-container copy made by the clone action, held (null when it
  // cannot be made).
  ZuvPtr<ZContainer> CloneOf(ZContainer* container);
  // Dispatches the container and hands back the replacement it left (null
  // when it left none) with the action's own cleared. A negative result of
  // the dispatch goes to *result.
  ZuvPtr<ZContainer> ReplacementOf(ZContainer* container, HRESULT* result);
  // The baked copy of a stream: points and directions of the components
  // named by the masks transformed by the current matrix.
  ZuvPtr<ZContainer> BakeStream(ZDataStream* stream);

  const ZMatrix43& GetCurrentMatrix() const { return m_current; }
  bool IsBaking() const { return (m_flags & kFlattenBakeTransforms) != 0; }
  // The current matrix is the identity within 0.00001.
  bool IsCurrentIdentity() const { return m_current.IsIdentity(0.00001f); }

  ZuvPtr<ZContainer> m_replacement;
  bool m_movedUp = false;
  bool m_baked = false;

 protected:
  ZFlattenAction() : ZScnSettingsAction(0) {}
  ~ZFlattenAction() override;

 private:
  // An owner node and the containers collected for it.
  struct Level {
    ZInteriorNode* owner;
    std::vector<ZuvPtr<ZContainer>> collected;
  };
  // Appends what the top level collected to `owner`'s children and drops
  // the level.
  void PopLevel(ZInteriorNode* owner);

  ZMatrix43 m_current = ZMatrix43::Identity;
  bool m_first = false;
  std::set<ZContainer*> m_visited;
  std::vector<Level> m_levels;
  // The interior nodes whose children are being walked: a node met again
  // below itself is not walked again.
  std::vector<ZInteriorNode*> m_path;
  ZuvPtr<IZCloneAction> m_cloner;
};

ZSCN_API HRESULT ZuvFlattenNode(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvFlattenInteriorNode(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvFlattenGroup(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvFlattenCore(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvFlattenMatrix(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvFlattenShape(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvFlattenGeoSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvFlattenVertexStream(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvFlattenSystemStream(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvFlattenStreamSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvFlattenIndexedCustomTriangleSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvFlattenCustomTriangleSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvFlattenCoord3fSet(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvFlattenNormal3fSet(ZActionBase* action, ZContainer* container);
