// The resolve-references action against a resource-manager double:
// unresolved references load and are walked into, resolved ones are only
// walked, failures end the walk, and a reference reached again inside its
// own target is not entered twice. Then against the real manager: the
// reference counts after resolving, Collect afterwards, and a graph set
// refused. References are containers, not nodes:
// here they sit behind bin and container selectors.
#include <gtest/gtest.h>

#include "ZActionTestSupport.h"
#include "ZBinSelector.h"
#include "ZContainerSelector.h"
#include "ZEngineObjectSupport.h"
#include "ZExternalReference.h"
#include "ZGraphSet.h"
#include "ZImage.h"
#include "ZImageTestSupport.h"
#include "ZResolveReferencesAction.h"
#include "ZResourceManager.h"
#include "ZScnRequestHandlerDouble.h"
#include "ZScnResourceManagerDouble.h"
#include "ZScnTempStorage.h"
#include "ZuvLogCapture.h"

namespace {

ZExternalReference* Reference(TGraph& g, const std::string& label, const char* name) {
  ZExternalReference* reference = g.Add<ZExternalReference>(label);
  reference->SetResourceName(ZString(name));
  return reference;
}

ZBinSelector* Before(TGraph& g, const std::string& label, ZContainer* chain) {
  ZBinSelector* selector = g.Add<ZBinSelector>(label);
  selector->SetChain(chain);
  return selector;
}

bool LogEndsWith(const ZuvLogCapture& log, const std::string& text) {
  for (const std::string& line : log.Lines())
    if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
      return true;
  return false;
}

}  // namespace

using ZResolveReferences = WithResourceManager;

TEST_F(ZResolveReferences, LoadsEachReferenceAndWalksIntoItsTarget) {
  TGraph g;
  // The file "tree" holds a reference to the image "leaf".
  ZExternalReference* nested = Reference(g, "nested", "leaf");
  ZBinSelector* tree = Before(g, "tree", nested);
  Held<ZImage> leaf = Make<ZImage>();
  m_resources.Put("tree", tree);
  m_resources.Put("leaf", leaf);

  ZExternalReference* a = Reference(g, "a", "tree");
  ZContainerSelector* first = g.Add<ZContainerSelector>("first");
  first->m_Choices.Append(a);
  ZExternalReference* b = Reference(g, "b", "tree");
  ZBinSelector* second = Before(g, "second", b);

  Held<ZResolveReferencesAction> action = MakeAction<ZResolveReferencesAction>();
  EXPECT_EQ(action->Apply(first), S_OK);
  EXPECT_EQ(a->GetResolvedTarget(), tree);
  // A loaded image is a container: accepted as a target.
  EXPECT_EQ(nested->GetResolvedTarget(), leaf.Get());
  EXPECT_EQ(m_resources.m_asked, (std::vector<std::string>{"tree", "leaf"}));

  // The same name gives the same (cached) target; inside it the nested
  // reference is resolved already and only walked.
  EXPECT_EQ(action->Apply(second), S_OK);
  EXPECT_EQ(b->GetResolvedTarget(), tree);
  EXPECT_EQ(m_resources.m_asked, (std::vector<std::string>{"tree", "leaf", "tree"}));
  m_resources.m_asked.clear();
  EXPECT_EQ(action->Apply(a), S_OK);
  EXPECT_TRUE(m_resources.m_asked.empty());
}

// A failing load, or an object that is not a container, ends the walk with
// a negative result; what was resolved before stays resolved.
TEST_F(ZResolveReferences, FailuresEndTheWalk) {
  TGraph g;
  ZExternalReference* missing = Reference(g, "missing", "missing");
  m_resources.Put("outer", Before(g, "outerFile", missing));
  ZExternalReference* outer = Reference(g, "outer", "outer");
  Held<ZResolveReferencesAction> action = MakeAction<ZResolveReferencesAction>();
  EXPECT_EQ(action->Apply(Before(g, "root", outer)), static_cast<HRESULT>(0x90000004u));
  EXPECT_NE(outer->GetResolvedTarget(), nullptr);
  EXPECT_EQ(missing->GetResolvedTarget(), nullptr);

  // An archive whose root is an action, not a container.
  Held<TTraceAction> notAContainer = TTraceAction::Create(&g);
  m_resources.PutObject("sound", static_cast<IZTypedObject*>(notAContainer.Get()));
  ZExternalReference* sound = Reference(g, "sound", "sound");
  ZuvLogCapture log;
  EXPECT_EQ(action->Apply(sound), E_FAIL);
  EXPECT_EQ(sound->GetResolvedTarget(), nullptr);
  EXPECT_TRUE(LogEndsWith(log, "ZResolveReferencesActionImpl (134): "
                               "Invalid resource type in external reference!"));
}

// A manager set before Apply is used instead of the object manager's.
TEST_F(ZResolveReferences, UsesTheManagerItIsGiven) {
  TGraph g;
  ResourceManagerDouble own;
  Held<ZImage> image = Make<ZImage>();
  own.Put("picture", image);
  ZExternalReference* reference = Reference(g, "reference", "picture");
  Held<ZResolveReferencesAction> action = MakeAction<ZResolveReferencesAction>();
  EXPECT_EQ(action->SetResourceManager(&own), S_OK);
  EXPECT_EQ(action->Apply(reference), S_OK);
  EXPECT_EQ(reference->GetResolvedTarget(), image.Get());
  EXPECT_EQ(own.m_asked, std::vector<std::string>{"picture"});
  EXPECT_TRUE(m_resources.m_asked.empty());
  // The settings interface has no flags to set the manager through.
  IZActionSettings* settings = action.Get();
  EXPECT_EQ(settings->SetFlags(0x1234), E_NOTIMPL);
  action.Release();
  EXPECT_EQ(own.m_refs, 0);
}

// A file that refers back to itself is walked once, not without end.
TEST_F(ZResolveReferences, AReferenceInsideItsOwnTargetIsNotEnteredAgain) {
  TGraph g;
  ZExternalReference* back = Reference(g, "back", "loop");
  m_resources.Put("loop", Before(g, "loopFile", back));
  ZExternalReference* start = Reference(g, "start", "loop");
  Held<ZResolveReferencesAction> action = MakeAction<ZResolveReferencesAction>();
  EXPECT_EQ(action->Apply(start), S_OK);
  EXPECT_EQ(back->GetResolvedTarget(), start->GetResolvedTarget());
  EXPECT_EQ(m_resources.m_asked, (std::vector<std::string>{"loop", "loop"}));
  back->SetResolvedTarget(nullptr);  // the file and its reference hold each other
}

// With the real manager every load hands the action a reference, which it
// releases once the reference holds the target: the counts it does not own
// stay as they were, and the table's entries go with Collect once the
// graph is gone.
TEST(ZResolveReferencesWithTheManager, CountsStayRightAndCollectFreesWhatTheGraphHeld) {
  TempDefaultStorage storage;
  storage.Write("file.tga", Tga().Build());
  const uint32_t imagesBefore = ZImage::c_class.GetInstanceCount();
  ZResourceManager* manager = ZuvClassAccess::New<ZResourceManager>();
  manager->AddRef();
  {
    TGraph g;
    Held<ZImage> cached = Make<ZImage>();
    ASSERT_EQ(manager->AddImage("cached.tga", cached), S_OK);
    ZExternalReference* toCached = Reference(g, "toCached", "CACHED.tga");
    ZExternalReference* toFile = Reference(g, "toFile", "file.tga");

    Held<ZResolveReferencesAction> action = MakeAction<ZResolveReferencesAction>();
    ASSERT_EQ(action->SetResourceManager(manager), S_OK);
    ASSERT_EQ(action->Apply(toCached), S_OK);
    ASSERT_EQ(action->Apply(toFile), S_OK);
    EXPECT_EQ(toCached->GetResolvedTarget(), cached.Get());
    EXPECT_EQ(cached->GetRefCount(), 3);  // the test's, the table's and the target's
    ZContainer* fromFile = toFile->GetResolvedTarget();
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->GetClass(), &ZImage::c_class);
    EXPECT_EQ(fromFile->GetRefCount(), 2);  // the table's and the target's
    EXPECT_EQ(manager->GetImageCount(), 2u);
  }
  ASSERT_EQ(manager->Collect(), S_OK);
  EXPECT_EQ(manager->GetImageCount(), 0u);
  EXPECT_EQ(ZImage::c_class.GetInstanceCount(), imagesBefore);
  manager->Release();
}

// A text scene's graph set is no container: the reference stays open and
// the walk ends; the manager keeps the set, and only the set's holders
// keep a count on it.
TEST(ZResolveReferencesWithTheManager, AGraphSetIsRefused) {
  RequestHandlerDouble handler;
  ZuvPtr<ZGraphSet> set = CreateHeld<ZGraphSet, IZGraphSet>(CLSID_ZGraphSet, IID_IZGraphSet);
  handler.Offer("level.rtg", static_cast<IZGraphSet*>(set.Get()));
  ZResourceManager* manager = ZuvClassAccess::New<ZResourceManager>();
  manager->AddRef();
  manager->SetRequestHandler(&handler);
  {
    TGraph g;
    ZExternalReference* reference = Reference(g, "reference", "level.rtg");
    Held<ZResolveReferencesAction> action = MakeAction<ZResolveReferencesAction>();
    action->SetResourceManager(manager);
    ZuvLogCapture log;
    EXPECT_EQ(action->Apply(reference), E_FAIL);
    EXPECT_EQ(reference->GetResolvedTarget(), nullptr);
    EXPECT_TRUE(LogEndsWith(log, "Invalid resource type in external reference!"));
    EXPECT_EQ(manager->GetGraphCount(), 1u);
    set->AddRef();
    EXPECT_EQ(set->Release(), 3u);  // the test's, the handler's and the table's
  }
  manager->Release();
  EXPECT_EQ(handler.m_refs, 0);
}
