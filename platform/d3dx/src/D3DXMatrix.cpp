// Matrix helpers of D3DX.
#include "win/d3dx8.h"

// Maps depth zn..zf to 0..1: zn=1, zf=3 gives _33=0.5 and _43=-0.5, so z=1 maps to 0 and z=3 to 1.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  if (!out) return nullptr;
  *out = D3DXMATRIX{};
  out->_11 = 2.0f / w;
  out->_22 = 2.0f / h;
  out->_33 = 1.0f / (zf - zn);
  out->_43 = zn / (zn - zf);
  out->_44 = 1.0f;
  return out;
}
