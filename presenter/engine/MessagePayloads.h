// The structured parameters a few message definitions build: the block of
// four texts of the *_FROM_VAR rectangle messages and the drop-target record
// of ADD_DROPOBJ. Receivers read them through RPValue::AsPayload.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "RPValue.h"

// Four texts (variable names of a rectangle's left, top, right, bottom).
// Each entry written as a creation-parameter reference has its own cell
// number and takes that cell's text when a group action sends it.
class CFourTexts : public CRPPayload {
 public:
  std::array<std::optional<std::string>, 4> texts;
  std::array<int32_t, 4> references{-1, -1, -1, -1};  // cell number, or -1 for a literal

  std::shared_ptr<const CRPPayload> ResolveReferences(const CParamBlock* parameters) const override;
};

// A drop receiver: the object that may be dropped (id, -1 when not given),
// the name of its group as written, and the actions run when a drop is
// accepted or refused.
class CDropTargetRecord : public CRPPayload {
 public:
  int16_t objectId = -1;
  std::string groupName;
  int16_t acceptedAction = 0;
  int16_t refusedAction = 0;
};
