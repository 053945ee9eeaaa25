/*
 * Holds the draw state that handlers and procedural methods share during a render walk. That state
 * is a current view matrix with an optional saved copy, a font, a context, a state manager and a
 * list of default attributes. There are two sources of integer parameters: linked lists owned by
 * the action, and key and value arrays borrowed per shape. Two borrowed stream lists are searched
 * for vertex components. Matrix handlers change the view for the children walked under them, bones
 * and matrix entries read or replace it, and system streams run their procedural components
 * against the stream's own bytes.
 */
#include "ZDrawAction.h"

#include "ZAttribute.h"
#include "ZDataStream.h"
#include "ZDefaultTraversal.h"
#include "ZMatrix.h"
#include "ZMatrixEntry.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZSkin.h"
#include "ZStateManager.h"
#include "ZTextureStage.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZDrawAction, ZAction, CLSID_ZDrawAction, g_ZScnUnit, nullptr)
// Both IZAction faces of the object are the IZDrawAction one.
ZUV_BEGIN_INTERFACE_MAP(ZDrawAction)
  ZUV_INTERFACE_ENTRY(IZDrawAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZDrawAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZDrawAction)
ZUV_END_INTERFACE_MAP()

namespace {

ZDrawAction* DrawActionOf(ZActionBase* base) { return static_cast<ZDrawAction*>(base); }

// The first node of a parameter list with the key, or null.
template <class Node>
Node* FindNode(Node* head, uint32_t key) {
  // The keys are stored signed and compared as unsigned, so any 32-bit key round-trips. For
  // example, 0xFFFFFFFF is stored as -1 and still matches.
  for (Node* node = head; node; node = node->next)
    if (static_cast<uint32_t>(node->key) == key) return node;
  return nullptr;
}

// The index of the code in a stream's component list, or -1.
int32_t FindComponentIndex(const ZDataStream* stream, uint32_t componentCode) {
  const ZMField<uint32_t>& codes = stream->m_ComponentFourCC;
  for (uint32_t i = 0; i < codes.GetCount(); ++i)
    if (codes[i] == componentCode) return static_cast<int32_t>(i);
  return -1;
}

// Writes a found component's data, offset and stride. A component whose
// offset the stream does not list reads as offset 0.
void ReportComponent(ZDataStream* stream, int32_t index, void** data, uint8_t* offset,
                     uint32_t* stride) {
  const ZMField<uint8_t>& offsets = stream->m_ComponentOffset;
  // A stream with no bytes reports null data rather than a pointer into an empty array.
  if (data) *data = stream->m_Data.GetCount() ? const_cast<uint8_t*>(stream->m_Data.GetData()) : nullptr;
  if (offset) *offset = static_cast<uint32_t>(index) < offsets.GetCount() ? offsets[index] : 0;
  if (stride) *stride = stream->GetStride();
}

}  // namespace

ZDrawAction::ZDrawAction() = default;

ZDrawAction::~ZDrawAction() {
  // Both parameter lists are owned by the action and freed node by node. The font, context and
  // state manager references are released after them.
  for (ParameterNode* list : {m_pRenderParameters, m_pParameters}) {
    while (list) {
      ParameterNode* next = list->next;
      delete list;
      list = next;
    }
  }
  m_pRenderParameters = nullptr;
  m_pParameters = nullptr;
  m_defaultAttributes.ReleaseData();
  if (m_pFont) m_pFont->Release();
  if (m_pContext) m_pContext->Release();
  if (m_pStateManager) m_pStateManager->Release();
}

HRESULT ZDrawAction::Apply(ZContainer*) { return E_NOTIMPL; }
HRESULT ZDrawAction::PreApply(ZContainer*) { return E_NOTIMPL; }
HRESULT ZDrawAction::PostApply(ZContainer*) { return E_NOTIMPL; }

HRESULT ZDrawAction::SetContext(IUnknown* context) {
  // Setting the current context again changes no counts. A new one is referenced before the old
  // one is released.
  if (context != m_pContext) {
    if (context) context->AddRef();
    IUnknown* old = m_pContext;
    m_pContext = context;
    if (old) old->Release();
  }
  // Clearing the context with null still clears it, but reports E_INVALIDARG.
  return m_pContext ? S_OK : E_INVALIDARG;
}

IUnknown* ZDrawAction::GetContext() { return m_pContext; }

HRESULT ZDrawAction::Unsupported(void*) { return E_NOTIMPL; }

ZMatrix4* ZDrawAction::GetViewMatrix() { return &m_viewMatrix; }

HRESULT ZDrawAction::SetViewMatrix(const ZMatrix4* matrix) {
  // Any later SaveViewMatrix takes the new view; even a null matrix clears the saved copy.
  m_viewSaved = false;
  if (matrix) m_viewMatrix = *matrix;
  return S_OK;
}

HRESULT ZDrawAction::SetFont(ZTexFont* font) {
  // There is no equality check here: the AddRef comes first, so passing the current font again
  // cannot drop it to zero references.
  if (font) font->AddRef();
  ZTexFont* old = m_pFont;
  m_pFont = font;
  if (old) old->Release();
  return S_OK;
}

ZTexFont* ZDrawAction::GetFont() { return m_pFont; }

HRESULT ZDrawAction::DrawGraph(IUnknown*) { return S_OK; }

HRESULT ZDrawAction::AddDefaultAttribute(ZAttribute* attribute) {
  if (!attribute) return E_POINTER;
  // Two attributes count as the same default when the state manager gives their classes one
  // attribute id. A later one of that id replaces the earlier one in its slot; otherwise it is
  // appended.
  uint8_t id = ZStateManagerSingleton::GetAttributeId(attribute->GetClassIndex());
  bool replaced = false;
  for (auto& element : m_defaultAttributes) {
    if (element && ZStateManagerSingleton::GetAttributeId(element->GetClassIndex()) == id) {
      element = attribute;
      replaced = true;
      break;
    }
  }
  if (!replaced) m_defaultAttributes.Add(attribute);
  if (m_pStateManager) {
    uint32_t count = 0;
    ZAttribute* const* defaults = GetDefaultAttributes(&count);
    // The whole list is handed over after every change, so the state manager always holds the
    // current set.
    m_pStateManager->SetDefaults(defaults, count);
  }
  return S_OK;
}

HRESULT ZDrawAction::RemoveDefaultAttribute(ZContainerClass* attributeClass) {
  // Removal matches the exact class index, not the attribute id that AddDefaultAttribute uses, and
  // only the first match is removed.
  if (!attributeClass || !attributeClass->HasClassIndex()) return E_FAIL;
  for (int32_t i = 0; i < m_defaultAttributes.GetCount(); ++i) {
    ZAttribute* element = m_defaultAttributes[i].Get();
    if (element && element->GetClassIndex() == attributeClass->GetClassIndex()) {
      auto* position = m_defaultAttributes.GetData() + i;
      m_defaultAttributes.Erase(position, position + 1);
      return S_OK;
    }
  }
  return E_FAIL;
}

ZAttribute* const* ZDrawAction::GetDefaultAttributes(uint32_t* count) {
  if (count) *count = static_cast<uint32_t>(m_defaultAttributes.GetCount());
  // An element is exactly one pointer.
  return reinterpret_cast<ZAttribute* const*>(m_defaultAttributes.GetData());
}

ZAttribute* const* ZDrawAction::GetAllDefaultAttributes(uint32_t* count) {
  uint32_t n = 0;
  // Without a state manager the result is null with a count of 0.
  ZAttribute* const* defaults = m_pStateManager ? m_pStateManager->GetAllDefaultAttributes(n) : nullptr;
  if (count) *count = n;
  return defaults;
}

HRESULT ZDrawAction::FindStreamComponent(uint32_t streamCode, uint32_t componentCode, void** data,
                                         uint8_t* offset, uint32_t* stride) {
  ZDataStream* stream = nullptr;
  // List A is searched before list B, and only the first stream with the code is used. If that
  // stream lacks the component, the result is E_FAIL even when a later stream with the same code
  // has it.
  for (uint32_t i = 0; !stream && i < m_streamCountA; ++i)
    if (m_pStreamsA[i] && m_pStreamsA[i]->GetFourCC() == streamCode) stream = m_pStreamsA[i];
  for (uint32_t i = 0; !stream && i < m_streamCountB; ++i)
    if (m_pStreamsB[i] && m_pStreamsB[i]->GetFourCC() == streamCode) stream = m_pStreamsB[i];
  if (!stream) return E_FAIL;
  int32_t index = FindComponentIndex(stream, componentCode);
  if (index < 0) return E_FAIL;
  ReportComponent(stream, index, data, offset, stride);
  return S_OK;
}

HRESULT ZDrawAction::FindComponent(uint32_t componentCode, void** data, uint8_t* offset,
                                   uint32_t* stride, uint32_t* streamCode) {
  // Only list A is searched here; the first stream holding the component wins and reports its
  // four-CC.
  for (uint32_t i = 0; i < m_streamCountA; ++i) {
    ZDataStream* stream = m_pStreamsA[i];
    if (!stream) continue;
    int32_t index = FindComponentIndex(stream, componentCode);
    if (index < 0) continue;
    ReportComponent(stream, index, data, offset, stride);
    if (streamCode) *streamCode = stream->GetFourCC();
    return S_OK;
  }
  return E_FAIL;
}

HRESULT ZDrawAction::SetUserValue(int32_t value) {
  m_userValue = value;
  return S_OK;
}

int32_t ZDrawAction::GetUserValue() { return m_userValue; }

namespace {

// Updates the first node with the key, else puts a new node at the head.
template <class Node>
void SetInList(Node*& head, uint32_t key, int32_t value) {
  if (auto* node = FindNode(head, key)) {
    node->value = value;
    return;
  }
  // A new key goes at the head, so the newest node is the first one met by a search.
  head = new Node{static_cast<int32_t>(key), value, head};
}

}  // namespace

HRESULT ZDrawAction::SetParameter(uint32_t key, int32_t value) {
  SetInList(m_pParameters, key, value);
  return S_OK;
}

int32_t ZDrawAction::GetParameter(uint32_t key) {
  ParameterNode* node = FindNode(m_pParameters, key);
  return node ? node->value : 0;
}

HRESULT ZDrawAction::SetRenderParameter(uint32_t key, int32_t value) {
  SetInList(m_pRenderParameters, key, value);
  return S_OK;
}

int32_t ZDrawAction::GetRenderParameter(uint32_t key) {
  // The action's own list is searched before the current shape's arrays; a key found in neither
  // reads as 0.
  if (ParameterNode* node = FindNode(m_pRenderParameters, key)) return node->value;
  for (uint32_t i = 0; i < m_parameterCount; ++i)
    if (m_pParameterKeys[i] == key) return m_pParameterValues[i];
  return 0;
}

void* ZDrawAction::GetExtensionBlock() { return &m_extension; }

HRESULT ZDrawAction::ApplyViewMatrix() { return S_OK; }

HRESULT ZDrawAction::PrepareTextureMap(ZTextureMap*) { return E_NOTIMPL; }

HRESULT ZDrawAction::SaveViewMatrix() {
  if (!m_viewSaved) {
    // Only the first save after a view change is kept, so repeated saves keep the earliest view.
    m_savedView = m_viewMatrix;
    m_viewSaved = true;
  }
  return S_OK;
}

const ZMatrix4* ZDrawAction::GetSavedViewMatrix() {
  // With nothing saved, the current view is returned instead.
  return m_viewSaved ? &m_savedView : &m_viewMatrix;
}

HRESULT ZDrawAction::SetViewMatrix43(const ZMatrix43* matrix) {
  // Unlike SetViewMatrix, this leaves the saved copy in place.
  if (matrix) m_viewMatrix = *matrix;
  return S_OK;
}

HRESULT ZDrawAction::DirtyAttributes() {
  return m_pStateManager ? m_pStateManager->DirtyAllAttributes() : E_NOTIMPL;
}

HRESULT ZDrawAction::UpdateRenderParameter(uint32_t key, int32_t value) {
  // The shape's arrays are searched first here, the reverse of GetRenderParameter. The value is
  // written through the caller's values array.
  for (uint32_t i = 0; i < m_parameterCount; ++i) {
    if (m_pParameterKeys[i] == key) {
      m_pParameterValues[i] = value;
      return S_OK;
    }
  }
  if (ParameterNode* node = FindNode(m_pRenderParameters, key)) {
    node->value = value;
    return S_OK;
  }
  // An unknown key is not added; only existing entries are updated.
  return E_FAIL;
}

void ZDrawAction::SetShapeParameters(uint32_t count, const uint32_t* keys, int32_t* values) {
  // A zero count or a null array clears all three fields. The arrays are borrowed, not copied, so
  // the caller must keep them alive while they are set.
  bool valid = count != 0 && keys && values;
  m_parameterCount = valid ? count : 0;
  m_pParameterKeys = valid ? keys : nullptr;
  m_pParameterValues = valid ? values : nullptr;
}

void ZDrawAction::SetStreamLists(ZDataStream* const* listA, uint32_t countA,
                                 ZDataStream* const* listB, uint32_t countB) {
  m_pStreamsA = listA;
  // A null list always gives a count of 0, whatever count was passed.
  m_streamCountA = listA ? countA : 0;
  m_pStreamsB = listB;
  m_streamCountB = listB ? countB : 0;
}

void ZDrawAction::SetStateManager(ZStateManager* manager) {
  if (manager) manager->AddRef();
  ZStateManager* old = m_pStateManager;
  m_pStateManager = manager;
  if (old) old->Release();
}

// --- Handlers ----------------------------------------------------------------

HRESULT ZuvDrawMatrix(ZActionBase* base, ZContainer* container) {
  ZDrawAction* action = DrawActionOf(base);
  // The view is remembered by value so it can be restored after the children are walked.
  const ZMatrix4 remembered = *action->GetViewMatrix();
  ZMatrix4 combined;
  combined.Multiply(static_cast<ZMatrix*>(container)->GetMatrix(), remembered);
  action->SetViewMatrix(&combined);
  // Each child of the current parent is walked under the combined view until one fails. The old
  // view is restored afterwards whatever the result.
  HRESULT hr = S_OK;
  if (auto* parent = static_cast<ZInteriorNode*>(base->GetCurrentParent())) {
    for (uint32_t i = 0; i < parent->m_Children.GetCount(); ++i) {
      hr = base->Dispatch(parent->m_Children[i]);
      if (FAILED(hr)) break;
    }
  }
  action->SetViewMatrix(&remembered);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT ZuvDrawBone(ZActionBase* base, ZContainer* container) {
  // A bone takes the current view as its transform.
  static_cast<ZBone*>(container)->SetTransform(*DrawActionOf(base)->GetViewMatrix());
  return S_OK;
}

HRESULT ZuvDrawMatrixEntry(ZActionBase* base, ZContainer* container) {
  // A matrix entry replaces the view outright instead of combining with it. It also clears any
  // saved view.
  DrawActionOf(base)->SetViewMatrix(&static_cast<ZMatrixEntry*>(container)->GetMatrix());
  return S_OK;
}

HRESULT ZuvDrawShape(ZActionBase* base, ZContainer* container) {
  auto* shape = static_cast<ZShape*>(container);
  HRESULT hr = S_OK;
  if (ZShader* shader = shape->GetShader()) hr = base->Dispatch(shader);
  // When a shape has both, the result is the geometry's; the shader's result is overwritten.
  if (ZGeometry* geometry = shape->GetGeometry()) hr = base->Dispatch(geometry);
  return hr;
}

HRESULT ZuvDrawDetailSwitch(ZActionBase* base, ZContainer* container) {
  return ZuvDoDetailSwitch(base, static_cast<ZDetailSwitch*>(container),
                           &DrawActionOf(base)->GetViewMatrix()->m[0][0]);
}

HRESULT ZuvDrawTexFont(ZActionBase* base, ZContainer* container) {
  DrawActionOf(base)->SetFont(static_cast<ZTexFont*>(container));
  // The font becomes current before the container is drawn as a simple shader.
  return base->DispatchAs(ZSimpleShader::c_class, container);
}

HRESULT ZuvDrawSystemStream(ZActionBase* base, ZContainer* container) {
  auto* stream = static_cast<ZDataStream*>(container);
  IZDrawAction* action = DrawActionOf(base);
  for (uint32_t i = 0; i < stream->m_ComponentProc.GetCount(); ++i) {
    IZProceduralMethod* method = stream->m_ComponentProc[i];
    if (!method) continue;
    // The component's data type from the declarator the stream was matched
    // to; without one, or with a code that names no type, the component
    // cannot be described and its method is not run.
    ZDataStreamDeclarator* declarator = stream->GetResolvedDeclarator();
    if (!declarator || i >= declarator->m_Format.GetCount()) continue;
    uint32_t code = ZuvStreamFormatDataType(declarator->m_Format[i]);
    // A code at or beyond kStreamDataTypeCount has no entry in the type map and is skipped.
    if (code >= kStreamDataTypeCount) continue;
    uint32_t type = g_DrawActionTypeMap[code];
    uint32_t offset = i < stream->m_ComponentProcOffset.GetCount() ? stream->m_ComponentProcOffset[i] : 0;
    uint32_t stride = stream->GetStride();
    uint32_t vertices = stream->GetVertexCount();
    // The method writes every vertex's component: the data must hold them.
    uint64_t needed =
        vertices ? uint64_t{vertices - 1} * stride + offset + ZuvStreamDataTypeBytes(type) : 0;
    if (needed > stream->m_Data.GetCount()) {
      LogWarningStream() << "System stream of " << vertices << " vertices of " << stride
                         << " bytes has " << stream->m_Data.GetCount()
                         << " bytes of data: procedural component " << i << " skipped\n";
      continue;
    }
    ZProceduralComponent record;
    record.data = stream->m_Data.EditInPlace();
    record.offset = static_cast<uint8_t>(offset);
    record.stride = stride;
    record.vertexCount = vertices;
    record.type = static_cast<StreamDataType>(type);
    // A result of 1 clears the component's method, so it is not evaluated again on later draws.
    if (method->Evaluate(action, &record) == 1) stream->m_ComponentProc.Set(i, nullptr);
  }
  return S_OK;
}

// Each class is mapped to its handler for this action.
ZUV_BEGIN_ACTION_METHODS(ZDrawAction, CLSID_ZDrawAction)
  ZUV_ACTION_METHOD(CLSID_ZMatrix, ZuvDrawMatrix, 1)
  ZUV_ACTION_METHOD(CLSID_ZBone, ZuvDrawBone, 1)
  ZUV_ACTION_METHOD(CLSID_ZMatrixEntry, ZuvDrawMatrixEntry, 1)
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvDrawShape, 1)
  ZUV_ACTION_METHOD(CLSID_ZSystemStream, ZuvDrawSystemStream, 1)
  ZUV_ACTION_METHOD(CLSID_ZDetail, ZuvActionDetail, 1)
  ZUV_ACTION_METHOD(CLSID_ZDetailSwitch, ZuvDrawDetailSwitch, 1)
ZUV_END_ACTION_METHODS(ZDrawAction)
