// ZPrintAction: writes an indented text dump of a container and of every
// container it reaches through its container fields, to an output stream
// set beforehand:
//
//   ZGroup @ 0x000055d0c0a01230 {
//     Bounds = ...
//     Children (count = 1) [
//       ZShape @ 0x000055d0c0a01300 {
//       ...
//       }
//     ]
//     Core = 0x0000000000000000
//   }
//
// Each container is a block headed by its class name and address; inside
// it every field of its class chain, root class first, by name and value.
// Arrays show their count; arrays of containers show each element's block,
// other arrays at most the array limit of elements and then " ... ". A
// container field shows its target's block below its value.
//
// The dump recurses by calling the print routine directly (the method
// table's one row binds every container class), so a container reached
// twice is dumped twice. A container met again while it is still being
// dumped further up gets the single line "<cycle> ClassName @ 0x..." and is
// not entered: a graph with a reference cycle (an external reference whose
// target leads back to it) ends.
//
// Addresses print at full width (16 digits). The indent is a string of any
// length up to what a ZString holds, where it stops growing, and class
// chains of any depth print.
#pragma once

#include <cstdint>
#include <vector>

#include "ZOutputStreamAction.h"
#include "ZScnApi.h"
#include "ZString.h"

class ZMFDescriptor;
class ZTextStream;

inline constexpr CLSID CLSID_ZPrintAction = ZuvGuid("DA7A8F3E-A223-4135-A1C9-02828913DFBE");
inline constexpr IID IID_IZPrintAction = ZuvGuid("344FC490-F19B-4F88-8BC1-081FC5E13DEE");

struct IZPrintAction : public IZAction {
  // The stream the dump goes to (AddRef new, Release old); 0. Without one
  // nothing is written.
  virtual HRESULT SetOutputStream(IZSequentialStream* stream) = 0;
  // The stream, without a reference.
  virtual IZSequentialStream* GetOutputStream() = 0;
  // Spaces per nesting level (2 at construction); 0.
  virtual HRESULT SetIndentStep(uint32_t step) = 0;
  virtual uint32_t GetIndentStep() = 0;
  // Elements printed of an array that does not hold containers (5 at
  // construction); 0.
  virtual HRESULT SetArrayLimit(uint32_t limit) = 0;
  virtual uint32_t GetArrayLimit() = 0;
  // Stored for the caller; the dump does not read it. 0.
  virtual HRESULT SetPrintOption(uint32_t option) = 0;
  virtual uint32_t GetPrintOption() = 0;

 protected:
  ~IZPrintAction() = default;
};

class ZSCN_API ZPrintAction final : public ZOutputStreamAction<IZPrintAction> {
  ZUV_DECLARE_ACTION_CLASS(ZPrintAction)
  // Empties the indent. 0.
  HRESULT PreApply(ZContainer* container) override;
  HRESULT SetIndentStep(uint32_t step) override;
  uint32_t GetIndentStep() override { return m_indentStep; }
  HRESULT SetArrayLimit(uint32_t limit) override;
  uint32_t GetArrayLimit() override { return m_arrayLimit; }
  HRESULT SetPrintOption(uint32_t option) override;
  uint32_t GetPrintOption() override { return m_printOption; }

  // One nesting level deeper (indent-step more spaces) or back.
  void Indent();
  void Undent();
  const ZString& GetIndent() const { return m_indent; }

  // Writes the block of the container and of everything it reaches
  // (nothing for null).
  void PrintContainer(ZTextStream& text, ZContainer* container);

 private:
  ZPrintAction() = default;
  ~ZPrintAction() override = default;
  void PrintArray(ZTextStream& text, ZContainer* container, const ZMFDescriptor* field);
  void SetIndentLength(uint64_t length);

  uint32_t m_indentStep = 2;
  uint32_t m_arrayLimit = 5;
  uint32_t m_printOption = 0;
  uint64_t m_indentLength = 0;
  ZString m_indent;
  // The containers whose blocks are open, outermost first.
  std::vector<const ZContainer*> m_path;
};

// The one row of "ZPrintAction_Methods": dumps the container. 0.
ZSCN_API HRESULT ZuvPrintContainer(ZActionBase* action, ZContainer* container);
