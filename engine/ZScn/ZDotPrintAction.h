// ZDotPrintAction: writes a scene graph as a directed graph for the
// Graphviz dot tool: one statement per container, an edge from each
// container to those it references, cores drawn beside their groups, and
// for every node a URL path "/ClassName/0x<address>.html" (the path scheme
// of the engine's object pages):
//
//   strict digraph G {
//       rankdir=LR;
//       _000055d0c0a01230;
//   _000055d0c0a01230;
//       _000055d0c0a01230 [label="0x000055d0c0a01230",URL="/ZGroup/..."];
//       _000055d0c0a01230 -> _000055d0c0a01300;
//       ...
//   }
//
// A node's name is "_" and its address in 16 hexadecimal digits (whole
// 64-bit pointers, so that no two containers share a node). Containers
// other than nodes follow the fields a style table lists for their class
// (or nearest listed ancestor); an array field gets a small pseudo-node
// labelled with the field's name, from which its elements hang.
//
// A container reached along several paths is printed each time; the
// "strict" graph makes dot merge the repeated statements. A container
// reached again while it is still on the current path (a reference cycle)
// gets its edge but is not walked again, so cyclic graphs end. Names and
// class names in labels have their quotes and backslashes escaped, so any
// name gives a valid dot file. A core applied on its own, with no group
// to stand beside, gets only its box.
#pragma once

#include <cstdint>
#include <vector>

#include "ZOutputStreamAction.h"
#include "ZScnApi.h"
#include "ZString.h"

class ZTextStream;

inline constexpr CLSID CLSID_ZDotPrintAction = ZuvGuid("D97D3A7C-FB1A-44F6-BD0A-065E551FCDFA");
inline constexpr IID IID_IZDotPrintAction = ZuvGuid("5E20363A-BAA8-4E92-A019-976A6CEB44ED");

struct IZDotPrintAction : public IZAction {
  // The stream the graph goes to (AddRef new, Release old); 0. Without
  // one nothing is written.
  virtual HRESULT SetOutputStream(IZSequentialStream* stream) = 0;
  // The stream, without a reference.
  virtual IZSequentialStream* GetOutputStream() = 0;

 protected:
  ~IZDotPrintAction() = default;
};

class ZSCN_API ZDotPrintAction final : public ZOutputStreamAction<IZDotPrintAction> {
  ZUV_DECLARE_ACTION_CLASS(ZDotPrintAction)
  // Writes "strict digraph G {" and "    rankdir=LR;". 0.
  HRESULT PreApply(ZContainer* container) override;
  // Writes "}". 0.
  HRESULT PostApply(ZContainer* container) override;

  // The edge prefix: four spaces, then "<top> -> " when the name stack is
  // not empty.
  void WriteEdgePrefix(ZTextStream& text) const;
  // Enters a container: pushes its name and the container itself. False
  // (nothing pushed) when the container is already on the current path.
  bool Enter(const ZContainer* container, const ZString& name);
  void Leave();
  void PushName(const ZString& name) { m_names.push_back(name); }
  void PopName() { m_names.pop_back(); }
  bool IsOnPath(const ZContainer* container) const;

 private:
  ZDotPrintAction() = default;
  ~ZDotPrintAction() override = default;

  uint32_t m_started = 0;
  // The names of the containers (and pseudo-nodes) on the current path.
  std::vector<ZString> m_names;
  // The containers entered on the current path.
  std::vector<const ZContainer*> m_path;
};

// The handlers of "ZDotPrintAction_Methods".
// A box node: its edge and its box. 0.
ZSCN_API HRESULT ZuvDotPrintNode(ZActionBase* action, ZContainer* container);
// An interior node: its edge and its node, then each child; the first
// negative result of a child.
ZSCN_API HRESULT ZuvDotPrintInteriorNode(ZActionBase* action, ZContainer* container);
// As an interior node, then the core beside the group. 0.
ZSCN_API HRESULT ZuvDotPrintGroup(ZActionBase* action, ZContainer* container);
// The core ranked with its group (the current parent). 0.
ZSCN_API HRESULT ZuvDotPrintCore(ZActionBase* action, ZContainer* container);
// As a node, then its shader and geometry. 0.
ZSCN_API HRESULT ZuvDotPrintShape(ZActionBase* action, ZContainer* container);
// Any other container: its edge and node styled by the style table, then
// the fields the table lists. 0.
ZSCN_API HRESULT ZuvDotPrintContainer(ZActionBase* action, ZContainer* container);
