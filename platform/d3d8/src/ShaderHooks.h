// The plug-in point for vs.1.x functions: the installed translator and the
// message of the last failure.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace zwin_d3d8 {

// D3DERR_INVALIDCALL without a translator or when it fails; the message is
// kept for ZwinD3D8LastShaderError.
HRESULT TranslateFunction(const std::vector<DWORD>& function, std::string* program, std::string* error);
void SetShaderError(const std::string& message);

}  // namespace zwin_d3d8
