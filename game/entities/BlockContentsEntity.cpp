#include "entities/BlockContentsEntity.h"

BlockContentsEntity::BlockContentsEntity() { SetStarted(false); }

BlockContentsEntity::~BlockContentsEntity() = default;

const char* BlockContentsEntity::GetName() { return "Block contents"; }
