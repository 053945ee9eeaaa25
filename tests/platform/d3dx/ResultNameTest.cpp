/*
 * Checks that D3DXGetErrorStringA turns each result code the layers return into its macro name and
 * any other code into a formatted hex text. It also checks that a short buffer receives a cut,
 * terminated copy and that a null or zero-length buffer is refused without writes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "win/d3dx8.h"

namespace {

std::string NameOf(HRESULT hr) {
  // 128 bytes holds the longest name the tests expect with room to spare; the string is built up
  // to the terminator the call writes.
  char buffer[128];
  EXPECT_EQ(D3DXGetErrorStringA(hr, buffer, sizeof buffer), D3D_OK);
  return buffer;
}

TEST(D3DXResultName, NamesEveryResultTheLayersReturn) {
  struct Case {
    HRESULT hr;
    const char* name;
  };
  const Case cases[] = {
      {D3D_OK, "D3D_OK"},
      {S_FALSE, "S_FALSE"},
      {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
      {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
      {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
      {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
      {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
      {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
      {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
      {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS"},
      {D3DERR_CONFLICTINGTEXTUREPALETTE, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
      {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
      {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
      {D3DERR_MOREDATA, "D3DERR_MOREDATA"},
      {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE"},
      {D3DERR_DRIVERINVALIDCALL, "D3DERR_DRIVERINVALIDCALL"},
      {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_FAIL, "E_FAIL"},
      {E_INVALIDARG, "E_INVALIDARG"},
      {E_NOTIMPL, "E_NOTIMPL"},
      {E_NOINTERFACE, "E_NOINTERFACE"},
      {E_POINTER, "E_POINTER"},
      {static_cast<HRESULT>(0x8876ABCDu), "Unknown error 0x8876ABCD"},
  };
  for (const Case& c : cases) EXPECT_EQ(NameOf(c.hr), c.name) << std::hex << c.hr;
  // The documented values behind the names.
  EXPECT_EQ(static_cast<uint32_t>(D3DERR_DEVICELOST), 0x88760868u);
  EXPECT_EQ(static_cast<uint32_t>(D3DERR_INVALIDCALL), 0x8876086Cu);
  EXPECT_EQ(static_cast<uint32_t>(D3DXERR_INVALIDDATA), 0x88760B59u);
}

TEST(D3DXResultName, ShortBuffersAreCutAndTerminated) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // A size of 5 leaves room for four characters and the terminator, so "D3DE" ends with '\0' in
  // buffer[4].
  EXPECT_EQ(D3DXGetErrorStringA(D3DERR_DEVICENOTRESET, buffer, 5), D3D_OK);
  EXPECT_STREQ(buffer, "D3DE");
  // Bytes past the given size stay as they were.
  EXPECT_EQ(buffer[5], 'x');
  EXPECT_EQ(D3DXGetErrorStringA(D3D_OK, nullptr, 128), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXGetErrorStringA(D3D_OK, buffer, 0), D3DERR_INVALIDCALL);
  // The refused zero-size call leaves the 'D' from the earlier call, so it wrote nothing.
  EXPECT_EQ(buffer[0], 'D');
}

}  // namespace
