/*
 * Writes a scene graph as a Graphviz dot digraph while the action walks it. PreApply opens the
 * graph and PostApply closes it. Between them each handler writes an edge from the name on top of
 * the name stack to its container, then walks what the container references. Enter and Leave keep
 * two parallel stacks: the names used as edge sources, and the containers on the current path that
 * stop cycles. Containers that are not nodes are drawn and followed through a style table keyed by
 * class. Array fields get a pseudo-node that is pushed as the edge source for their elements.
 */
#include "ZDotPrintAction.h"

#include <algorithm>
#include <cinttypes>

#include "ZAttribute.h"
#include "ZBinSelector.h"
#include "ZCustomShader.h"
#include "ZCustomTriangleSet.h"
#include "ZExternalReference.h"
#include "ZFieldDescriptor.h"
#include "ZGeoSet.h"
#include "ZImage.h"
#include "ZMultiShader.h"
#include "ZScnUnit.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZSkin.h"
#include "ZStreamSet.h"
#include "ZTechnique.h"
#include "ZTextStream.h"
#include "ZTextureStage.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZDotPrintAction, ZAction, CLSID_ZDotPrintAction, g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZDotPrintAction)
  ZUV_INTERFACE_ENTRY(IZDotPrintAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZDotPrintAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZDotPrintAction)
ZUV_END_INTERFACE_MAP()

HRESULT ZDotPrintAction::PreApply(ZContainer*) {
  m_started = 1;
  // Both stacks start empty, so nothing left over from a previous walk becomes an edge source or a
  // cycle mark.
  m_names.clear();
  m_path.clear();
  ZTextStream(m_output) << "strict digraph G {" << zendl << "    rankdir=LR;" << zendl;
  return S_OK;
}

HRESULT ZDotPrintAction::PostApply(ZContainer*) {
  ZTextStream(m_output) << "}" << zendl;
  return S_OK;
}

void ZDotPrintAction::WriteEdgePrefix(ZTextStream& text) const {
  text << "    ";
  // The root container has no name below it, so its line is only its name: a node statement with
  // no edge.
  if (!m_names.empty()) text << m_names.back() << " -> ";
}

bool ZDotPrintAction::IsOnPath(const ZContainer* container) const {
  return std::find(m_path.begin(), m_path.end(), container) != m_path.end();
}

bool ZDotPrintAction::Enter(const ZContainer* container, const ZString& name) {
  // The check is a linear search of the path, so its cost grows with the depth of the walk.
  if (IsOnPath(container)) return false;
  m_path.push_back(container);
  m_names.push_back(name);
  return true;
}

void ZDotPrintAction::Leave() {
  // Must pair with an Enter that returned true; Leave pops both stacks so they stay the same
  // length.
  m_path.pop_back();
  m_names.pop_back();
}

namespace {

// A field of a style row whose text makes the label: the prefix, then the
// field's value.
struct LabelOverride {
  // Written before the field's text, for example "ZImage\\n", which dot shows as a line break.
  const char* prefix;
  const char* field;
};

// How the container handler draws a class and which of its fields it
// follows (container fields, in this order).
struct StyleRow {
  const CLSID* clsid;
  // A null-terminated list of field names, followed in this order.
  const char* const* fields;
  const char* style;
  LabelOverride label;
};

constexpr const char* kNoFields[] = {nullptr};
constexpr const char* kGeoSetFields[] = {"CoordSet", "NormalSet", "ColorSet", "TexCoordSet",
                                         "WeightSet", nullptr};
constexpr const char* kSkinFields[] = {"Skeleton", "Children", nullptr};
constexpr const char* kBinSelectorFields[] = {"Chain", nullptr};
constexpr const char* kTextureMapFields[] = {"Texture", nullptr};
constexpr const char* kExternalReferenceFields[] = {"ResolvedTarget", nullptr};
constexpr const char* kSimpleShaderFields[] = {"Attributes", "TextureStages", nullptr};
constexpr const char* kMultiShaderFields[] = {"Techniques", nullptr};
constexpr const char* kCustomShaderFields[] = {"Techniques", "VertexShaders", "TextureStages",
                                               nullptr};
constexpr const char* kTechniqueFields[] = {"Passes", nullptr};
constexpr const char* kShaderSwitchFields[] = {"Shaders", nullptr};
constexpr const char* kStreamSetHolderFields[] = {"StreamSet", nullptr};
constexpr const char* kStreamSetFields[] = {"SystemStreams", "VertexStreams", "WeightSet", nullptr};

constexpr const char* kBoxStyle = " [shape=box,fontsize=10,height=.3,width=.5,";
constexpr const char* kPentagonStyle = " [shape=polygon,sides=5,fontsize=10,height=.3,width=.5,";

const StyleRow kStyleTable[] = {
    {&CLSID_ZGeoSet, kGeoSetFields, kBoxStyle, {}},
    {&CLSID_ZSkin, kSkinFields, kBoxStyle, {}},
    {&CLSID_ZBinSelector, kBinSelectorFields, kBoxStyle, {}},
    {&CLSID_ZAttribute, kNoFields, kPentagonStyle, {}},
    {&CLSID_ZTextureMap, kTextureMapFields, kBoxStyle, {}},
    {&CLSID_ZExternalReference, kExternalReferenceFields, kBoxStyle,
     {"ZExternalReference\\n", "ResourceName"}},
    {&CLSID_ZImage, kNoFields, kBoxStyle, {"ZImage\\n", "Name"}},
    {&CLSID_ZSimpleShader, kSimpleShaderFields, kBoxStyle, {}},
    {&CLSID_ZMultiShader, kMultiShaderFields, kBoxStyle, {}},
    {&CLSID_ZCustomShader, kCustomShaderFields, kBoxStyle, {}},
    {&CLSID_ZTechnique, kTechniqueFields, kBoxStyle, {}},
    {&CLSID_ZShaderSwitch, kShaderSwitchFields, kBoxStyle, {}},
    {&CLSID_ZCustomTriangleSet, kStreamSetHolderFields, kBoxStyle, {}},
    {&CLSID_ZIndexedCustomTriangleSet, kStreamSetHolderFields, kBoxStyle, {}},
    {&CLSID_ZStreamSet, kStreamSetFields, kBoxStyle, {}},
};

// The row of the container's class or of its nearest ancestor that has
// one; null when none has.
const StyleRow* FindStyle(ZContainer* container) {
  // Walks from the container's own class up through its ancestors, so the nearest class that has a
  // row wins. For example, a class derived from ZGeoSet with no row of its own gets ZGeoSet's row.
  for (ZuvClass* record = container->GetClass(); record; record = record->GetSuperClass()) {
    for (const StyleRow& row : kStyleTable) {
      if (record->GetClsId() && *record->GetClsId() == *row.clsid) return &row;
    }
    // A class that reports itself as its own superclass ends the walk, so the loop cannot spin at
    // the root.
    if (record->GetSuperClass() == record) break;  // the root
  }
  return nullptr;
}

ZDotPrintAction* DotActionOf(ZActionBase* base) { return static_cast<ZDotPrintAction*>(base); }

uintptr_t AddressOf(const void* container) { return reinterpret_cast<uintptr_t>(container); }

const char* ClassNameOf(ZContainer* container) { return container->GetClass()->GetClassName(); }

ZString NodeNameOf(const ZContainer* container) {
  ZString name;
  // The address is written in 16 hex digits with a leading underscore so that it is a valid dot
  // identifier. For example, 0x1230 becomes "_0000000000001230".
  name.PrintF("_%016" PRIxPTR, AddressOf(container));
  return name;
}

ZString PathOf(ZContainer* container) {
  ZString path;
  // For example, a ZGroup at 0x1230 gives "/ZGroup/0x0000000000001230.html".
  path.PrintF("/%s/0x%016" PRIxPTR ".html", ClassNameOf(container), AddressOf(container));
  return path;
}

// Text inside a dot string: quotes and backslashes are escaped, so that a
// name cannot end the string or start an escape of dot's own.
void WriteEscaped(ZTextStream& text, const char* value) {
  for (const char* p = value; *p; ++p) {
    // For example, a"b is written as a\"b.
    if (*p == '"' || *p == '\\') text << '\\';
    text << *p;
  }
}

// The label of a node: its Name, else its address.
void WriteNodeLabel(ZTextStream& text, ZContainer* container) {
  // Treats the container as a ZNode, so it may only be called for node containers.
  const ZString& name = static_cast<ZNode*>(container)->GetName();
  if (!name.IsEmpty()) {
    WriteEscaped(text, name);
  } else {
    // An empty Name falls back to the pointer's stream text, so the label is never empty.
    text << static_cast<const void*>(container);
  }
}

// The label of a style row: the class name, or the row's prefix and the
// text of its field.
void WriteContainerLabel(ZTextStream& text, ZContainer* container, const StyleRow* row) {
  const ZFieldDescriptor* field =
      row && row->label.field ? container->GetContainerClass()->FindField(row->label.field)
                              : nullptr;
  // Only a single string field can supply the label; a missing, array or non-string field falls
  // back to the class name.
  if (!field || field->IsArray() || field->GetType() != &ZFieldType::c_StringType) {
    WriteEscaped(text, ClassNameOf(container));
    return;
  }
  ZString value;
  static_cast<const ZSFDescriptor*>(field)->GetValue(container, &value);
  text << row->label.prefix;
  WriteEscaped(text, value);
}

// The first line of every container: the edge from the container on top of
// the name stack (when there is one) to this one.
void WriteEdge(ZDotPrintAction* self, ZTextStream& text, const ZString& name) {
  self->WriteEdgePrefix(text);
  text << name << ";" << zendl;
}

void WriteNodeBox(ZTextStream& text, ZContainer* container, const ZString& name) {
  text << "    " << name << " [shape=box," << "label=\"";
  WriteNodeLabel(text, container);
  text << "\",URL=\"" << PathOf(container) << "\"];" << zendl;
}

// Dispatches a target of a followed field: containers only; the result is
// not used.
void Follow(ZActionBase* action, ZContainer* target) {
  // Null references and targets that are not containers are skipped. The dispatch result is
  // dropped, so one failed branch does not stop the rest of the walk.
  if (!target || !target->GetClass()->IsKindOf(&ZContainer::c_class)) return;
  action->Dispatch(target);
}

void FollowField(ZActionBase* action, ZTextStream& text, ZContainer* container,
                 const ZFieldDescriptor* field, const ZString& name) {
  // Fields that do not hold containers are not followed.
  if (field->GetType() != &ZFieldType::c_CtrType) return;
  if (!field->IsArray()) {
    ZContainer* target = nullptr;
    static_cast<const ZSFDescriptor*>(field)->GetValue(container, &target);
    Follow(action, target);
    return;
  }
  ZDotPrintAction* self = DotActionOf(action);
  ZString pseudo;
  // The pseudo-node's name joins the container's name and the field id, for example
  // "_0000000000001230_3". This keeps two array fields of one container apart.
  pseudo.PrintF("%s_%u", name.GetText(), field->GetId());
  text << "    " << pseudo << " [shape=circle,width=.1,height=.1,label=\"\"]" << zendl;
  text << "    " << name << " -> " << pseudo << " [fontsize=6,label=" << field->GetName() << "];"
       << zendl;
  // The pseudo-node becomes the edge source for the elements, but it is not entered on the path,
  // so it never counts as a cycle.
  self->PushName(pseudo);
  const auto* array = static_cast<const ZMFDescriptor*>(field);
  // The elements are read again each step, as every walk over an array
  // does.
  for (uint32_t i = 0; i < array->GetCount(container); ++i) {
    uint32_t count = 0;
    Follow(action, static_cast<ZContainer* const*>(array->ReadField(container, &count))[i]);
  }
  self->PopName();
}

}  // namespace

HRESULT ZuvDotPrintNode(ZActionBase* action, ZContainer* container) {
  ZDotPrintAction* self = DotActionOf(action);
  ZTextStream text(self->GetOutputStream());
  const ZString name = NodeNameOf(container);
  // The edge is written even for a plain node, which has no path entry and no children.
  WriteEdge(self, text, name);
  WriteNodeBox(text, container, name);
  return S_OK;
}

HRESULT ZuvDotPrintShape(ZActionBase* action, ZContainer* container) {
  ZDotPrintAction* self = DotActionOf(action);
  ZTextStream text(self->GetOutputStream());
  const ZString name = NodeNameOf(container);
  WriteEdge(self, text, name);
  // The edge is written before this check, so a reference back into the current path still appears
  // as an edge.
  if (!self->Enter(container, name)) return S_OK;
  WriteNodeBox(text, container, name);
  auto* shape = static_cast<ZShape*>(container);
  // The shader and geometry results are not checked; the shape handler always returns 0.
  action->Dispatch(shape->GetShader());
  action->Dispatch(shape->GetGeometry());
  self->Leave();
  return S_OK;
}

HRESULT ZuvDotPrintInteriorNode(ZActionBase* action, ZContainer* container) {
  ZDotPrintAction* self = DotActionOf(action);
  ZTextStream text(self->GetOutputStream());
  const ZString name = NodeNameOf(container);
  WriteEdge(self, text, name);
  if (!self->Enter(container, name)) return S_OK;
  text << name << ";" << zendl;
  text << "    " << name << " [label=\"";
  WriteNodeLabel(text, container);
  text << "\",URL=\"" << PathOf(container) << "\"];" << zendl;
  HRESULT hr = S_OK;
  auto* node = static_cast<ZInteriorNode*>(container);
  // The count is read each step, as in the default traversal.
  for (uint32_t i = 0; i < node->m_Children.GetCount(); ++i) {
    hr = action->Dispatch(node->m_Children[i]);
    // The first failing child stops the loop; Leave still runs, so the stacks stay balanced.
    if (FAILED(hr)) break;
  }
  self->Leave();
  return FAILED(hr) ? hr : S_OK;
}

HRESULT ZuvDotPrintGroup(ZActionBase* action, ZContainer* container) {
  // A group met again on its own path only gets its edge.
  const bool again = DotActionOf(action)->IsOnPath(container);
  ZuvDotPrintInteriorNode(action, container);
  auto* group = static_cast<ZGroup*>(container);
  if (again || !group->GetCore()) return S_OK;
  ZContainer* previous = action->GetCurrentParent();
  // The core handler reads the current parent to find its group. The previous parent is restored
  // so that an enclosing walk sees no change.
  action->SetCurrentParent(group);
  action->Dispatch(group->GetCore());
  action->SetCurrentParent(previous);
  return S_OK;
}

HRESULT ZuvDotPrintCore(ZActionBase* action, ZContainer* container) {
  ZTextStream text(DotActionOf(action)->GetOutputStream());
  const ZString core = NodeNameOf(container);
  // A core applied on its own has no group to stand beside.
  if (ZContainer* parent = action->GetCurrentParent()) {
    const ZString group = NodeNameOf(parent);
    // rank=same puts the group and its core in one column of the left-to-right layout. The
    // weighted edge keeps the core close beside the group.
    text << "    { rank=same; " << group << "; " << core << "; }" << zendl;
    text << "    " << group << " -> " << core << "[weight = 5];" << zendl;
  }
  text << "    " << core << " [shape=box, height=.25, width=.5, fontsize=8, label="
       << ClassNameOf(container) << "];" << zendl;
  return S_OK;
}

HRESULT ZuvDotPrintContainer(ZActionBase* action, ZContainer* container) {
  ZDotPrintAction* self = DotActionOf(action);
  ZTextStream text(self->GetOutputStream());
  const ZString name = NodeNameOf(container);
  WriteEdge(self, text, name);
  if (!self->Enter(container, name)) return S_OK;
  const StyleRow* row = FindStyle(container);
  // Containers without a row are drawn with the box style and the class name as label, and none of
  // their fields is followed.
  text << "    " << name << (row ? row->style : kBoxStyle) << "label=\"";
  WriteContainerLabel(text, container, row);
  text << "\",URL=\"" << PathOf(container) << "\"];" << zendl;
  if (row) {
    const ZContainerClass* record = container->GetContainerClass();
    for (const char* const* field = row->fields; *field; ++field) {
      // A listed field the class does not have is skipped, so one row can serve derived classes
      // that lack some fields.
      if (const ZFieldDescriptor* descriptor = record->FindField(*field))
        FollowField(action, text, container, descriptor, name);
    }
  }
  self->Leave();
  return S_OK;
}

ZUV_BEGIN_ACTION_METHODS(ZDotPrintAction, CLSID_ZDotPrintAction)
  ZUV_ACTION_METHOD(CLSID_ZInteriorNode, ZuvDotPrintInteriorNode, 1)
  ZUV_ACTION_METHOD(CLSID_ZNode, ZuvDotPrintNode, 1)
  ZUV_ACTION_METHOD(CLSID_ZSkin, ZuvDotPrintContainer, 1)
  ZUV_ACTION_METHOD(CLSID_ZGroup, ZuvDotPrintGroup, 1)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvDotPrintCore, 1)
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvDotPrintShape, 1)
  ZUV_ACTION_METHOD(CLSID_ZContainer, ZuvDotPrintContainer, 1)
ZUV_END_ACTION_METHODS(ZDotPrintAction)
