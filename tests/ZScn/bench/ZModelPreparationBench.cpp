// Speed of two of the actions the game runs over every model it loads:
// flatten with flags 2 and then flags 1 over a model of 3,200 vertices in
// nested matrix groups (half in coordinate sets, half in vertex streams),
// and customize textures scaling a 512 x 512 texture down to 256 x 256.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ZCustomTriangleSet.h"
#include "ZCustomizeTexturesAction.h"
#include "ZEngineObjectSupport.h"
#include "ZFlattenAction.h"
#include "ZGeoSet.h"
#include "ZScnTestSupport.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZStreamSet.h"

namespace {

constexpr uint32_t kVerticesPerShape = 200;

ZMatrix43 Placement(float angle, float x) {
  ZMatrix43 m;
  m.SetRotation(ZVector3(0, 0, 1), angle);
  m.translation = ZVector3(x, 1, 2);
  return m;
}

Held<ZShape> CoordShape(uint32_t seed) {
  Held<ZCoord3fSet> coords = Make<ZCoord3fSet>();
  ZVector3* points = coords->m_Coord.Edit(kVerticesPerShape);
  for (uint32_t i = 0; i < kVerticesPerShape; ++i)
    points[i] = ZVector3(static_cast<float>(i % 17), static_cast<float>(seed), i * 0.5f);
  Held<ZTriangleSet> triangles = Make<ZTriangleSet>();
  triangles->SetCoordSet(coords);
  Held<ZShape> shape = Make<ZShape>();
  shape->SetGeometry(triangles);
  return shape;
}

// A position (a point) and a normal (a direction) per vertex.
Held<ZShape> StreamShape(uint32_t seed) {
  Held<ZVertexStream> stream = Make<ZVertexStream>();
  stream->SetStride(24);
  stream->SetVertexCount(kVerticesPerShape);
  stream->m_ComponentOffset.Append(0);
  stream->m_ComponentOffset.Append(12);
  stream->SetComponentTranslationMask(1);
  stream->SetComponentRotationMask(2);
  float* data = reinterpret_cast<float*>(stream->m_Data.Edit(kVerticesPerShape * 24));
  for (uint32_t i = 0; i < kVerticesPerShape; ++i) {
    const float vertex[6] = {static_cast<float>(i), static_cast<float>(seed), 1, 0, 0, 1};
    std::memcpy(data + 6 * i, vertex, sizeof vertex);
  }
  Held<ZStreamSet> streams = Make<ZStreamSet>();
  streams->m_VertexStreams.Append(stream);
  Held<ZCustomTriangleSet> triangles = Make<ZCustomTriangleSet>();
  triangles->SetStreamSet(streams);
  Held<ZShape> shape = Make<ZShape>();
  shape->SetGeometry(triangles);
  return shape;
}

Held<ZGroup> MatrixGroup(const ZMatrix43& m) {
  Held<ZMatrix> core = Make<ZMatrix>();
  core->SetMatrix(m);
  Held<ZGroup> group = Make<ZGroup>();
  group->SetCore(core);
  return group;
}

// Four matrix groups, each over a matrix group and a plain group of two
// shapes each: sixteen shapes of 200 vertices.
Held<ZGroup> Model() {
  Held<ZGroup> model = MatrixGroup(Placement(0.3f, 5));
  uint32_t seed = 0;
  for (int i = 0; i < 4; ++i) {
    Held<ZGroup> arm = MatrixGroup(Placement(0.1f * i, 2));
    Held<ZGroup> joint = MatrixGroup(Placement(-0.2f, 1));
    Held<ZGroup> plain = Make<ZGroup>();
    joint->m_Children.Append(CoordShape(seed++));
    joint->m_Children.Append(StreamShape(seed++));
    plain->m_Children.Append(CoordShape(seed++));
    plain->m_Children.Append(StreamShape(seed++));
    arm->m_Children.Append(joint);
    arm->m_Children.Append(plain);
    model->m_Children.Append(arm);
  }
  return model;
}

void BM_FlattenBakeThenFlatten(benchmark::State& state) {
  Held<ZGroup> model = Model();
  ZuvPtr<ZFlattenAction> flatten =
      CreateHeld<ZFlattenAction, IZFlattenAction>(CLSID_ZFlattenAction, IID_IZFlattenAction);
  for (auto _ : state) {
    // Below the root nothing is edited: a new root over the same model
    // starts each run afresh.
    Held<ZInteriorNode> root = Make<ZInteriorNode>();
    root->m_Children.Append(model);
    flatten->SetFlags(kFlattenBakeTransforms);
    flatten->Apply(root);
    flatten->SetFlags(kFlattenHierarchy);
    flatten->Apply(root);
    benchmark::DoNotOptimize(root->m_Children.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * 16 * kVerticesPerShape);
}
BENCHMARK(BM_FlattenBakeThenFlatten)->Unit(benchmark::kMicrosecond);

void BM_CustomizeTextures512(benchmark::State& state) {
  ZuvPtr<ZCustomizeTexturesAction> textures =
      CreateHeld<ZCustomizeTexturesAction, IZCustomizeTexturesAction>(
          CLSID_ZCustomizeTexturesAction, IID_IZCustomizeTexturesAction);
  textures->SetMipMapMode(0);
  Held<ZTextureMap> map = Make<ZTextureMap>();
  Held<ZSimpleShader> shader = Make<ZSimpleShader>();
  shader->m_TextureStages.Append(map);
  std::vector<uint8_t> texels(512 * 512 * 4);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 31);
  for (auto _ : state) {
    state.PauseTiming();
    Held<ZImage> image = Make<ZImage>();
    image->SetFormat(kImageFormat_A8R8G8B8);
    image->SetWidth(512);
    image->SetHeight(512);
    image->Initialize();
    std::memcpy(image->m_Data.EditInPlace(), texels.data(), texels.size());
    map->SetTexture(image);
    state.ResumeTiming();
    textures->Apply(shader);
    benchmark::DoNotOptimize(image->GetWidth());
  }
}
BENCHMARK(BM_CustomizeTextures512)->Unit(benchmark::kMillisecond);

}  // namespace
