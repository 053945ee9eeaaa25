// The vs.1.0 / vs.1.1 assembler behind D3DXAssembleShader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace zwin_d3dx {

struct AssembledShader {
  std::vector<DWORD> code;       // version token ... end token
  std::vector<DWORD> constants;  // D3DVSD_CONST(n, 1) and four floats per `def`
  std::vector<std::string> errors;  // "(<line>): <message>"
};

// Assembles `text` (lines counted from 1). False when `errors` is not empty;
// `code` and `constants` are then incomplete. `skipValidation` leaves out the
// one-constant and one-input register limits of vs.1.1 instructions.
bool AssembleVertexShader(std::string_view text, bool skipValidation, AssembledShader* out);

}  // namespace zwin_d3dx
