// ZVerifyAction: walks a scene graph and writes a report of structural
// faults to an output stream: one container referenced twice by the
// children of an interior node or the attributes of a shader, two
// attributes of the same or related classes in one shader, shapes without
// geometry or shader and skin shapes without bones. It never changes the
// graph and never stops the walk on a fault.
//
// Only nodes, cores and shaders are entered: every other class (geometry,
// attributes, images) ends the walk there. A group takes the plain group
// traversal, so the same child twice in a group is not reported.
//
// Addresses in the report are whole 64-bit pointers (16 hexadecimal
// digits), so that two containers never print alike. The first counter
// counts the ERROR messages of the last Apply and the second the Warning
// messages; both count with no output stream set, when the report itself
// is discarded. Each message is cut at 1023 characters.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "ZOutputStreamAction.h"
#include "ZScnApi.h"

inline constexpr CLSID CLSID_ZVerifyAction = ZuvGuid("FBC6040C-BDF4-4670-B3EB-01940F727A29");
inline constexpr IID IID_IZVerifyAction = ZuvGuid("3E3B102F-DB19-41B7-8BF9-AC1F1BA32838");

struct IZVerifyAction : public IZAction {
  // The stream the report goes to (AddRef new, Release old); 0. Null
  // discards the report.
  virtual HRESULT SetOutputStream(IZSequentialStream* stream) = 0;
  // The stream, without a reference.
  virtual IZSequentialStream* GetOutputStream() = 0;
  // ERROR and Warning messages of the last Apply.
  virtual uint32_t GetFirstCount() = 0;
  virtual uint32_t GetSecondCount() = 0;

 protected:
  ~IZVerifyAction() = default;
};

class ZSCN_API ZVerifyAction final : public ZOutputStreamAction<IZVerifyAction> {
  ZUV_DECLARE_ACTION_CLASS(ZVerifyAction)
  // Sets both counters to 0. 0.
  HRESULT PreApply(ZContainer* container) override;
  uint32_t GetFirstCount() override { return m_errorCount; }
  uint32_t GetSecondCount() override { return m_warningCount; }

  // Writes one message of the report (printf-style, cut at 1023
  // characters). Error and Warning count it.
  void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Detail(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  ZVerifyAction() = default;
  ~ZVerifyAction() override = default;
  void Report(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

  uint32_t m_errorCount = 0;
  uint32_t m_warningCount = 0;
};

// The handlers of "ZVerifyAction_Methods".
// Visits nothing: classes without a row of their own end the walk.
ZSCN_API HRESULT ZuvVerifyContainer(ZActionBase* action, ZContainer* container);
// Duplicate references among Children, then the interior-node traversal.
ZSCN_API HRESULT ZuvVerifyInteriorNode(ZActionBase* action, ZContainer* container);
// The group traversal only.
ZSCN_API HRESULT ZuvVerifyGroup(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvVerifyCore(ZActionBase* action, ZContainer* container);
// A leaf node: nothing to check.
ZSCN_API HRESULT ZuvVerifyNode(ZActionBase* action, ZContainer* container);
// Duplicate references and attribute types among Attributes; the shader's
// contents are not entered.
ZSCN_API HRESULT ZuvVerifySimpleShader(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvVerifyCustomShader(ZActionBase* action, ZContainer* container);
// Missing geometry, then missing shader, then the shape traversal.
ZSCN_API HRESULT ZuvVerifyShape(ZActionBase* action, ZContainer* container);
// Missing bones, then as a shape.
ZSCN_API HRESULT ZuvVerifySkinShape(ZActionBase* action, ZContainer* container);
