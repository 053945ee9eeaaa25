// Helpers of the action tests: graphs of labelled containers, and a tracing
// action that records every container the default traversal reaches.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ZAction.h"
#include "ZNode.h"
#include "ZScnTestSupport.h"

// Containers made for one test, each with a label, held until the graph
// goes.
class TGraph {
 public:
  template <class T>
  T* Add(const std::string& label) {
    Held<T> held = Make<T>();
    T* object = held.Get();
    m_held.emplace_back(object);
    m_labels[object] = label;
    return object;
  }
  // The label of a container ("?" for one the graph did not make).
  std::string Label(const ZContainer* container) const;

 private:
  std::vector<Held<ZContainer>> m_held;
  std::map<const ZContainer*, std::string> m_labels;
};

// Appends children to an interior node (each takes a reference).
void AppendChildren(ZInteriorNode* parent, std::initializer_list<ZNode*> children);

// A group whose ZMatrix core translates its children by `by` (its core is
// labelled label + ".m").
ZGroup* TranslatedGroup(TGraph& g, const std::string& label, ZVector3 by,
                        std::initializer_list<ZNode*> children);

inline constexpr CLSID CLSID_TTraceAction = ZuvGuid("B2300000-0000-4000-8000-000000000001");

// An action whose table records every container before running the default
// handler of the class the entry belongs to. A container reached through
// the entry of another class than its own (a transform handed to the
// ZMatrix handler, a skin to the ZInteriorNode handler) is recorded as
// "label>ZMatrix". A container with a set result answers it without being
// entered.
class TTraceAction final : public ZAction {
  ZUV_DECLARE_ACTION_CLASS(TTraceAction)

  const TGraph* graph = nullptr;
  std::vector<std::string> trace;
  std::map<const ZContainer*, HRESULT> results;

  // A new action, held.
  static Held<TTraceAction> Create(const TGraph* graph);

 private:
  TTraceAction() = default;
  ~TTraceAction() override = default;
};

// Creates an action by class record and returns its object, held.
template <class T>
Held<T> MakeAction() {
  IUnknown* unknown = T::c_class._CreateInstance();
  if (!unknown) return Held<T>();
  // The object lies the map's first offset before its IUnknown.
  return Held<T>(reinterpret_cast<T*>(reinterpret_cast<char*>(unknown) -
                                      ZuvUnknownOffset(T::_GetEntries())));
}

// The method table entry of an action class for a container class.
ZActionMethod MethodOf(ZActionClass& action, ZContainerClass& container);
