/*
 * Checks two D3DX helpers against hand-worked values: the left-handed orthographic matrix, both
 * entry by entry and by pushing points through the local row-vector multiply, and the byte
 * buffer's zero fill, interface query and reference count.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "win/d3dx8.h"

namespace {

// Row vector times matrix, as Direct3D transforms points.
void Transform(const D3DMATRIX& m, const float in[4], float out[4]) {
  // Each output component c is the dot product of the input with column c, so row 3 acts as the
  // translation, picked up through w = 1.
  for (int c = 0; c < 4; ++c) {
    out[c] = 0;
    for (int r = 0; r < 4; ++r) out[c] += in[r] * m.m[r][c];
  }
}

TEST(D3DXMatrix, OrthoLHMapsTheBoxOntoClipSpace) {
  D3DXMATRIX m;
  // Every byte is set first so an entry the function fails to write cannot pass as zero.
  std::memset(&m, 0x7F, sizeof m);
  EXPECT_EQ(D3DXMatrixOrthoLH(&m, 640, 480, 0.5f, 10.5f), &m);
  // With width 640, height 480, near 0.5 and far 10.5, the z scale is 1 / (10.5 - 0.5) = 0.1 and
  // the z offset is -0.5 / 10 = -0.05.
  const float expected[16] = {2.0f / 640, 0, 0, 0, 0, 2.0f / 480, 0, 0, 0, 0, 0.1f, 0, 0, 0, -0.05f, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i / 4][i % 4], expected[i]) << i;

  struct Case {
    float in[4];
    float out[4];
  };
  const Case corners[] = {
      {{-320, -240, 0.5f, 1}, {-1, -1, 0, 1}},
      {{320, 240, 10.5f, 1}, {1, 1, 1, 1}},
      {{0, 120, 5.5f, 1}, {0, 0.5f, 0.5f, 1}},
  };
  // Traced for (0, 120, 5.5): y = 120 * 2/480 = 0.5 and z = 5.5 * 0.1 - 0.05 = 0.5.
  for (const Case& c : corners) {
    float out[4];
    Transform(m, c.in, out);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], c.out[i], 1e-6f);
  }
  EXPECT_EQ(D3DXMatrixOrthoLH(nullptr, 1, 1, 0, 1), nullptr);
}

TEST(D3DXBufferTest, HoldsZeroedBytesAndCountsReferences) {
  ID3DXBuffer* buffer = nullptr;
  ASSERT_EQ(D3DXCreateBuffer(12, &buffer), D3D_OK);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetBufferSize(), 12u);
  const BYTE* bytes = static_cast<const BYTE*>(buffer->GetBufferPointer());
  for (int i = 0; i < 12; ++i) EXPECT_EQ(bytes[i], 0);

  void* same = nullptr;
  ASSERT_EQ(buffer->QueryInterface(IID_ID3DXBuffer, &same), S_OK);
  EXPECT_EQ(same, buffer);
  EXPECT_EQ(buffer->QueryInterface(IID_IDirect3D8, &same), E_NOINTERFACE);
  EXPECT_EQ(same, nullptr);
  // The successful query took a second reference, so the first release leaves one.
  EXPECT_EQ(buffer->Release(), 1u);
  EXPECT_EQ(buffer->Release(), 0u);

  ID3DXBuffer* empty = nullptr;
  ASSERT_EQ(D3DXCreateBuffer(0, &empty), D3D_OK);
  EXPECT_EQ(empty->GetBufferSize(), 0u);
  // A zero-byte buffer still hands out a non-null pointer.
  EXPECT_NE(empty->GetBufferPointer(), nullptr);
  empty->Release();
  EXPECT_EQ(D3DXCreateBuffer(4, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
