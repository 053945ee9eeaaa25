// The resource manager's reference rules, as one table of calls run against
// the real manager (loading through a request-handler double) and against
// the test double that stands in for it elsewhere: every loaded object
// carries the caller's reference besides the table's, failures leave *out
// null and cache nothing, and ShareGraph never gives the caller a
// reference. Also the request handler's own rules, against the real
// handler, and a graph set passing through the real manager.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZAttribute.h"
#include "ZEngineObjectSupport.h"
#include "ZGraphSet.h"
#include "ZImage.h"
#include "ZImageTestSupport.h"
#include "ZNode.h"
#include "ZResourceManager.h"
#include "ZResourceRequestHandler.h"
#include "ZScnRequestHandlerDouble.h"
#include "ZScnResourceManagerDouble.h"
#include "ZScnTempStorage.h"

namespace {

// The object's reference count, read by taking and dropping a reference.
int32_t CountOf(IUnknown* object) {
  object->AddRef();
  return static_cast<int32_t>(object->Release());
}

// What the table needs of a manager: the manager, objects that a load of a
// name finds when the tables do not hold it yet (the files), and the size
// of its tables.
class ManagerUnderTest {
 public:
  virtual ~ManagerUnderTest() = default;
  virtual IZResourceManager* Manager() = 0;
  virtual void Offer(const std::string& name, IZTypedObject* object) = 0;
  virtual uint32_t CachedCount() = 0;
  virtual uint32_t SharedCount() = 0;
};

class RealManager final : public ManagerUnderTest {
 public:
  RealManager() : m_manager(ZuvClassAccess::New<ZResourceManager>()) {
    m_manager->AddRef();
    m_manager->SetRequestHandler(&m_handler);
  }
  ~RealManager() override {
    m_manager->Release();
    EXPECT_EQ(m_handler.m_refs, 0) << "the manager keeps no reference to its handler";
  }
  IZResourceManager* Manager() override { return m_manager; }
  void Offer(const std::string& name, IZTypedObject* object) override {
    m_handler.Offer(name, object);
  }
  uint32_t CachedCount() override { return m_manager->GetImageCount() + m_manager->GetGraphCount(); }
  uint32_t SharedCount() override { return m_manager->GetSharedGraphCount(); }

 private:
  RequestHandlerDouble m_handler;  // outlives the manager
  ZResourceManager* m_manager;
};

class DoubleManager final : public ManagerUnderTest {
 public:
  IZResourceManager* Manager() override { return &m_double; }
  void Offer(const std::string& name, IZTypedObject* object) override {
    m_double.Offer(name, object);
  }
  uint32_t CachedCount() override { return m_double.GetCachedCount(); }
  uint32_t SharedCount() override { return m_double.GetSharedGraphCount(); }

 private:
  ResourceManagerDouble m_double;
};

enum class Call { kLoadImage, kLoadGraph, kLoad, kShareGraph };

struct Step {
  const char* what;
  Call call;
  const char* uri;         // the loads' name
  IZTypedObject* given;    // ShareGraph's graph
  IZTypedObject* expected; // what *out (or ShareGraph's answer) must be; null: a failure
  IZTypedObject* watched;  // the object whose count is checked (may be null)
  int32_t countChange;     // of the watched object, the caller's reference kept
  int32_t cachedChange;
  int32_t sharedChange;
};

// Runs the steps in order on one manager. A load's reference is checked
// and then released, so that each step's count change stands alone.
void RunSteps(ManagerUnderTest& under, const std::vector<Step>& steps) {
  IZResourceManager* manager = under.Manager();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const int32_t countBefore = step.watched ? CountOf(step.watched) : 0;
    const uint32_t cachedBefore = under.CachedCount();
    const uint32_t sharedBefore = under.SharedCount();
    IZTypedObject* out = reinterpret_cast<IZTypedObject*>(&under);  // a value a failure must clear
    HRESULT hr = S_OK;
    switch (step.call) {
      case Call::kLoadImage: {
        ZImage* image = reinterpret_cast<ZImage*>(&under);
        hr = manager->LoadImage(step.uri, &image);
        out = image;
        break;
      }
      case Call::kLoadGraph:
        hr = manager->LoadGraph(step.uri, &out);
        break;
      case Call::kLoad:
        hr = manager->Load(step.uri, &out);
        break;
      case Call::kShareGraph:
        out = manager->ShareGraph(ZuvContainerOf(step.given));
        break;
    }
    EXPECT_EQ(out, step.expected);
    if (step.call != Call::kShareGraph) {
      if (step.expected) {
        EXPECT_EQ(hr, S_OK);
      } else {
        EXPECT_LT(hr, 0);
      }
    }
    if (step.watched) {
      EXPECT_EQ(CountOf(step.watched) - countBefore, step.countChange);
    }
    EXPECT_EQ(static_cast<int32_t>(under.CachedCount() - cachedBefore), step.cachedChange);
    EXPECT_EQ(static_cast<int32_t>(under.SharedCount() - sharedBefore), step.sharedChange);
    if (out && step.call != Call::kShareGraph) out->Release();
  }
}

Held<ZFog> FogStartingAt(float start) {
  Held<ZFog> fog = Make<ZFog>();
  fog->SetStart(start);
  return fog;
}

void RunContract(ManagerUnderTest& under) {
  Held<ZImage> a = Make<ZImage>();
  Held<ZImage> b = Make<ZImage>();
  Held<ZGroup> group = Make<ZGroup>();
  ZuvPtr<ZGraphSet> set = CreateHeld<ZGraphSet, IZGraphSet>(CLSID_ZGraphSet, IID_IZGraphSet);
  ASSERT_TRUE(set);
  Held<ZFog> first = FogStartingAt(1);
  Held<ZFog> equal = FogStartingAt(1);
  Held<ZFog> other = FogStartingAt(2);
  under.Offer("a.tga", a.Get());
  under.Offer("b.tga", b.Get());
  under.Offer("group.rtg", group.Get());
  under.Offer("set.rtg", static_cast<IZGraphSet*>(set.Get()));

  IZTypedObject* const A = a.Get();
  IZTypedObject* const B = b.Get();
  IZTypedObject* const G = group.Get();
  IZTypedObject* const S = static_cast<IZGraphSet*>(set.Get());
  IZTypedObject* const F1 = first.Get();
  IZTypedObject* const F2 = equal.Get();
  IZTypedObject* const F3 = other.Get();
  const std::vector<Step> steps = {
      {"LoadImage, fresh", Call::kLoadImage, "a.tga", nullptr, A, A, 2, 1, 0},
      {"LoadImage, cached", Call::kLoadImage, "a.tga", nullptr, A, A, 1, 0, 0},
      {"Load of a cached image", Call::kLoad, "a.tga", nullptr, A, A, 1, 0, 0},
      {"LoadGraph, fresh", Call::kLoadGraph, "group.rtg", nullptr, G, G, 2, 1, 0},
      {"LoadGraph, cached", Call::kLoadGraph, "group.rtg", nullptr, G, G, 1, 0, 0},
      {"Load of a cached graph", Call::kLoad, "group.rtg", nullptr, G, G, 1, 0, 0},
      {"Load of a fresh image", Call::kLoad, "b.tga", nullptr, B, B, 2, 1, 0},
      {"Load of a fresh graph set", Call::kLoad, "set.rtg", nullptr, S, S, 2, 1, 0},
      {"LoadGraph of a cached graph set", Call::kLoadGraph, "set.rtg", nullptr, S, S, 1, 0, 0},
      {"LoadImage, missing", Call::kLoadImage, "missing.tga", nullptr, nullptr, nullptr, 0, 0, 0},
      {"LoadGraph, missing", Call::kLoadGraph, "missing.rtg", nullptr, nullptr, nullptr, 0, 0, 0},
      {"Load, missing", Call::kLoad, "missing.tga", nullptr, nullptr, nullptr, 0, 0, 0},
      {"Load without a name", Call::kLoad, nullptr, nullptr, nullptr, nullptr, 0, 0, 0},
      {"LoadImage without a name", Call::kLoadImage, nullptr, nullptr, nullptr, nullptr, 0, 0, 0},
      {"ShareGraph, new", Call::kShareGraph, nullptr, F1, F1, F1, 1, 0, 1},
      {"ShareGraph, equal", Call::kShareGraph, nullptr, F2, F1, F2, 0, 0, 0},
      {"ShareGraph, equal, the kept one", Call::kShareGraph, nullptr, F2, F1, F1, 0, 0, 0},
      {"ShareGraph, the same object", Call::kShareGraph, nullptr, F1, F1, F1, 0, 0, 0},
      {"ShareGraph, different", Call::kShareGraph, nullptr, F3, F3, F3, 1, 0, 1},
      {"ShareGraph, null", Call::kShareGraph, nullptr, nullptr, nullptr, nullptr, 0, 0, 0},
  };
  RunSteps(under, steps);
}

}  // namespace

TEST(ZResourceManagerContract, TheRealManagerKeepsTheReferenceRules) {
  RealManager real;
  RunContract(real);
}

TEST(ZResourceManagerContract, TheDoubleKeepsTheReferenceRules) {
  DoubleManager stand_in;
  RunContract(stand_in);
}

// The request-handler double's rules, against the real handler: a fresh
// image with the caller's reference only, and null on every failure.
TEST(ZResourceManagerContract, TheRealRequestHandlerGivesTheCallerItsReference) {
  TempDefaultStorage storage;
  Tga tga;
  storage.Write("pic.tga", tga.Build());
  storage.Write("scene.rtg", Bytes(8, 'x'));
  ZuvPtr<IZResourceRequestHandler> handler =
      CreateHeld<IZResourceRequestHandler, IZResourceRequestHandler>(CLSID_ZResourceRequestHandler,
                                                                     IID_IZResourceRequestHandler);
  ASSERT_TRUE(handler);
  ZImage* image = nullptr;
  ASSERT_EQ(handler->LoadImage("pic.tga", &image), S_OK);
  EXPECT_EQ(image->GetRefCount(), 1);
  image->Release();

  image = reinterpret_cast<ZImage*>(&storage);
  EXPECT_EQ(handler->LoadImage("missing.tga", &image), kZuvCannotOpenFile);
  EXPECT_EQ(image, nullptr);
  IZTypedObject* graph = reinterpret_cast<IZTypedObject*>(&storage);
  EXPECT_EQ(handler->LoadGraph("scene.rtg", &graph), E_FAIL);
  EXPECT_EQ(graph, nullptr);
}

// A text scene loads as a graph set, which is no container: the manager
// keeps it as it is and hands it out from its table, under any letter case
// and through Load of an ".rtg" name.
TEST(ZResourceManagerContract, AGraphSetPassesThroughTheRealManager) {
  RealManager real;
  ZuvPtr<ZGraphSet> set = CreateHeld<ZGraphSet, IZGraphSet>(CLSID_ZGraphSet, IID_IZGraphSet);
  Held<ZGroup> root = Make<ZGroup>();
  ASSERT_EQ(set->Add(&kGraphSetKindGeometryGraph, root.Get(), nullptr), S_OK);
  real.Offer("Level.rtg", static_cast<IZGraphSet*>(set.Get()));

  ZuvPtr<IZTypedObject> loaded;
  ASSERT_EQ(real.Manager()->LoadGraph("Level.rtg", &loaded), S_OK);
  EXPECT_EQ(loaded.Get(), static_cast<IZGraphSet*>(set.Get()));
  EXPECT_EQ(loaded->GetClass(), &ZGraphSet::c_class);
  EXPECT_EQ(CountOf(loaded), 4);  // the test's two, the handler's and the table's
  ZuvPtr<IZTypedObject> again;
  ASSERT_EQ(real.Manager()->Load("LEVEL.RTG", &again), S_OK);
  EXPECT_EQ(again.Get(), loaded.Get());
  EXPECT_EQ(CountOf(loaded), 5);
  EXPECT_EQ(real.CachedCount(), 1u);
}
