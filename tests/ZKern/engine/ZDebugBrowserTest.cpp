// The debug browser: HTML manipulators and anchors, the publisher classes
// and the inert browse and statistics managers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HTML.h"
#include "IZuvmo.h"
#include "ZBrowseManager.h"
#include "ZCallbackPublisher.h"
#include "ZKernUnit.h"
#include "ZNullStream.h"
#include "ZRootPublisher.h"
#include "ZStatisticsManager.h"
#include "ZString.h"
#include "ZStringStream.h"
#include "ZTextStream.h"
#include "ZuvPtr.h"

namespace {

// Runs write against a text stream over a string stream over a ZString and returns the text,
// copied by its length.
std::string Html(const std::function<void(ZTextStream&)>& write) {
  ZString text;
  ZStringStream stream(&text);
  ZTextStream out(&stream);
  write(out);
  return std::string(text.GetText(), text.GetLength());
}

// Attach takes over the reference QueryInterface added, so no extra AddRef is needed; a null
// object or a failed query gives an empty pointer.
template <class I>
ZuvPtr<I> Query(IUnknown* object, REFIID iid) {
  void* out = nullptr;
  ZuvPtr<I> held;
  if (object && SUCCEEDED(object->QueryInterface(iid, &out))) held.Attach(static_cast<I*>(out));
  return held;
}

// Block end tags begin with a newline of their own, while the list end tags and ListItem and
// HorizLine do not.
TEST(HTML, ManipulatorsWriteTheirTags) {
  struct Row {
    ZTextStream& (*manipulator)(ZTextStream&);
    const char* text;
  };
  const Row rows[] = {
      {&HTML::StartHtml, "<HTML>\n"},
      {&HTML::EndHtml, "\n</HTML>\n"},
      {&HTML::StartHead, "<HEAD>\n"},
      {&HTML::EndHead, "\n</HEAD>\n"},
      {&HTML::StartBody, "<BODY>\n"},
      {&HTML::EndBody, "\n</BODY>\n"},
      {&HTML::StartCode, "<CODE>\n"},
      {&HTML::EndCode, "\n</CODE>\n"},
      {&HTML::StartPreformatted, "<PRE>\n"},
      {&HTML::EndPreformatted, "\n</PRE>\n"},
      {&HTML::StartUList, "<UL>\n"},
      {&HTML::EndUList, "</UL>\n"},
      {&HTML::StartOList, "<OL>\n"},
      {&HTML::EndOList, "</OL>\n"},
      {&HTML::ListItem, "<LI>"},
      {&HTML::HorizLine, "<HR>"},
  };
  for (const Row& row : rows) {
    // Written as a manipulator, and the stream comes back for chaining.
    EXPECT_EQ(Html([&](ZTextStream& s) { s << row.manipulator << "|"; }),
              std::string(row.text) + "|");
  }
}

// HtmlVersion writes the doctype line, and an Anchor with a null title leaves out the title
// attribute.
TEST(HTML, APageOfManipulatorsAndAnchors) {
  std::string page = Html([](ZTextStream& s) {
    s << HTML::HtmlVersion << HTML::StartHtml << HTML::StartBody << HTML::StartUList
      << HTML::ListItem << HTML::Anchor{"Log", "/log.html", "The log"} << HTML::ListItem
      << HTML::Anchor{"Classes", "/classes.html", nullptr} << HTML::EndUList << HTML::HorizLine
      << HTML::EndBody << HTML::EndHtml;
  });
  // "<HR>" is followed by "\n</BODY>" only because EndBody opens with its own newline, and EndHtml
  // adds another before "</HTML>".
  EXPECT_EQ(page,
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
            "\"http://www.w3.org/TR/html4/strict.dtd\">\n"
            "<HTML>\n<BODY>\n<UL>\n"
            "<LI><A href=\"/log.html\" title=\"The log\">Log</A>"
            "<LI><A href=\"/classes.html\">Classes</A></UL>\n"
            "<HR>\n</BODY>\n\n</HTML>\n");
}

// Each debug-browser class record must report its name, category, class id, the ZKern unit and
// version 1.
TEST(DebugBrowser, ClassRecords) {
  struct Row {
    ZuvClass* record;
    const char* name;
    ComponentCategoryEnum category;
    const CLSID* clsid;
  };
  const Row rows[] = {
      {&ZBrowseManager::c_class, "ZBrowseManager", kComponentCategorySingleton,
       &CLSID_ZBrowseManager},
      {&ZRootPublisher::c_class, "ZRootPublisher", kComponentCategorySingleton,
       &CLSID_ZRootPublisher},
      {&ZCallbackPublisher::c_class, "ZCallbackPublisher", kComponentCategoryClass,
       &CLSID_ZCallbackPublisher},
      {&ZStatisticsManager::c_class, "ZStatisticsManager", kComponentCategorySingleton,
       &CLSID_ZStatisticsManager},
  };
  for (const Row& row : rows) {
    EXPECT_STREQ(row.record->GetClassName(), row.name);
    EXPECT_EQ(row.record->GetCategory(), row.category) << row.name;
    EXPECT_EQ(*row.record->GetClsId(), *row.clsid) << row.name;
    EXPECT_EQ(row.record->GetUnit(), &g_ZKernUnit) << row.name;
    EXPECT_EQ(row.record->GetVersion(), 1u) << row.name;
    // Registered with the object manager under its class id.
    EXPECT_EQ(ZuvGetZuvmo()->FindClass(*row.clsid), row.record) << row.name;
  }
}

// Whatever the callback returns is this value, so the test sees whether the publisher passes the
// result back unchanged.
HRESULT c_lastResult = 0;
std::string c_lastRequest;
IZStream* c_lastStream = nullptr;

HRESULT RecordingCallback(const char* request, IZStream* out) {
  c_lastRequest = request;
  c_lastStream = out;
  return c_lastResult;
}

// The publisher is reached through both its own interface and IZPublisher, and both routes must
// reach the same callback.
TEST(ZCallbackPublisher, HandsRequestsToItsCallback) {
  void* out = nullptr;
  ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZCallbackPublisher, IID_IZCallbackPublisher, &out),
            S_OK);
  ZuvPtr<IZCallbackPublisher> publisher;
  publisher.Attach(static_cast<IZCallbackPublisher*>(out));
  ZuvPtr<IZPublisher> plain = Query<IZPublisher>(publisher, IID_IZPublisher);
  ASSERT_NE(plain.Get(), nullptr);
  ASSERT_NE(publisher->GetPublisherInfo(), nullptr);
  // The publisher info carries the value 1.
  EXPECT_EQ(publisher->GetPublisherInfo()->value, 1u);

  ZuvPtr<IZStream> stream;
  // A null stream serves as the output handed to each request.
  stream.Attach(static_cast<IZStream*>(ZuvInternalCreateInstance(CLSID_ZNullStream)));
  stream->AddRef();
  EXPECT_EQ(plain->HandleRequest("/page", stream), E_FAIL);  // no callback yet

  EXPECT_EQ(publisher->SetCallback(&RecordingCallback), S_OK);
  // 5 is not an error code, which shows the callback's result comes back as it is.
  c_lastResult = 5;
  EXPECT_EQ(plain->HandleRequest("/page", stream), 5);
  EXPECT_EQ(c_lastRequest, "/page");
  EXPECT_EQ(c_lastStream, stream.Get());
  c_lastResult = E_INVALIDARG;
  // A null stream is passed on to the callback, whose E_INVALIDARG the publisher returns.
  EXPECT_EQ(publisher->HandleRequest("/other", nullptr), E_INVALIDARG);
  EXPECT_EQ(c_lastRequest, "/other");

  // Clearing the callback puts the publisher back to failing every request.
  EXPECT_EQ(publisher->SetCallback(nullptr), S_OK);
  EXPECT_EQ(publisher->HandleRequest("/page", stream), E_FAIL);
}

// Every operation reports success except HandleRequest, and nothing is recorded.
TEST(ZBrowseManager, AnswersZeroExceptForRequests) {
  IUnknown* singleton = ZuvGetZuvmo()->GetSingleton(CLSID_ZBrowseManager);
  ZuvPtr<IZBrowseManager> manager = Query<IZBrowseManager>(singleton, IID_IZBrowseManager);
  ASSERT_NE(manager.Get(), nullptr);
  EXPECT_EQ(ZuvGetZuvmo()->GetSingleton(CLSID_ZBrowseManager), singleton);

  ZuvPtr<IZStream> stream;
  stream.Attach(static_cast<IZStream*>(ZuvInternalCreateInstance(CLSID_ZNullStream)));
  stream->AddRef();
  // The lambdas call through this raw pointer, which stays valid while manager holds its
  // reference.
  IZBrowseManager* m = manager;
  // The eleven operations in slot order; only the eighth fails.
  const std::vector<std::function<HRESULT()>> operations = {
      [&] { return m->RegisterRoot("root"); },
      [&] { return m->UnregisterRoot("root"); },
      [&] { return m->RegisterObject(stream); },
      [&] { return m->UnregisterObject(stream); },
      [&] { return m->RegisterInterfacePage("ZFile", "Files", IID_IZStream); },
      [&] { return m->UnregisterInterfacePage("ZFile", "Files"); },
      [&] { return m->Start(8080); },
      [&] { return m->HandleRequest("/", stream); },
      [&] { return m->Poll(); },
      [&] { return m->Stop(); },
      [&] { return m->Reset(); },
  };
  ASSERT_EQ(operations.size(), 11u);
  // Index 7 is HandleRequest, the one operation expected to fail.
  for (size_t i = 0; i < operations.size(); ++i)
    EXPECT_EQ(operations[i](), i == 7 ? E_FAIL : S_OK) << "operation " << i + 1;

  // Nothing was kept: no lists grew and the object holds no extra reference.
  auto* object = static_cast<ZBrowseManager*>(m);
  EXPECT_EQ(object->GetRootCount(), 0u);
  EXPECT_EQ(object->GetObjectCount(), 0);
  EXPECT_EQ(object->GetInterfacePageCount(), 0u);
  // AddRef followed by Release reports the current count without changing it; 1 means
  // RegisterObject left no reference of the manager's on the stream.
  stream->AddRef();
  EXPECT_EQ(stream->Release(), 1u);
  EXPECT_EQ(object->GetClass(), &ZBrowseManager::c_class);
}

TEST(ZRootPublisher, HoldsTheBrowseManagerAndPublishesNothing) {
  IUnknown* browse = ZuvGetZuvmo()->GetSingleton(CLSID_ZBrowseManager);
  ASSERT_NE(browse, nullptr);
  // Records the browse manager's reference count before the root publisher is fetched.
  browse->AddRef();
  ULONG before = browse->Release();

  ZuvPtr<IZPublisher> root =
      Query<IZPublisher>(ZuvGetZuvmo()->GetSingleton(CLSID_ZRootPublisher), IID_IZPublisher);
  ASSERT_NE(root.Get(), nullptr);
  auto* object = static_cast<ZRootPublisher*>(root.Get());
  EXPECT_EQ(object->GetBrowseManager(),
            Query<IZBrowseManager>(browse, IID_IZBrowseManager).Get());
  // One reference more on the browse manager: the publisher's.
  browse->AddRef();
  // The count is one above before, the reference the root publisher holds on the browse manager.
  EXPECT_EQ(browse->Release(), before + 1);

  // The root publisher fails every request and has no publisher info.
  EXPECT_EQ(root->HandleRequest("/", nullptr), E_FAIL);
  EXPECT_EQ(root->GetPublisherInfo(), nullptr);
}

// The statistics manager is one object, whose class record is its own.
TEST(ZStatisticsManager, IsASingletonWithOnlyItsClass) {
  IUnknown* singleton = ZuvGetZuvmo()->GetSingleton(CLSID_ZStatisticsManager);
  ZuvPtr<IZStatisticsManager> statistics =
      Query<IZStatisticsManager>(singleton, IID_IZStatisticsManager);
  ASSERT_NE(statistics.Get(), nullptr);
  EXPECT_EQ(statistics->GetClass(), &ZStatisticsManager::c_class);
  EXPECT_EQ(ZuvGetZuvmo()->GetSingleton(CLSID_ZStatisticsManager), singleton);
}

}  // namespace
