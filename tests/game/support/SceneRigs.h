// Rigs of the scenes between games for the recording graphical double: the
// wipe graph with its clips and the node "word", the versus graph with its
// clips and locators, and the credits scene with its rows' clips and the
// locator "nameplace", as the demo data set has them.
#pragma once

#include <cstdio>
#include <string>

#include "FakeGraphicalResources.h"
#include "frontend/CreditScreenTask.h"
#include "tasks/TournamentIntroTask.h"
#include "tasks/WiperTask.h"

// Every wipe clip lasts wipeSeconds, "wordin" and "wordout" wordSeconds.
inline void AddWipeGraph(FakeGraphicalResources& graphics, float wipeSeconds = 0.5f, float wordSeconds = 0.25f) {
  for (const char* kind : {"WipeIn", "WipeOut"}) {
    for (int i = 1; i <= WiperTask::kWipeCount; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%s%02d", kind, i);
      graphics.AddClip(WiperTask::kWipeResource, name, wipeSeconds);
    }
  }
  graphics.AddClip(WiperTask::kWipeResource, "wordin", wordSeconds);
  graphics.AddClip(WiperTask::kWipeResource, "wordout", wordSeconds);
  graphics.AddNode(WiperTask::kWipeResource, "word", ZVector3(0.0f, 20.0f, 0.0f));
}

// "vs_start" and "vs_life" last the given seconds; every locator is there.
inline void AddVersusGraph(FakeGraphicalResources& graphics, float startSeconds = 1.0f, float lifeSeconds = 0.5f) {
  const uint32_t graph = TournamentIntroTask::kVersusGraph;
  graphics.AddClip(graph, "vs_start", startSeconds);
  graphics.AddClip(graph, "vs_life", lifeSeconds);
  for (const auto& part : TournamentIntroTask::kParts) graphics.AddNode(graph, part.locator, ZVector3(0, 0, 0));
  graphics.AddNode(graph, "chara1name_locator", ZVector3(-200.0f, -150.0f, 0.0f));
  graphics.AddNode(graph, "chara2name_locator", ZVector3(200.0f, -150.0f, 0.0f));
  graphics.AddNode(graph, "lefthexagon_locator", ZVector3(-200.0f, 0.0f, 0.0f));
  graphics.AddNode(graph, "righthexagon_locator", ZVector3(200.0f, 0.0f, 0.0f));
}

// Every row's clip lasts clipSeconds; "nameplace" stands at `at`.
inline void AddCreditsScene(FakeGraphicalResources& graphics, float clipSeconds = 0.2f,
                            const ZVector3& at = ZVector3(10.0f, 20.0f, 0.0f)) {
  for (const CreditScreenTask::Row& row : CreditScreenTask::kRows)
    graphics.AddClip(CreditScreenTask::kScene, row.clip, clipSeconds);
  graphics.AddNode(CreditScreenTask::kScene, CreditScreenTask::kLocator, at);
}
