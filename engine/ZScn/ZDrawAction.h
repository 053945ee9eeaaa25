// ZDrawAction: the abstract draw traversal. A renderer derives its draw
// action from it, implements Apply, PreApply and PostApply and binds its own
// per-class drawing handlers; this base fixes the interface IZDrawAction (39
// operations in slot order), holds what every draw handler shares and binds
// the handlers that do not depend on the graphics interface.
//
// What a frame hands a draw action is the cull-sort action's draw list
// (ZCullSortAction::GetDrawList): a ZDisplayList whose children are, in draw
// order, a ZMatrixEntry followed by the shapes drawn with its matrix, then
// the next entry, and so on. Applied to it, the draw action visits the
// children in order; every entry makes its Matrix (the world-view matrix of
// the shapes after it) the view matrix through SetViewMatrix, and every
// shape is drawn under the last entry before it. The list holds plain
// pointers that stay valid only until the cull-sort action's next Reset.
//
// What a derived draw action supplies:
//   - Apply, PreApply, PostApply (the base answers E_NOTIMPL);
//   - the state manager (ZStateManager::Create, then Init with the action),
//     stored in m_pStateManager, which the base releases;
//   - the current shape's parameters (SetShapeParameters), the streams of
//     the stream set being drawn (SetStreamLists), and the block
//     GetExtensionBlock returns (the skinning record);
//   - ApplyViewMatrix, PrepareTextureMap, DrawGraph and DirtyAttributes, and
//     its own rows in a "<Class>_Methods" record for geometry, shaders,
//     attributes, textures, text, sprites and lights.
#pragma once

#include <cstdint>

#include "ZAction.h"
#include "ZDefaultTraversal.h"
#include "ZScnActionOperations.h"
#include "ZDataStreamDeclarator.h"
#include "ZMatrix4.h"
#include "ZScnContainer.h"
#include "ZuvRefArray.h"

class ZAttribute;
class ZBone;
class ZDataStream;
class ZDetailSwitch;
class ZStateManager;
class ZTexFont;
class ZTextureMap;

inline constexpr CLSID CLSID_ZDrawAction = ZuvGuid("B58EC014-7B7E-43B3-9EA8-8F84F703F5F4");
inline constexpr IID IID_IZDrawAction = ZuvGuid("45C3C918-91B4-4588-8BFE-3C4993774A21");

// What a procedural method fills at draw time: VertexCount vertices of
// Stride bytes from data, the component at byte offset of each.
struct ZProceduralComponent {
  void* data;
  uint8_t offset;
  uint32_t stride;
  uint32_t vertexCount;
  StreamDataType type;
};

// The derived draw action's block (GetExtensionBlock): the skinning record
// of the skin shape being drawn, which procedural methods read.
struct ZDrawActionExtension {
  ZContainer* weightSet;  // the current weight set, null when none
  ZBone* const* bones;    // the bone palette of the skin shape, null when none
  uint32_t boneCount;
};

// Keys of the parameter table and lists are four-character codes.
struct IZDrawAction : public IZAction {
  // Keeps a reference to the renderer's drawing context: 0 when one is
  // held, E_INVALIDARG for null (the old one is released all the same).
  virtual HRESULT SetContext(IUnknown* context) = 0;
  // The context, no reference added.
  virtual IUnknown* GetContext() = 0;
  // E_NOTIMPL, here and in the renderer.
  virtual HRESULT Unsupported(void* argument) = 0;
  virtual ZMatrix4* GetViewMatrix() = 0;
  // Copies the matrix and forgets the saved view. 0.
  virtual HRESULT SetViewMatrix(const ZMatrix4* matrix) = 0;
  virtual HRESULT SetFont(ZTexFont* font) = 0;
  virtual ZTexFont* GetFont() = 0;
  // Draws something at once, outside a traversal: the game hands its
  // scene (IZScene), whose lights a renderer places under their world
  // matrices. Any object can be given; the base does nothing. 0.
  virtual HRESULT DrawGraph(IUnknown* graph) = 0;
  // Replaces the default of the attribute's state id or appends it, then
  // hands every default to the state manager. 0.
  virtual HRESULT AddDefaultAttribute(ZAttribute* attribute) = 0;
  // Removes the default of that attribute class; E_FAIL when there is none.
  virtual HRESULT RemoveDefaultAttribute(ZContainerClass* attributeClass) = 0;
  virtual ZAttribute* const* GetDefaultAttributes(uint32_t* count) = 0;
  // The state manager's defaults by state id (none without a manager).
  virtual ZAttribute* const* GetAllDefaultAttributes(uint32_t* count) = 0;
  // The first stream of list A, then of list B, with the FourCC, and in it
  // the component with that code: its data, byte offset and the stride.
  // E_FAIL when nothing matches.
  virtual HRESULT FindStreamComponent(uint32_t streamCode, uint32_t componentCode, void** data,
                                      uint8_t* offset, uint32_t* stride) = 0;
  // The first stream of list A with the component, and its FourCC.
  virtual HRESULT FindComponent(uint32_t componentCode, void** data, uint8_t* offset,
                                uint32_t* stride, uint32_t* streamCode) = 0;
  // A value the engine does not interpret.
  virtual HRESULT SetUserValue(int32_t value) = 0;
  virtual int32_t GetUserValue() = 0;
  // Parameter list 2: insert or update; 0 for an absent key.
  virtual HRESULT SetParameter(uint32_t key, int32_t value) = 0;
  virtual int32_t GetParameter(uint32_t key) = 0;
  // Parameter list 1; the lookup falls back on the shape's parameter table.
  virtual HRESULT SetRenderParameter(uint32_t key, int32_t value) = 0;
  virtual int32_t GetRenderParameter(uint32_t key) = 0;
  virtual void* GetExtensionBlock() = 0;
  // Loads the view matrix into the device (the base does nothing). 0.
  virtual HRESULT ApplyViewMatrix() = 0;
  // Makes the device texture of a texture map (the base: E_NOTIMPL).
  virtual HRESULT PrepareTextureMap(ZTextureMap* map) = 0;
  // Saves the view matrix unless one is saved since the last
  // SetViewMatrix. 0.
  virtual HRESULT SaveViewMatrix() = 0;
  // The saved view when there is one, else the view matrix.
  virtual const ZMatrix4* GetSavedViewMatrix() = 0;
  // Sets the view matrix from a 4x3 matrix; keeps the saved view. 0.
  virtual HRESULT SetViewMatrix43(const ZMatrix43* matrix) = 0;
  // Makes the state manager forget the applied attributes.
  virtual HRESULT DirtyAttributes() = 0;
  // Changes the value of a key the shape's table or list 1 holds; never
  // inserts. E_FAIL when neither has the key.
  virtual HRESULT UpdateRenderParameter(uint32_t key, int32_t value) = 0;

 protected:
  ~IZDrawAction() = default;
};

class ZSCN_API ZDrawAction : public ZAction, public IZDrawAction {
  ZUV_DECLARE_ACTION_CLASS(ZDrawAction)

  // The operations of every action, here for both of the object's
  // IZAction faces. The traversal is the derived action's: E_NOTIMPL.
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  HRESULT Apply(ZContainer* container) override;
  HRESULT PreApply(ZContainer* container) override;
  HRESULT PostApply(ZContainer* container) override;

  HRESULT SetContext(IUnknown* context) override;
  IUnknown* GetContext() override;
  HRESULT Unsupported(void* argument) override;
  ZMatrix4* GetViewMatrix() override;
  HRESULT SetViewMatrix(const ZMatrix4* matrix) override;
  HRESULT SetFont(ZTexFont* font) override;
  ZTexFont* GetFont() override;
  HRESULT DrawGraph(IUnknown* graph) override;
  HRESULT AddDefaultAttribute(ZAttribute* attribute) override;
  HRESULT RemoveDefaultAttribute(ZContainerClass* attributeClass) override;
  ZAttribute* const* GetDefaultAttributes(uint32_t* count) override;
  ZAttribute* const* GetAllDefaultAttributes(uint32_t* count) override;
  HRESULT FindStreamComponent(uint32_t streamCode, uint32_t componentCode, void** data,
                              uint8_t* offset, uint32_t* stride) override;
  HRESULT FindComponent(uint32_t componentCode, void** data, uint8_t* offset, uint32_t* stride,
                        uint32_t* streamCode) override;
  HRESULT SetUserValue(int32_t value) override;
  int32_t GetUserValue() override;
  HRESULT SetParameter(uint32_t key, int32_t value) override;
  int32_t GetParameter(uint32_t key) override;
  HRESULT SetRenderParameter(uint32_t key, int32_t value) override;
  int32_t GetRenderParameter(uint32_t key) override;
  void* GetExtensionBlock() override;
  HRESULT ApplyViewMatrix() override;
  HRESULT PrepareTextureMap(ZTextureMap* map) override;
  HRESULT SaveViewMatrix() override;
  const ZMatrix4* GetSavedViewMatrix() override;
  HRESULT SetViewMatrix43(const ZMatrix43* matrix) override;
  // Forwards to the held state manager; E_NOTIMPL without one.
  HRESULT DirtyAttributes() override;
  HRESULT UpdateRenderParameter(uint32_t key, int32_t value) override;

  // The derived action's state the base reads. The shape's parameter table
  // (count keys and values, not owned; UpdateRenderParameter writes the
  // values) and the two stream lists (not owned).
  void SetShapeParameters(uint32_t count, const uint32_t* keys, int32_t* values);
  void SetStreamLists(ZDataStream* const* listA, uint32_t countA, ZDataStream* const* listB,
                      uint32_t countB);
  ZStateManager* GetStateManager() const { return m_pStateManager; }
  // Takes a reference to the manager (the derived action's, bound to it).
  void SetStateManager(ZStateManager* manager);

 protected:
  ZDrawAction();
  ~ZDrawAction() override;

  struct ParameterNode {
    int32_t key;
    int32_t value;
    ParameterNode* next;
  };

  ZStateManager* m_pStateManager = nullptr;
  IUnknown* m_pContext = nullptr;
  ZMatrix4 m_viewMatrix = ZMatrix4::Identity;
  ZTexFont* m_pFont = nullptr;
  bool m_viewSaved = false;
  ZMatrix4 m_savedView = ZMatrix4::Identity;
  uint32_t m_parameterCount = 0;
  const uint32_t* m_pParameterKeys = nullptr;
  int32_t* m_pParameterValues = nullptr;
  ZDataStream* const* m_pStreamsA = nullptr;
  uint32_t m_streamCountA = 0;
  ZDataStream* const* m_pStreamsB = nullptr;
  uint32_t m_streamCountB = 0;
  int32_t m_userValue = 0;
  ParameterNode* m_pRenderParameters = nullptr;  // list 1
  ParameterNode* m_pParameters = nullptr;        // list 2
  ZDrawActionExtension m_extension = {};
  ZuvRefArrayT<ZAttribute> m_defaultAttributes;
};

// The handlers of "ZDrawAction_Methods".
// A ZMatrix core: its children under Matrix times the view matrix; the
// view matrix is restored also when a child fails.
ZSCN_API HRESULT ZuvDrawMatrix(ZActionBase* action, ZContainer* container);
// Copies the view matrix into the bone's Transform; visits nothing.
ZSCN_API HRESULT ZuvDrawBone(ZActionBase* action, ZContainer* container);
// Makes the entry's Matrix the view matrix.
ZSCN_API HRESULT ZuvDrawMatrixEntry(ZActionBase* action, ZContainer* container);
// Shader, then geometry: the geometry's result, else the shader's, else 0.
ZSCN_API HRESULT ZuvDrawShape(ZActionBase* action, ZContainer* container);
// Detail by the view matrix.
ZSCN_API HRESULT ZuvDrawDetailSwitch(ZActionBase* action, ZContainer* container);
// Makes the font current, then draws it as a ZSimpleShader (bound by
// derived draw actions).
ZSCN_API HRESULT ZuvDrawTexFont(ZActionBase* action, ZContainer* container);
// Runs the stream's procedural methods; one that answers 1 is detached.
ZSCN_API HRESULT ZuvDrawSystemStream(ZActionBase* action, ZContainer* container);
