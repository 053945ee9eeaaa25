#include "ShaderHooks.h"

#include <atomic>
#include <mutex>

#include "win/zwin_d3d8.h"

namespace zwin_d3d8 {

namespace {
std::atomic<ZwinD3D8ShaderTranslator> g_translator{nullptr};
std::mutex g_errorMutex;
std::string g_error;
}  // namespace

void SetShaderError(const std::string& message) {
  std::lock_guard<std::mutex> lock(g_errorMutex);
  g_error = message;
}

HRESULT TranslateFunction(const std::vector<DWORD>& function, std::string* program, std::string* error) {
  const ZwinD3D8ShaderTranslator translator = g_translator.load();
  if (!translator) {
    SetShaderError("no vertex-shader translator is installed");
    return D3DERR_INVALIDCALL;
  }
  const HRESULT hr = translator(function.data(), function.size(), program, error);
  if (FAILED(hr)) {
    SetShaderError(error->empty() ? "the translator refused the function" : *error);
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

}  // namespace zwin_d3d8

void ZwinD3D8SetShaderTranslator(ZwinD3D8ShaderTranslator translator) { zwin_d3d8::g_translator = translator; }

std::string ZwinD3D8LastShaderError() {
  std::lock_guard<std::mutex> lock(zwin_d3d8::g_errorMutex);
  return zwin_d3d8::g_error;
}

// With f = program.env[96] = (1/width, the y shift, 2, 0) of the viewport:
// x + w/width (half a pixel), y moved half a pixel down less the device's
// small bias for top edges, z 2z - w, w.
std::string ZwinD3D8ArbPositionFixup(const char* temp) {
  const std::string t = temp;
  return "MAD result.position.xy, " + t + ".w, program.env[96], " + t + ";\n" +
         "MAD result.position.z, " + t + ".z, program.env[96].z, -" + t + ".w;\n" +
         "MOV result.position.w, " + t + ".w;\n";
}
