// D3DXAssembleShader: the assembler's results handed out as buffers.
#include <cstring>
#include <string>

#include "D3DXBuffer.h"
#include "VertexShaderAssembler.h"

namespace {

// A null out-pointer means the caller does not want that result, so the call succeeds with no
// buffer; otherwise the items' bytes go into a new buffer.
template <class T>
HRESULT Hand(const std::vector<T>& items, ID3DXBuffer** buffer) {
  if (!buffer) return D3D_OK;
  return zwin_d3dx::MakeBuffer(items.data(), items.size() * sizeof(T), buffer);
}

}  // namespace

HRESULT D3DXAssembleShader(const void* text, UINT length, DWORD flags, ID3DXBuffer** constants,
                           ID3DXBuffer** code, ID3DXBuffer** errors) {
  // Outputs are cleared first, so every early return leaves them null.
  for (ID3DXBuffer** out : {constants, code, errors})
    if (out) *out = nullptr;
  if (!text && length) return D3DERR_INVALIDCALL;
  // The text ends at its length or at its first zero.
  const char* chars = static_cast<const char*>(text);
  // Example: a length of 10 with a zero at index 6 gives a size of 6.
  const void* zero = length ? std::memchr(chars, 0, length) : nullptr;
  const size_t size = zero ? static_cast<size_t>(static_cast<const char*>(zero) - chars) : length;

  zwin_d3dx::AssembledShader shader;
  if (!zwin_d3dx::AssembleVertexShader(std::string_view(chars ? chars : "", size),
                                       (flags & D3DXASM_SKIPVALIDATION) != 0, &shader)) {
    if (errors) {
      std::string report;
      for (const std::string& line : shader.errors) report += line + "\n";
      // The report is handed out with its terminating zero.
      if (FAILED(Hand(std::vector<char>(report.c_str(), report.c_str() + report.size() + 1), errors)))
        return E_OUTOFMEMORY;
    }
    return D3DXERR_INVALIDDATA;
  }
  HRESULT hr = Hand(shader.constants, constants);
  if (SUCCEEDED(hr)) hr = Hand(shader.code, code);
  // If either buffer fails, any buffer already made is released, so the caller gets both or
  // neither.
  if (FAILED(hr)) {
    for (ID3DXBuffer** out : {constants, code}) {
      if (out && *out) {
        (*out)->Release();
        *out = nullptr;
      }
    }
  }
  return hr;
}
