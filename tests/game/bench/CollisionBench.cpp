// The collision pass and the pair tests, timed. Each pass benchmark builds
// a scene in the root's entity list and runs CollisionManager::Update once
// per iteration; the "contacts" counter is the number of pairs the pass
// reported. Scenes:
// - Walls: about 450 circles of radius 16 on the two land walls with the
//   land blocks' masks (category 8, collides-with the water), so no cell is
//   tested;
// - WallsAndCheckers: the same with 400 radius checkers (owned, as a
//   character's, so their contacts go to a no-op owner) spread over them;
// - CheckersInOneCell: 400 checkers in one cell of the outer ring;
// - Contacts: the walls with a small checker on every block and between
//   vertical neighbours, about 500 contacts a pass.
// BM_Collide times CollisionShape::Collide for each pair of kinds, with
// point and normal asked for.
#include <benchmark/benchmark.h>

#include <vector>

#include "entities/BaseEntity.h"
#include "entities/CollisionManager.h"
#include "entities/CollisionShape.h"
#include "entities/WaterHeightField.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "weapons/RadiusCollisionChecker.h"

namespace {

constexpr int kBlockType = 1100;  // the factory's test entity slot
constexpr int kColumns = 9;
constexpr int kRows = 25;

// A block of the walls: a circle that answers nothing.
class BenchBlock : public BaseEntity {
 public:
  static BaseEntity* Make(int) { return new BenchBlock(); }
};

// The running game for one benchmark: a root, a store and a manager.
class Scene {
 public:
  Scene() {
    m_previousCreator = EntityRegistry::Register(kBlockType, &BenchBlock::Make);
    g_GameRoot = &m_root;
    g_GameDataStore = &m_store;
    m_manager = new CollisionManager();
    m_owner = m_root.CreateEntityOfType(kBlockType);
  }
  ~Scene() {
    delete m_manager;
    m_root.DeleteAllEntities();
    g_GameRoot = nullptr;
    g_GameDataStore = nullptr;
    EntityRegistry::Register(kBlockType, m_previousCreator);
  }

  // The land walls of both halves, hexagonal rows 16 apart.
  std::vector<ZVector3> AddWalls() {
    std::vector<ZVector3> centres;
    for (int half = 0; half < 2; ++half) {
      for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
          const float x = 20.0f + 30.0f * static_cast<float>(column) + (row % 2 ? 15.0f : 0.0f);
          const ZVector3 at(half == 0 ? -x : x, 230.0f - 16.0f * static_cast<float>(row), 0.0f);
          BaseEntity* block = m_root.CreateEntityOfType(kBlockType);
          block->SetPosition(at);
          block->GetCollisionShape().SetCircle(16.0f);
          block->GetCollisionShape().SetMasks(kCategoryLandBlock, kCategoryWater);
          centres.push_back(at);
        }
      }
    }
    return centres;
  }
  void AddChecker(const ZVector3& at, float radius) {
    auto* checker = static_cast<RadiusCollisionChecker*>(
        m_root.CreateEntityOfType(RadiusCollisionChecker::kCharacterTypeId));
    checker->SetRadius(radius);
    checker->SetOwner(m_owner);
    checker->SetPosition(at);
  }
  // A spread of n points over the rectangle, the same each run.
  static std::vector<ZVector3> Spread(int n, float left, float right, float bottom, float top) {
    std::vector<ZVector3> points;
    uint32_t state = 12345;
    auto next = [&state] {
      state = state * 1664525u + 1013904223u;
      return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < n; ++i) {
      const float u = next(), v = next();
      points.emplace_back(left + u * (right - left), bottom + v * (top - bottom), 0.0f);
    }
    return points;
  }

  void Run(benchmark::State& state) {
    for (auto _ : state) m_manager->Update(40);
    state.counters["contacts"] = static_cast<double>(m_manager->GetLastContactCount());
    state.counters["entities"] = static_cast<double>(m_root.GetEntities().size());
  }

 private:
  GameRoot m_root;
  GameDataStore m_store;
  CollisionManager* m_manager = nullptr;
  BaseEntity* m_owner = nullptr;
  EntityCreator m_previousCreator = nullptr;
};

void BM_PassWalls(benchmark::State& state) {
  Scene scene;
  scene.AddWalls();
  scene.Run(state);
}
BENCHMARK(BM_PassWalls);

void BM_PassWallsAndCheckers(benchmark::State& state) {
  Scene scene;
  scene.AddWalls();
  for (const ZVector3& at : Scene::Spread(200, -300, -20, -160, 230)) scene.AddChecker(at, 9);
  for (const ZVector3& at : Scene::Spread(200, 20, 300, -160, 230)) scene.AddChecker(at, 9);
  scene.Run(state);
}
BENCHMARK(BM_PassWallsAndCheckers);

void BM_PassCheckersInOneCell(benchmark::State& state) {
  Scene scene;
  for (const ZVector3& at : Scene::Spread(400, -300, -180, 10, 70)) scene.AddChecker(at, 9);
  scene.Run(state);
}
BENCHMARK(BM_PassCheckersInOneCell);

void BM_PassContacts(benchmark::State& state) {
  Scene scene;
  const std::vector<ZVector3> blocks = scene.AddWalls();
  for (const ZVector3& at : blocks) scene.AddChecker(at, 4);
  // Between the blocks of two rows, touching both.
  for (size_t i = 0; i + kColumns < blocks.size() && i < 50 * kColumns; i += kColumns) {
    const ZVector3 between = (blocks[i] + blocks[i + kColumns]) * 0.5f;
    scene.AddChecker(between, 4);
  }
  scene.Run(state);
}
BENCHMARK(BM_PassContacts);

// --- Pair tests ---

struct Shapes {
  CollisionShape circle, box, twoBoxes, ray, water;
  WaterHeightField field;
  std::vector<float> heights;
  Shapes() : heights(90 * 7, 0.0f) {
    for (size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<float>(i % 13) - 6.0f;
    field.heights = heights.data();
    field.width = 720.0f;
    field.depth = 112.0f;
    field.level = 100.0f;
    field.columns = 90;
    field.rows = 7;
    field.highest = 6.0f;
    field.lowest = -6.0f;
    circle.SetCircle(16.0f);
    box.SetBox(ZVector3(-16, 16, 0), ZVector3(16, -16, 0));
    twoBoxes.SetTwoBoxes(ZVector3(-20, 5, 0), ZVector3(20, -5, 0), ZVector3(-5, 20, 0),
                         ZVector3(5, -20, 0));
    ray.SetRay(ZVector3(1, 0.3f, 0));
    water.SetWater(&field);
  }
};

// Where a shape stands for its pair to touch: the water at its origin
// (-240, the surface about 100 above), a shape against the water at the
// surface, otherwise the first at the origin and the second beside it.
ZVector3 PlaceFor(const Shapes& shapes, const CollisionShape& shape, const CollisionShape& other,
                  bool first) {
  if (&shape == &shapes.water) return ZVector3(0.0f, -240.0f, 0.0f);
  if (&other == &shapes.water) return ZVector3(0.0f, -135.0f, 0.0f);
  return first ? ZVector3(0.0f, 0.0f, 0.0f) : ZVector3(20.0f, 6.0f, 0.0f);
}

void BM_Collide(benchmark::State& state) {
  static const Shapes shapes;
  const CollisionShape* kinds[] = {&shapes.circle, &shapes.box, &shapes.twoBoxes, &shapes.ray,
                                   &shapes.water};
  const CollisionShape& a = *kinds[state.range(0)];
  const CollisionShape& b = *kinds[state.range(1)];
  const ZVector3 pa = PlaceFor(shapes, a, b, true), pb = PlaceFor(shapes, b, a, false);
  ZVector3 point, normal;
  int hits = 0;
  for (auto _ : state) {
    hits += a.Collide(b, pa, pb, &point, &normal) ? 1 : 0;
    benchmark::DoNotOptimize(point);
    benchmark::DoNotOptimize(normal);
  }
  state.counters["hit"] = hits > 0 ? 1 : 0;
}
// Pairs of kinds by index: circle 0, box 1, two boxes 2, ray 3, water 4.
void CollidePairs(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"a", "b"});
  const int pairs[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2}, {1, 2}, {0, 3},
                          {1, 3}, {2, 3}, {0, 4}, {1, 4}, {4, 0}};
  for (const auto& pair : pairs) bench->Args({pair[0], pair[1]});
}
BENCHMARK(BM_Collide)->Apply(CollidePairs);

}  // namespace
