// The render-state manager keeps a renderer from applying a render state
// that is already in force. Render states are attributes (ZAttribute.h)
// and texture stages (ZTextureStage.h).
//
// ZStateManagerSingleton (library-wide) gives every attribute class a small
// state id when the class initialises, keeps one default instance per id
// and one default texture stage. ZStateManager (one per draw action)
// records, per state id, the default attribute and the attribute currently
// applied, and the same per texture stage. An attribute or stage is
// applied by calling the method that the draw action's class binds to its
// container class.
//
// The draw action uses it like this:
//
//   m_pStates = ZStateManager::Create();  m_pStates->AddRef();
//   m_pStates->Init(this, this);                    // after binding
//   m_pStates->SetDefaults(defaults, n);            // its own defaults
//   m_pStates->SetStates(shader->m_Attributes.GetData(), count, nullptr, 0);
//   m_pStates->ApplyTextureStage(i, stage);         // per stage
//   m_pStates->ApplyDefaultTextureStage(i);         // unused stages
//   m_pStates->DirtyAllAttributes();                // device state lost
//
// Attribute flags (the container's first flag byte): the dirty flag (2),
// which every attribute setter sets and the manager clears when it applies
// the attribute, and the ignore flag (4): the manager never applies such an
// attribute, and its id stays open for the next list or for the default.
//
// State ids are 8 bits: 1 for the first attribute class to initialise, and
// so on; 0 means "no state". The system defines 14 attribute classes; the
// manager tracks every id in one call without a limit of its own below 256.
#pragma once

#include <cstdint>
#include <vector>

#include "ZScnApi.h"
#include "ZuvClass.h"
#include "ZuvGuid.h"
#include "ZuvObject.h"
#include "win/types.h"

class ZActionBase;
class ZActionClass;
class ZAttribute;
class ZContainerClass;
class ZContainer;
class ZTextureStage;
struct IZAction;

inline constexpr CLSID CLSID_ZStateManager = ZuvGuid("94EE9F3E-30B5-4D3D-9B5F-4FAC866965AD");

// The most texture stages ApplyTextureStage grows a manager to on its own.
inline constexpr uint32_t kZStateManagerMaxStages = 256;

class ZSCN_API ZStateManagerSingleton final : public IZuvClassObserver {
 public:
  // The state id of the container class at that index (0 for a class that
  // has none, and for an index the table does not cover).
  static uint8_t GetAttributeId(uint32_t containerClassIndex);
  // The highest id given plus 1 (0 until an attribute class initialised).
  static uint32_t GetIdCount();
  // The singleton, made by the unit's "StateManager" module; null before
  // the engine starts and after it stops.
  static ZStateManagerSingleton* GetInstance();
  // Releases every default attribute and the default texture stage and
  // empties the default table. The id table and the id count stay. The
  // game calls it at shutdown, after its renderer is gone; no state
  // manager may be used after it. 0.
  static HRESULT Cleanup();

  // The default texture stage (no reference added), null until
  // ZTextureStage has initialised.
  ZTextureStage* GetDefaultTextureStage() const { return m_pDefaultTextureStage; }
  // The default attribute of a state id (no reference added), or null.
  ZAttribute* GetDefaultAttribute(uint32_t id) const {
    return id < m_defaultAttributes.size() ? m_defaultAttributes[id] : nullptr;
  }
  uint32_t GetDefaultAttributeCount() const {
    return static_cast<uint32_t>(m_defaultAttributes.size());
  }

  // IUnknown: the object is not reference counted (AddRef and Release
  // return 1).
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // IZuvClassObserver: a class has initialised (gives attribute classes
  // their id and default, and makes the default texture stage), or has
  // been removed (an attribute class loses its id).
  HRESULT OnClassInitialized(ZuvClass* record) override;
  HRESULT OnClassChanged(ZuvClass* record) override;

  // The module's init and cleanup.
  static HRESULT ModuleInit();
  static HRESULT ModuleCleanup();

 private:
  ZStateManagerSingleton() = default;
  ~ZStateManagerSingleton() = default;
  void GiveAttributeId(ZContainerClass* record);
  void MakeDefaultTextureStage(ZuvClass* record);

  std::vector<ZAttribute*> m_defaultAttributes;  // by state id; each holds a reference
  ZTextureStage* m_pDefaultTextureStage = nullptr;  // holds a reference
};

class ZSCN_API ZStateManager final : public ZuvObjectRootBase, public IUnknown {
  ZUV_DECLARE_CLASS(ZStateManager)

 public:
  virtual ZuvClass* GetClass() { return &c_class; }

  // A new manager (reference count 0: the caller takes the first one),
  // linked at the head of the manager list.
  static ZStateManager* Create();
  // The newest live manager, and the one made before this one.
  static ZStateManager* GetFirstManager();
  ZStateManager* GetNextManager() const { return m_pNext; }

  // Binds the manager to a draw action (no reference taken): the action
  // class is asked from the interface. Sizes the attribute vectors to the
  // id count with the library's defaults and nothing current, and the
  // stage vectors to one stage.
  void Init(ZActionBase* actionBase, IZAction* action);
  // The library's defaults, then each given attribute as the default of its
  // id (a later one of the same id wins). 0.
  HRESULT SetDefaults(ZAttribute* const* attributes, uint32_t count);
  // The default attributes by state id; their number (the id count) goes
  // to count.
  ZAttribute* const* GetAllDefaultAttributes(uint32_t& count);
  // Forgets what is applied for the class's state id. 0.
  HRESULT InvalidateState(ZuvClass* attributeClass);
  // Forgets every applied attribute (texture stages stay): the next
  // SetStates applies every state. 0.
  HRESULT DirtyAllAttributes();
  // Applies the overrides, then the attributes whose id no override and no
  // earlier attribute of the list holds, then the default of every id left
  // over; each only when it is not current or is dirty. Attributes with
  // the ignore flag are skipped. The methods' results are ignored; 0.
  HRESULT SetStates(ZAttribute* const* attributes, uint32_t count, ZAttribute* const* overrides,
                    uint32_t overrideCount);
  // Sizes both stage vectors to n (new entries: nothing current) and makes
  // every default stage the library's default texture stage.
  void SetStageCount(uint32_t n);
  uint32_t GetStageCount() const { return static_cast<uint32_t>(m_currentStages.size()); }
  // Forgets the stage applied at that index. 0.
  HRESULT InvalidateTextureStage(uint32_t stage);
  // 0 when the stage is the current one at that index; otherwise records
  // it and returns the result of the method bound to its class (called
  // with the action and the stage; the index only selects the cache
  // entry). An index at or past the stage count grows the stage vectors
  // (up to kZStateManagerMaxStages; beyond: E_INVALIDARG, nothing called).
  HRESULT ApplyTextureStage(uint32_t stage, ZTextureStage* textureStage);
  HRESULT ApplyDefaultTextureStage(uint32_t stage);
  // Applies, in ascending id order, every default that differs from the
  // current attribute (Reset) or every default (ForceReset); ids without a
  // default are skipped. Stops at the first negative result and returns it.
  HRESULT Reset();
  HRESULT ForceReset();

  // What the manager believes is applied (null: nothing known).
  ZAttribute* GetCurrentAttribute(uint32_t id) const {
    return id < m_currentAttributes.size() ? m_currentAttributes[id] : nullptr;
  }
  ZTextureStage* GetCurrentTextureStage(uint32_t stage) const {
    return stage < m_currentStages.size() ? m_currentStages[stage] : nullptr;
  }

 private:
  friend class ZStateManagerSingleton;

  ZStateManager();
  ~ZStateManager();

  // A new state id with its default (from the singleton).
  void OnNewAttributeId(uint32_t id, ZAttribute* defaultAttribute);
  // Applies one attribute through the action class's table.
  void Apply(ZActionClass* actionClass, ZAttribute* attribute);
  // Applies the attribute unless it is current and clean.
  void ApplyIfChanged(ZActionClass* actionClass, ZAttribute* attribute, uint32_t id);
  ZActionClass* GetActionClass() const;
  HRESULT ResetDefaults(bool force);

  IZAction* m_pAction = nullptr;
  ZActionBase* m_pActionBase = nullptr;
  ZActionClass* m_pActionClass = nullptr;
  ZStateManager* m_pNext = nullptr;
  std::vector<ZAttribute*> m_defaultAttributes;
  std::vector<ZTextureStage*> m_defaultStages;
  std::vector<ZAttribute*> m_currentAttributes;
  std::vector<ZTextureStage*> m_currentStages;
};
