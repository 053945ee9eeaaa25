/*
 * Registers a factory for the test type and poses its model once in the constructor; each update
 * then copies the entity's position to the model, so moving the entity moves the model with it.
 */
#include "entities/TestEntity.h"

#include "app/IGraphicalResources.h"
#include "tasks/EntityRegistry.h"

namespace {
BaseEntity* MakeTest(int) { return new TestEntity(); }
const EntityRegistration c_registration({TestEntity::kTypeId}, &MakeTest);
}  // namespace

TestEntity::TestEntity() {
  m_shape.SetNone();
  m_position.Set(-100.0f, -180.0f, 0.0f);
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // Without a resource manager, or when the instance can't be created, the constructor stops here
  // and the model is never posed.
  if (!graphics || !graphics->CreateInstance(kModel, &m_instance)) return;
  const ZVector3 turn(0.0f, 1.5707964f, 0.0f);
  const ZVector3 scale(0.07f, 0.07f, 0.07f);
  graphics->SetAllItems(m_instance, &m_position, &turn, &scale, nullptr);
}

const char* TestEntity::GetName() { return "Test"; }

void TestEntity::Update(int) {
  if (m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetPosition(m_instance, m_position);
  }
}
