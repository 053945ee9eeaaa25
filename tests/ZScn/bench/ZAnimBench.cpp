// Per-frame cost of animation playback: an instance evaluating 50 channels
// of 4 weighted clips, and 100 schedulers cross-fading looping clips.
// Starts the engine itself, as a host program does.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../ZEngineObjectSupport.h"
#include "../ZScnTestSupport.h"
#include "ZAnimClipLibrary.h"
#include "ZAnimInstance.h"
#include "ZAnimScheduler.h"
#include "ZMatrix.h"
#include "ZNode.h"
#include "ZuvConfig.h"
#include "ZuvPtr.h"

// The engine reads this name/value table at startup; a null pair ends it, and the argument is
// ignored.
extern "C" ZUV_HOST_EXPORT const ZuvConfigVarEntry* ZuvClientExportConfigVars(void*) {
  static const ZuvConfigVarEntry c_table[] = {{"ZString.ArenaSize", "4194304"},
                                              {"ZContainer.ArenaSize", "8388608"},
                                              {"MField.ArenaSize", "16777216"},
                                              {nullptr, nullptr}};
  return c_table;
}

namespace {

// A root holding `groups` groups "N0", "N1", ... with transform cores.
ZuvPtr<ZGroup> MakeGraph(uint32_t groups) {
  // Children are inserted at index g, so they are ordered N0, N1, and so on; those names are the
  // node paths the channels match.
  ZuvPtr<ZGroup> root = Make<ZGroup>();
  root->SetName(ZString("Root"));
  for (uint32_t g = 0; g < groups; ++g) {
    ZuvPtr<ZGroup> group = Make<ZGroup>();
    group->SetName(ZString(("N" + std::to_string(g)).c_str()));
    group->SetCore(Make<ZTransform>());
    ZNode* child = group;
    root->m_Children.Insert(g, &child, 1);
  }
  return root;
}

// Five channels per group (Translate X, Y, Z, Rotate X, Y) and `clips`
// clips of one second with an eight-key Hermite curve on every channel.
ZuvPtr<ZAnimClipLibrary> MakeLibrary(uint32_t groups, uint32_t clips) {
  ZuvPtr<ZAnimClipLibrary> library =
      CreateHeld<ZAnimClipLibrary, IZAnimClipLibrary>(CLSID_ZAnimClipLibrary, IID_IZAnimClipLibrary);
  // Five channels per group, so 10 groups give the 50 channels.
  const uint32_t channels = groups * 5;
  library->SetChannelCount(channels);
  for (uint32_t k = 0; k < channels; ++k) {
    ZAnimChannel* channel = library->GetChannel(k);
    // k / 5 picks the group, so channel 12 targets N2.
    channel->nodePath = ("N" + std::to_string(k / 5)).c_str();
    // The first three of every five channels use field 2 with components 0 to 2, and the last two
    // use field 3 with components 0 and 1; k = 8 gives field 3, component 0.
    channel->fieldIndex = static_cast<uint8_t>(k % 5 < 3 ? 2 : 3);
    channel->component = static_cast<uint8_t>(k % 5 < 3 ? k % 5 : k % 5 - 3);
    channel->useCore = 1;
  }
  for (uint32_t c = 0; c < clips; ++c) {
    ZAnimCurve* curves = nullptr;
    // AddClip hands back the clip's curve array through the out parameter, one curve per channel,
    // which is filled next.
    library->AddClip(ZAnimClipInfo{ZString(("clip" + std::to_string(c)).c_str()), 1.0f}, &curves);
    for (uint32_t k = 0; k < channels; ++k) {
      curves[k].animated = 1;
      // Cycling after the last key keeps the curves defined as playback time grows past one
      // second.
      curves[k].postInfinity = kAnimInfinityCycle;
      for (int i = 0; i < 8; ++i) {
        // Values step by tenths from 0 to 1.0; i = 2, k = 3, c = 1 gives (14 + 3 + 1) % 11 = 7, so
        // 0.7. Key times i / 7 run from 0 to 1, spanning the one-second clip.
        const float value = static_cast<float>((i * 7 + k + c) % 11) * 0.1f;
        curves[k].keys.push_back(ZAnimKey{i / 7.0f, value, 0.1f, 0.05f, 0.1f, -0.05f});
      }
    }
  }
  return library;
}

ZuvPtr<ZAnimInstance> Bound(ZAnimClipLibrary* library, ZGroup* root) {
  ZuvPtr<ZAnimInstance> instance = CreateHeld<ZAnimInstance, IZAnimInstance>(CLSID_ZAnimInstance, IID_IZAnimInstance);
  instance->SetClipLibrary(library);
  instance->Bind(root);
  return instance;
}

void BM_EvaluateFiftyChannelsFourClips(benchmark::State& state) {
  ZuvPtr<ZGroup> root = MakeGraph(10);
  ZuvPtr<ZAnimClipLibrary> library = MakeLibrary(10, 4);
  ZuvPtr<ZAnimInstance> instance = Bound(library, root);
  // Four equal weights that add up to 1.
  for (uint32_t c = 0; c < 4; ++c) instance->SetWeight(c, 0.25f);
  float time = 0;
  for (auto _ : state) {
    // Time advances one 60 Hz frame per iteration and is never wrapped back.
    time += 1.0f / 60.0f;
    instance->SetTime(time);
    instance->Evaluate();
  }
}
BENCHMARK(BM_EvaluateFiftyChannelsFourClips);

// Each scheduler loops a clip and cross-fades to the next one every second.
void BM_UpdateHundredSchedulers(benchmark::State& state) {
  // One library is shared by all 100 models; each model's two-group graph has the N0 and N1 paths
  // its channels need.
  ZuvPtr<ZAnimClipLibrary> library = MakeLibrary(2, 4);
  struct Model {
    ZuvPtr<ZGroup> root;
    ZuvPtr<ZAnimInstance> instance;
    ZuvPtr<ZAnimScheduler> scheduler;
  };
  std::vector<Model> models(100);
  for (Model& m : models) {
    m.root = MakeGraph(2);
    m.instance = Bound(library, m.root);
    m.scheduler = CreateHeld<ZAnimScheduler, IZAnimScheduler>(CLSID_ZAnimScheduler, IID_IZAnimScheduler);
    m.scheduler->SetInstance(m.instance);
    // Starts clip 0; the fade calls below differ only in the clip index and a last argument of
    // 0.3.
    m.scheduler->Play(0, true, false, 0, 1, 0);
  }
  uint32_t frame = 0;
  for (auto _ : state) {
    ++frame;
    const float now = static_cast<float>(frame) / 60.0f;
    // True on every 60th frame, which is each simulated second.
    const bool fade = frame % 60 == 0;
    for (Model& m : models) {
      m.scheduler->SetTime(now);
      // (frame / 60) % 4 cycles through the clips: frame 60 picks clip 1, and frame 240 returns to
      // clip 0.
      if (fade) m.scheduler->Play((frame / 60) % 4, true, false, 0, 1, 0.3f);
      // Time is set, and any fade started, before Update runs for this frame.
      m.scheduler->Update();
    }
  }
}
BENCHMARK(BM_UpdateHundredSchedulers);

}  // namespace
