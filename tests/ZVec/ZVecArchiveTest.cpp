// The archive forms of rays, bounds, planes and frustums: their bytes in an
// object archive, bit-identical round trips (signed zeros and NaN payloads
// included), and the result of the last stream call.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "IZObjectStream.h"
#include "IZTypedObject.h"
#include "ZKernUnit.h"
#include "ZMemoryStream.h"
#include "ZVec.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"

namespace {

inline constexpr CLSID CLSID_ZVecHolder = ZuvGuid("6C526594-1121-4406-A07A-3F69720B3D1E");

// Carries one value of each type through an archive, in this order: ray,
// sphere, box, plane, frustum. Keeps what each Write and Read returned.
class ZVecHolder final : public ZuvObjectRootBase, public IZTypedObject {
  ZUV_DECLARE_CLASS(ZVecHolder)

  ZuvClass *GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream *stream) override {
    results = {ray.Write(stream), sphere.Write(stream), box.Write(stream), plane.Write(stream),
               frustum.Write(stream)};
    return S_OK;
  }
  HRESULT Read(IZObjectInputStream *stream) override {
    results = {ray.Read(stream), sphere.Read(stream), box.Read(stream), plane.Read(stream),
               frustum.Read(stream)};
    s_readResults = results;
    return S_OK;
  }

  ZRay ray{};
  ZBoundSphere sphere{};
  ZBoundBox box{};
  ZPlane plane{};
  ZFrustum frustum{};
  std::vector<HRESULT> results;
  // The results of the last Read of any holder (which a failed load
  // destroys).
  static inline std::vector<HRESULT> s_readResults;

 private:
  ZVecHolder() = default;
  ~ZVecHolder() = default;
};

}  // namespace

ZUV_IMPLEMENT_CLASS(ZVecHolder, ZVecHolder, CLSID_ZVecHolder, g_ZKernUnit, kComponentCategoryClass,
                    nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZVecHolder)
  ZUV_INTERFACE_ENTRY(IZTypedObject)
ZUV_END_INTERFACE_MAP()

namespace {

using Bytes = std::vector<uint8_t>;

float Bits(uint32_t bits) { return std::bit_cast<float>(bits); }

void PutFloat(Bytes &out, float value) {
  uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// Saves the holder into memory and returns the archive's bytes.
Bytes Save(ZVecHolder *holder) {
  ZuvPtr<IZMemoryMappedStream> memory(ZuvCreateMemoryStream(false));
  ZuvPtr<IZObjectOutputStream> writer(ZuvCreateBinaryObjectOutputStream());
  writer->SetStream(memory);
  writer->WriteObject(holder, 0);
  ZStreamStats stats{};
  memory->Stat(&stats);
  ZStreamBuffer buffer{};
  memory->GetBuffer(&buffer);
  return Bytes(buffer.data, buffer.data + stats.size);
}

ZuvPtr<ZVecHolder> Load(const Bytes &bytes, HRESULT *hr) {
  ZuvPtr<IZMemoryMappedStream> memory(ZuvCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  ZuvPtr<IZObjectInputStream> reader(ZuvCreateBinaryObjectInputStream());
  reader->SetStream(memory);
  IZTypedObject *root = nullptr;
  *hr = reader->ReadObject(&root, 0);
  ZuvPtr<ZVecHolder> holder;
  holder.Attach(static_cast<ZVecHolder *>(root));
  return holder;
}

ZuvPtr<ZVecHolder> Sample() {
  ZuvPtr<ZVecHolder> holder(ZuvClassAccess::New<ZVecHolder>());
  holder->ray = ZRay(ZVector3(1, 2, 3), ZVector3(0, -0.0f, -1), true);
  holder->sphere = ZBoundSphere(ZVector3(Bits(0x7FC00001), 5, 6), -1);
  holder->box = ZBoundBox(ZVector3(-1, -2, -3), ZVector3(Bits(0x00000001), 2, 3));  // a denormal
  holder->plane = ZPlane(ZVector3(0, 1, 0), -7.5f);
  holder->frustum = ZFrustum(-0.5f, 0.5f, -0.375f, 0.375f, 1, 1000, false);
  return holder;
}

TEST(ZVecArchive, ValuesAreTheirFloatsInOrderAndAByteForEachFlag) {
  ZuvPtr<ZVecHolder> holder = Sample();
  Bytes bytes = Save(holder);
  Bytes expected;
  for (float f : {1.0f, 2.0f, 3.0f, 0.0f, -0.0f, -1.0f}) PutFloat(expected, f);
  expected.push_back(1);
  for (float f : {Bits(0x7FC00001), 5.0f, 6.0f, -1.0f}) PutFloat(expected, f);
  for (float f : {-1.0f, -2.0f, -3.0f, Bits(0x00000001), 2.0f, 3.0f}) PutFloat(expected, f);
  for (float f : {0.0f, 1.0f, 0.0f, -7.5f}) PutFloat(expected, f);
  for (float f : {-0.5f, 0.5f, -0.375f, 0.375f, 1.0f, 1000.0f}) PutFloat(expected, f);
  expected.push_back(0);
  ASSERT_GE(bytes.size(), expected.size());
  EXPECT_EQ(Bytes(bytes.end() - static_cast<ptrdiff_t>(expected.size()), bytes.end()), expected);
  EXPECT_EQ(holder->results, std::vector<HRESULT>(5, S_OK));
}

TEST(ZVecArchive, ValuesReadBackBitForBit) {
  ZuvPtr<ZVecHolder> holder = Sample();
  for (bool flag : {false, true}) {
    holder->ray.infinite = flag;
    holder->frustum.orthographic = !flag;
    HRESULT hr = E_FAIL;
    ZuvPtr<ZVecHolder> loaded = Load(Save(holder), &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(std::memcmp(&loaded->ray, &holder->ray, sizeof(ZRay)), 0);
    EXPECT_EQ(std::memcmp(&loaded->sphere, &holder->sphere, sizeof(ZBoundSphere)), 0);
    EXPECT_EQ(std::memcmp(&loaded->box, &holder->box, sizeof(ZBoundBox)), 0);
    EXPECT_EQ(std::memcmp(&loaded->plane, &holder->plane, sizeof(ZPlane)), 0);
    EXPECT_EQ(std::memcmp(&loaded->frustum, &holder->frustum, sizeof(ZFrustum)), 0);
    EXPECT_EQ(loaded->results, std::vector<HRESULT>(5, S_OK));
  }
}

TEST(ZVecArchive, EachReturnsTheResultOfItsLastStreamCall) {
  // Cut inside the box: the ray and the sphere read, the box's last float
  // fails, and the failure stays for the plane and the frustum.
  ZuvPtr<ZVecHolder> holder = Sample();
  Bytes bytes = Save(holder);
  // The frustum (25 bytes), the plane (16) and the box's last two bytes go.
  ASSERT_GT(bytes.size(), 43u);
  bytes.erase(bytes.end() - 43, bytes.end());
  HRESULT hr = S_OK;
  ZuvPtr<ZVecHolder> loaded = Load(bytes, &hr);
  EXPECT_EQ(hr, kZuvEndOfData);
  EXPECT_EQ(loaded.Get(), nullptr);
  EXPECT_EQ(ZVecHolder::s_readResults,
            (std::vector<HRESULT>{S_OK, S_OK, kZuvEndOfData, kZuvEndOfData, kZuvEndOfData}));

  // A flag byte other than 0 or 1 reads as true.
  bytes = Save(holder);
  bytes.back() = 0x80;
  loaded = Load(bytes, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(loaded->frustum.orthographic);
}

}  // namespace
