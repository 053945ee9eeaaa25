// ZGraphFilter: an action that runs a list of other actions over the same
// graph, one after the other, so that a chain of tool passes (optimise,
// convert, verify, ...) is configured once and applied as one. It binds no
// handlers of its own.
//
// Apply runs, for each action in list order, its PreApply, its Apply and
// its PostApply on the container; the first negative result of any of them
// is returned at once and the remaining actions are not run. An ordinary
// action's Apply runs its own PreApply and PostApply again, so it sees each
// of them twice. The filter's own PreApply and PostApply are not called.
#pragma once

#include <cstdint>

#include "IZActionSettings.h"
#include "ZAction.h"
#include "ZScnApi.h"
#include "ZuvPtr.h"
#include "ZuvRefArray.h"

inline constexpr CLSID CLSID_ZGraphFilter = ZuvGuid("8B86F646-74C1-4B4C-8697-09FA2F683930");
inline constexpr IID IID_IZGraphFilter = ZuvGuid("305245FF-C15F-4685-AA39-F4BB295BFBAD");

struct IZGraphFilter : public IZAction {
  // AddRef new, Release old; 0. The context is not used by Apply.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  virtual IUnknown* GetContext() = 0;
  // Appends the action with a reference; 0 (E_POINTER for null).
  virtual HRESULT AddAction(IZAction* action) = 0;
  // Inserts the action at index with a reference; 0. E_INVALIDARG for an
  // index past the end of the list, E_POINTER for null.
  virtual HRESULT InsertAction(uint32_t index, IZAction* action) = 0;
  // Releases and removes the action at index; 0 (E_INVALIDARG past the end).
  virtual HRESULT RemoveAction(uint32_t index) = 0;
  // The action, no reference added (null past the end).
  virtual IZAction* GetAction(uint32_t index) = 0;
  virtual uint32_t GetActionCount() = 0;
  // The index of the first action whose class record's name equals the
  // name (case-sensitive), or -1.
  virtual int32_t FindActionByName(const char* name) = 0;
  // The index of the first action whose class id equals the id, or -1.
  virtual int32_t FindActionByClassId(const GUID* id) = 0;
  // The enable byte (1 in a new filter); stored and reported only.
  virtual HRESULT SetEnabled(uint8_t enabled) = 0;
  virtual uint8_t GetEnabled() = 0;

 protected:
  ~IZGraphFilter() = default;
};

class ZSCN_API ZGraphFilter : public ZAction, public IZGraphFilter, public IZActionSettings {
  ZUV_DECLARE_ACTION_CLASS(ZGraphFilter)

  // IZAction (the filter's own Apply, PreApply and PostApply; the rest are
  // those of ZAction).
  HRESULT Write(IZObjectOutputStream* stream) override { return ZAction::Write(stream); }
  HRESULT Read(IZObjectInputStream* stream) override { return ZAction::Read(stream); }
  HRESULT Apply(ZContainer* container) override;
  HRESULT PreApply(ZContainer* container) override;
  HRESULT PostApply(ZContainer* container) override;
  HRESULT SetOption(uint32_t bit, bool on) override { return ZAction::SetOption(bit, on); }
  bool TestOption(uint32_t bit) override { return ZAction::TestOption(bit); }

  // IZGraphFilter and IZActionSettings.
  HRESULT SetContext(IUnknown* context) override;
  IUnknown* GetContext() override { return m_context; }
  HRESULT AddAction(IZAction* action) override;
  HRESULT InsertAction(uint32_t index, IZAction* action) override;
  HRESULT RemoveAction(uint32_t index) override;
  IZAction* GetAction(uint32_t index) override;
  uint32_t GetActionCount() override { return static_cast<uint32_t>(m_actions.GetCount()); }
  int32_t FindActionByName(const char* name) override;
  int32_t FindActionByClassId(const GUID* id) override;
  HRESULT SetEnabled(uint8_t enabled) override;
  uint8_t GetEnabled() override { return m_enabled; }
  // The filter has no flags: E_NOTIMPL and 0.
  HRESULT SetFlags(uint32_t flags) override;
  uint32_t GetFlags() override { return 0; }

 protected:
  ZGraphFilter() = default;
  ~ZGraphFilter() override = default;

 private:
  ZuvPtr<IUnknown> m_context;
  ZuvRefArrayT<IZAction> m_actions;
  uint8_t m_enabled = 1;
};
