// The entity base as the root and the timers use it: its flags and type
// word, its defaults, and its memory from the "BaseEntity" arena.
#include <cstring>

#include "GameTestSupport.h"
#include "ZMemoryArena.h"
#include "ZMemoryManager.h"

namespace {

ZMemoryArena* EntityArena() {
  ZMemoryManager* manager = ZMemoryManager::GetInstance();
  for (uint32_t slot = 0; slot < 256; ++slot) {
    ZMemoryArena* arena = manager->GetArena(slot);
    if (arena && arena->GetName() && std::strcmp(arena->GetName(), "BaseEntity") == 0) return arena;
  }
  return nullptr;
}

// Whether a busy block of the arena starts at the address.
bool IsBusyBlock(ZMemoryArena* arena, const void* address) {
  struct Finder : IZArenaWalkCallback {
    const void* wanted;
    bool found = false;
    void OnFreeBlock(void*, size_t) override {}
    void OnBusyBlock(void* block, size_t) override { found = found || block == wanted; }
  } finder;
  finder.wanted = address;
  arena->Walk(&finder);
  return finder.found;
}

class BaseEntityTest : public GameTest {};

TEST_F(BaseEntityTest, ANewEntityIsAliveAndNothingElse) {
  UseStubEntities({1104});
  BaseEntity* entity = Spawn(1104);
  EXPECT_EQ(entity->GetFlags(), BaseEntity::kFlagAlive);
  EXPECT_FALSE(entity->IsFrozen());
  EXPECT_FALSE(entity->BaseEntity::AnnounceCreation());
  EXPECT_FALSE(entity->BaseEntity::AnnounceRemoval());
  EXPECT_STREQ(entity->BaseEntity::GetName(), "Undefined");
  for (const ZVector3* v :
       {&entity->GetPosition(), &entity->GetRotation(), &entity->GetVelocity()}) {
    EXPECT_EQ(v->x, 0.0f);
    EXPECT_EQ(v->y, 0.0f);
    EXPECT_EQ(v->z, 0.0f);
  }
  entity->SetPosition(ZVector3(1, 2, 3));
  EXPECT_EQ(entity->GetPosition().z, 3.0f);
}

TEST_F(BaseEntityTest, TheTypeIdIsTheLow14BitsOfTheTypeWordAsASignedNumber) {
  UseStubEntities({1104});
  BaseEntity* entity = Spawn(1104);
  entity->SetTypeId(0x3FFF);
  EXPECT_EQ(entity->GetTypeId(), -1);
  entity->SetTypeId(0x12345);  // only the low 14 bits are written
  EXPECT_EQ(entity->GetTypeWord(), 0x2345u);
  EXPECT_EQ(entity->GetTypeId(), 0x2345 - 0x4000);
  entity->SetTypeId(1669);
  EXPECT_EQ(entity->GetTypeId(), 1669);
}

TEST_F(BaseEntityTest, EntitiesLiveInTheBaseEntityArena) {
  ZMemoryArena* arena = EntityArena();
  ASSERT_NE(arena, nullptr);
  ASSERT_TRUE(arena->IsOpen());
  EXPECT_EQ(arena->GetCapacity(), 786432u);
  UseStubEntities({1104});
  StubEntity* entity = Spawn(1104);
  EXPECT_TRUE(IsBusyBlock(arena, entity));
  root->KillEntity(entity);
  root->UpdateWorld(40);
  EXPECT_FALSE(IsBusyBlock(arena, entity));
}

TEST_F(BaseEntityTest, TimersOfAnEntityNeedARootAndATimerTask) {
  UseStubEntities({1104});
  StubEntity* entity = Spawn(1104);
  EXPECT_EQ(entity->AddTimer(40, 1, false, false, 0), -1);  // no Timer Task
  EXPECT_FALSE(entity->RemoveTimer(0));
  g_GameRoot = nullptr;
  EXPECT_EQ(entity->AddTimer(40, 1, false, false, 0), -1);
  EXPECT_FALSE(entity->RemoveTimer(0));
  g_GameRoot = root;
}

}  // namespace
