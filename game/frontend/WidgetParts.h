// Small helpers of the front-end widgets for the entities they own (texts,
// captions) and the language texts they show.
#pragma once

#include "ZString.h"
#include "entities/EntityRef.h"

// Kills the entity while it lives (the world removes it at the end of the
// frame) and forgets it.
void KillPart(EntityRef& part);
// The text game value of the id, copied (the store's text may move when a
// value is added); false, and the text untouched, when the id has none.
bool GetGameText(int id, ZString* text);
