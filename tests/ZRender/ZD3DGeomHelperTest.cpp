// The Direct3D geometry helper over the recording double: its faces, where
// a component is served from (system streams first), nested stream locks,
// indices with and without an index buffer, geometry it cannot serve,
// buffers made again before they are locked, and data written through it
// that survives every device object going.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "ZD3DApiResourceManager.h"
#include "ZD3DDeviceObjects.h"
#include "ZD3DGeomHelper.h"
#include "ZRenderDrawSupport.h"

namespace rendertest {
namespace {

using ::testing::ElementsAre;

constexpr uint32_t kPositions = Code("POS0");
constexpr uint32_t kShared = Code("SHRD");
constexpr uint32_t kVertices = Code("VTX0");

// Exact float comparison; the drawn positions are the very floats that were written.
bool Equal(const D3DVECTOR& a, const ZVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// SetUp hands the helper the device and builds the triangle. It then forgets the calls made so
// far, so the tests do not see the buffers being created.
class GeomHelperTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    helper = CreateHeld<ZD3DGeomHelper, IZGeomHelper>(CLSID_ZD3DGeomHelper, IID_IZGeomHelper);
    ASSERT_TRUE(helper);
    ASSERT_EQ(helper->SetDevice(Device()), S_OK);
    shape = Triangle();
    recorder.ClearCalls();
  }
  void TearDown() override {
    helper.Release();
    DrawTest::TearDown();
  }

  // A triangle of an indexed custom set: the vertex stream VTX0 (positions
  // POS0 and a component SHRD, 16 bytes a vertex) with its vertex buffer,
  // the system stream SYS0 that holds SHRD too, and three indices with
  // their index buffer; drawn by an attribute pass whose vertex shader
  // reads VTX0's positions.
  ZShape* Triangle() {
    // Each 16-byte vertex holds a position as three floats at offset 0 and a 4-byte SHRD value at
    // offset 12. The vertices are (0,0,−1), (1,0,−1) and (0,1,−1), each followed by 7, 8 or 9.
    stream = g.Stream(kVertices, 16, {0, 0, -1, 7, 1, 0, -1, 8, 0, 1, -1, 9});
    Fill(stream->m_ComponentFourCC, {kPositions, kShared});
    Fill(stream->m_ComponentOffset, {uint8_t{0}, uint8_t{12}});
    // Stride 4 times 3 vertices matches the twelve bytes in m_Data.
    system = g.Add<ZSystemStream>();
    system->SetFourCC(Code("SYS0"));
    system->SetStride(4);
    system->SetVertexCount(3);
    Fill(system->m_Data, {uint8_t{1}, uint8_t{2}, uint8_t{3}, uint8_t{4}, uint8_t{5}, uint8_t{6},
                          uint8_t{7}, uint8_t{8}, uint8_t{9}, uint8_t{10}, uint8_t{11}, uint8_t{12}});
    Fill(system->m_ComponentFourCC, {kShared});
    Fill(system->m_ComponentOffset, {uint8_t{0}});
    indices = g.Add<ZIndexSet>();
    Fill(indices->m_Index, {uint16_t{0}, uint16_t{1}, uint16_t{2}});
    // The buffers exist before any test, so a lookup locks an existing buffer rather than making
    // one.
    EXPECT_NE(ZD3DMakeVertexBuffer(stream, Device()), nullptr);
    EXPECT_NE(ZD3DMakeIndexBuffer(indices, Device()), nullptr);

    auto* set = g.Add<ZIndexedCustomTriangleSet>();
    set->SetStreamSet(g.CustomSet({stream}, 0)->GetStreamSet());
    set->GetStreamSet()->m_SystemStreams.Append(system);
    set->SetIndexSet(indices);
    set->SetPrimitiveCount(1);
    auto* pass = g.Add<ZAttrPass>();
    pass->SetVertexShaderFourCC(Code("VSH0"));
    ZCustomShader* effect = g.Effect({pass});
    // The declaration reads a float3 position from stream 0 and then skips one 4-byte value, SHRD.
    // This matches the 16-byte stride.
    effect->m_VertexShaders.Append(
        g.VertexShader(Code("VSH0"), {kVertices}, {0},
                       {D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
                        D3DVSD_SKIP(1), D3DVSD_END()}));
    return g.Shape(effect, set);
  }
  // The positions the shape's draw read.
  std::vector<D3DVECTOR> Drawn() {
    recorder.ClearCalls();
    EXPECT_EQ(draw->Apply(shape), S_OK);
    const auto draws = recorder.Draws();
    return draws.size() == 1 ? draws[0].positions : std::vector<D3DVECTOR>{};
  }
  // The buffer's bytes as the double holds them.
  std::vector<uint8_t> VertexBufferBytes() {
    auto* buffer =
        ZwinD3D8ObjectAs<IDirect3DVertexBuffer8>(stream->GetDataAPIHandle(), IID_IDirect3DVertexBuffer8);
    BYTE* data = nullptr;
    if (!buffer || FAILED(buffer->Lock(0, 0, &data, 0))) return {};
    std::vector<uint8_t> bytes(data, data + stream->m_Data.GetCount());
    buffer->Unlock();
    return bytes;
  }

  ZuvPtr<ZD3DGeomHelper> helper;
  ZShape* shape = nullptr;
  ZVertexStream* stream = nullptr;
  ZSystemStream* system = nullptr;
  ZIndexSet* indices = nullptr;
};

// Both IIDs give the same pointer. SetDevice leaves the device's count unchanged.
TEST_F(GeomHelperTest, BothInterfaceIdsAreTheOneHelper) {
  for (REFIID iid : {IID_IZGeomHelper, IID_IZD3DGeomHelper}) {
    IZGeomHelper* face = nullptr;
    ASSERT_EQ(helper->QueryInterface(iid, reinterpret_cast<void**>(&face)), S_OK);
    EXPECT_EQ(face, static_cast<IZGeomHelper*>(helper.Get()));
    face->Release();
  }
  EXPECT_STREQ(helper->GetClass()->GetClassName(), "ZD3DGeomHelper");
  // The device is kept without a reference.
  const ULONG refs = RefCount(Device());
  ASSERT_EQ(helper->SetDevice(Device()), S_OK);
  EXPECT_EQ(RefCount(Device()), refs);
  EXPECT_EQ(helper->GetDevice(), Device());
  EXPECT_EQ(helper->Reserved1(), E_NOTIMPL);
}

// SHRD is in both streams and is served from the system stream's own bytes without a lock. POS0 is
// only in VTX0, so it locks the vertex buffer once. Either way the count is 3 vertices. Only the
// POS0 case locks, so the loop records one Lock and one Unlock in all.
TEST_F(GeomHelperTest, AComponentComesFromTheFirstStreamThatHoldsItSystemStreamsFirst) {
  struct Case {
    uint32_t component;
    HRESULT result;
    bool fromSystem;
    uint8_t offset;
    uint32_t stride;
  };
  const Case kCases[] = {
      {kShared, S_OK, true, 0, 4},
      {kPositions, S_OK, false, 0, 16},
      {Code("NONE"), E_FAIL, false, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.component);
    void* data = nullptr;
    uint8_t offset = 0xFF;
    uint32_t stride = 0, count = 0;
    ASSERT_EQ(helper->GetComponentData(shape, c.component, &data, &offset, &stride, &count), c.result);
    if (FAILED(c.result)) {
      EXPECT_EQ(stream->GetLocked(), 0);
      continue;
    }
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(stride, c.stride);
    EXPECT_EQ(count, 3u);
    if (c.fromSystem) {
      EXPECT_EQ(data, system->m_Data.GetData());
      EXPECT_EQ(stream->GetLocked(), 0);
    } else {
      EXPECT_EQ(data, stream->GetDataAPIPointer());
      EXPECT_NE(data, nullptr);
      EXPECT_EQ(stream->GetLocked(), 1);
    }
    // The release undoes only what the lookup did.
    ASSERT_EQ(helper->ReleaseComponentData(shape, c.component), S_OK);
    EXPECT_EQ(stream->GetLocked(), 0);
    EXPECT_EQ(stream->GetDataAPIPointer(), nullptr);
  }
  EXPECT_EQ(Calls("Lock").size(), 1u);
  EXPECT_EQ(Calls("Unlock").size(), 1u);
}

// Only the outermost lock and unlock reach the device, and the pointer stays the same across the
// nesting. "0, 0" locks the whole buffer.
TEST_F(GeomHelperTest, NestedLocksNeedAsManyUnlocks) {
  ASSERT_EQ(helper->LockStream(stream), S_OK);
  void* first = stream->GetDataAPIPointer();
  ASSERT_EQ(helper->LockStream(stream), S_OK);
  EXPECT_EQ(stream->GetLocked(), 2);
  EXPECT_EQ(stream->GetDataAPIPointer(), first);
  ASSERT_EQ(helper->UnlockStream(stream), S_OK);
  EXPECT_EQ(stream->GetDataAPIPointer(), first);
  EXPECT_TRUE(Calls("Unlock").empty());
  ASSERT_EQ(helper->UnlockStream(stream), S_OK);
  EXPECT_EQ(stream->GetLocked(), 0);
  EXPECT_EQ(stream->GetDataAPIPointer(), nullptr);
  const std::string h = std::to_string(stream->GetDataAPIHandle());
  EXPECT_THAT(CallsOf({"Lock", "Unlock"}), ElementsAre("Lock(#" + h + ", 0, 0, 0x0)", "Unlock(#" + h + ")"));
  // One unlock too many changes nothing.
  EXPECT_EQ(helper->UnlockStream(stream), E_FAIL);
  EXPECT_EQ(stream->GetLocked(), 0);
}

// Locking the indices twice returns the same buffer memory. The writes are copied into m_Index
// only at the second, outermost unlock. The lock covers 6 bytes: 3 indices of 2 bytes each.
// GetIndices hands out the array itself.
TEST_F(GeomHelperTest, IndicesAreTheIndexBuffersWhenThereIsOneElseTheIndexArray) {
  // With a buffer: its memory, and the writes come back into Index at the
  // last unlock.
  uint16_t* locked = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(helper->LockIndices(shape, &locked, &count), S_OK);
  ASSERT_EQ(count, 3u);
  ASSERT_NE(locked, nullptr);
  EXPECT_NE(locked, indices->m_Index.GetData());
  uint16_t* again = nullptr;
  ASSERT_EQ(helper->LockIndices(shape, &again, nullptr), S_OK);
  EXPECT_EQ(again, locked);
  locked[0] = 2;
  locked[2] = 0;
  ASSERT_EQ(helper->UnlockIndices(shape), S_OK);
  EXPECT_EQ(indices->m_Index[0], 0);
  ASSERT_EQ(helper->UnlockIndices(shape), S_OK);
  EXPECT_EQ(indices->m_Index[0], 2);
  EXPECT_EQ(indices->m_Index[2], 0);
  const std::string h = std::to_string(indices->GetIndexAPIHandle());
  EXPECT_THAT(CallsOf({"Lock", "Unlock"}), ElementsAre("Lock(#" + h + ", 0, 6, 0x0)", "Unlock(#" + h + ")"));
  uint16_t* read = nullptr;
  ASSERT_EQ(helper->GetIndices(shape, &read, &count), S_OK);
  EXPECT_EQ(read, indices->m_Index.GetData());

  // Without one: the array itself.
  auto* bare = g.Add<ZIndexSet>();
  Fill(bare->m_Index, {uint16_t{5}, uint16_t{6}});
  static_cast<ZIndexedCustomTriangleSet*>(shape->GetGeometry())->SetIndexSet(bare);
  recorder.ClearCalls();
  ASSERT_EQ(helper->LockIndices(shape, &locked, &count), S_OK);
  EXPECT_EQ(locked, bare->m_Index.GetData());
  EXPECT_EQ(count, 2u);
  locked[1] = 9;
  ASSERT_EQ(helper->UnlockIndices(shape), S_OK);
  EXPECT_EQ(bare->m_Index[1], 9);
  EXPECT_TRUE(recorder.Calls().empty());
}

// A plain triangle set serves neither data nor indices. An indexed triangle set serves only
// indices, and a custom set without indices serves only components. Each release or unlock returns
// the same result as the lookup it mirrors.
TEST_F(GeomHelperTest, GeometryOfAnotherKindIsRefused) {
  struct Case {
    const char* name;
    ZGeometry* geometry;
    HRESULT components;
    HRESULT indices;
  };
  auto* indexed = g.Add<ZIndexedTriangleSet>();
  indexed->SetIndexSet(indices);
  const Case kCases[] = {
      {"a triangle set", g.GeoSet<ZTriangleSet>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1), E_FAIL, E_FAIL},
      {"an indexed triangle set", indexed, E_FAIL, S_OK},
      {"a custom set without indices", g.CustomSet({stream}, 1), S_OK, E_FAIL},
      {"no geometry", nullptr, E_FAIL, E_FAIL},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ZShape* other = g.Shape(g.Add<ZSimpleShader>(), c.geometry);
    void* data = nullptr;
    uint16_t* index = nullptr;
    EXPECT_EQ(helper->GetComponentData(other, kPositions, &data, nullptr, nullptr, nullptr), c.components);
    EXPECT_EQ(helper->ReleaseComponentData(other, kPositions), c.components);
    EXPECT_EQ(helper->LockIndices(other, &index, nullptr), c.indices);
    EXPECT_EQ(helper->UnlockIndices(other), c.indices);
    EXPECT_EQ(helper->GetIndices(other, &index, nullptr), c.indices);
  }
  EXPECT_EQ(stream->GetLocked(), 0);
}

// After ReleaseAllResources the old handle resolves to nothing. LockStream first creates a 48-byte
// buffer (3 vertices × 16), fills it from m_Data with its own lock and unlock, and then takes the
// caller's lock. After the unlock, the buffer holds m_Data's bytes.
TEST_F(GeomHelperTest, AStaleBufferIsMadeAgainBeforeItIsLocked) {
  const ZwinHandle before = stream->GetDataAPIHandle();
  ASSERT_EQ(ZD3DApiResourceManager::GetManager()->ReleaseAllResources(), S_OK);
  ASSERT_EQ(ZwinD3D8Object(before), nullptr);
  recorder.ClearCalls();
  ASSERT_EQ(helper->LockStream(stream), S_OK);
  ASSERT_NE(stream->GetDataAPIHandle(), before);
  const std::string h = std::to_string(stream->GetDataAPIHandle());
  EXPECT_THAT(CallsOf({"CreateVertexBuffer", "Lock", "Unlock"}),
              ElementsAre("CreateVertexBuffer(48, 0x8, 0x0, 1) -> #" + h, "Lock(#" + h + ", 0, 48, 0x0)",
                          "Unlock(#" + h + ")", "Lock(#" + h + ", 0, 0, 0x0)"));
  ASSERT_EQ(helper->UnlockStream(stream), S_OK);
  EXPECT_EQ(VertexBufferBytes(), std::vector<uint8_t>(stream->m_Data.begin(), stream->m_Data.end()));
}

// The first vertex is moved to (0.5, 0.5, −2). Swapping indices 1 and 2 draws vertices 0, 2, 1, so
// the expected positions are moved, then (0,1,−1), then (1,0,−1). Frame 0 draws from the existing
// buffers. Frame 1 draws after every device object was released, from the copies kept in m_Data
// and m_Index.
TEST_F(GeomHelperTest, WhatIsWrittenThroughTheHelperIsDrawnAfterEveryDeviceObjectWent) {
  ASSERT_EQ(Drawn().size(), 3u);
  // Move the first vertex and turn the triangle round.
  void* data = nullptr;
  uint8_t offset = 0;
  uint32_t stride = 0;
  ASSERT_EQ(helper->GetComponentData(shape, kPositions, &data, &offset, &stride, nullptr), S_OK);
  const ZVector3 moved(0.5f, 0.5f, -2);
  std::memcpy(static_cast<uint8_t*>(data) + offset, &moved, sizeof moved);
  ASSERT_EQ(helper->ReleaseComponentData(shape, kPositions), S_OK);
  uint16_t* index = nullptr;
  ASSERT_EQ(helper->LockIndices(shape, &index, nullptr), S_OK);
  std::swap(index[1], index[2]);
  ASSERT_EQ(helper->UnlockIndices(shape), S_OK);

  const ZVector3 expected[3] = {moved, {0, 1, -1}, {1, 0, -1}};
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    const std::vector<D3DVECTOR> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Equal(drawn[i], expected[i])) << i;
    ASSERT_EQ(ZD3DApiResourceManager::GetManager()->ReleaseAllResources(), S_OK);
  }
}

}  // namespace
}  // namespace rendertest
