// The graph set: entries in insertion order, lookups by kind and index and
// by kind and name, removal, the references the entries hold, and the
// archive payload (round trip, shared objects, reading onto existing
// entries, damaged archives, entries that would make a set hold itself).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "IZuvmo.h"
#include "ZGraphSet.h"
#include "ZMemoryStream.h"
#include "ZNode.h"
#include "ZScnTestSupport.h"
#include "ZScnUnit.h"
#include "ZuvLogCapture.h"

namespace {

constexpr GUID kOther = ZuvGuid("B2000000-0000-4000-8000-0000000000A1");

ZuvPtr<IZGraphSet> NewGraphSet() {
  ZuvPtr<IZGraphSet> set;
  EXPECT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZGraphSet, IID_IZGraphSet,
                                          reinterpret_cast<void**>(&set)),
            S_OK);
  return set;
}

void Add(IZGraphSet* set, const GUID& kind, IZTypedObject* object, const char* name) {
  ZString text(name);
  ASSERT_EQ(set->Add(&kind, object, &text), S_OK);
}

ZuvPtr<IZTypedObject> Found(HRESULT hr, IZTypedObject* object) {
  ZuvPtr<IZTypedObject> held;
  held.Attach(object);
  return SUCCEEDED(hr) ? held : ZuvPtr<IZTypedObject>();
}

ZuvPtr<IZTypedObject> ByKind(IZGraphSet* set, const GUID& kind, uint32_t n) {
  IZTypedObject* object = nullptr;
  HRESULT hr = set->FindByKind(&kind, n, &object);
  return Found(hr, object);
}

ZuvPtr<IZTypedObject> ByName(IZGraphSet* set, const GUID& kind, const char* name) {
  IZTypedObject* object = nullptr;
  HRESULT hr = set->FindByName(&kind, name, &object);
  return Found(hr, object);
}

// The objects of the entries, in order.
std::vector<IZTypedObject*> Objects(IZGraphSet* set) {
  std::vector<IZTypedObject*> objects;
  for (uint32_t i = 0; i < set->GetCount(); ++i) {
    GUID kind{};
    IZTypedObject* object = nullptr;
    EXPECT_EQ(set->GetAt(i, &kind, &object), S_OK);
    objects.push_back(object);
    if (object) object->Release();
  }
  return objects;
}

IZTypedObject* AsTyped(ZContainer* container) { return container; }

// The root of an archive, held; null when the load fails.
ZuvPtr<IZTypedObject> LoadRoot(const Bytes& bytes, HRESULT* result = nullptr) {
  ZuvPtr<IZMemoryMappedStream> memory(
      ZuvCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  ZuvPtr<IZObjectInputStream> reader(ZuvCreateBinaryObjectInputStream());
  reader->SetStream(memory);
  IZTypedObject* root = nullptr;
  HRESULT hr = reader->ReadObject(&root, 0);
  if (result) *result = hr;
  ZuvPtr<IZTypedObject> held;
  held.Attach(root);
  return held;
}

ZuvPtr<IZGraphSet> AsGraphSet(IZTypedObject* object) {
  ZuvPtr<IZGraphSet> set;
  if (object) object->QueryInterface(IID_IZGraphSet, reinterpret_cast<void**>(&set));
  return set;
}

}  // namespace

TEST(ZGraphSet, IsCreatedByClassIdAndAnswersItsInterfaces) {
  ZuvPtr<IZGraphSet> set = NewGraphSet();
  ASSERT_TRUE(set);
  EXPECT_EQ(set->GetClass(), &ZGraphSet::c_class);
  EXPECT_STREQ(set->GetClass()->GetClassName(), "ZGraphSet");
  EXPECT_EQ(set->GetClass()->GetUnit(), &g_ZScnUnit);
  ZuvPtr<IZTypedObject> typed;
  EXPECT_EQ(set->QueryInterface(IID_IZTypedObject, reinterpret_cast<void**>(&typed)), S_OK);
  EXPECT_EQ(set->GetCount(), 0u);
}

TEST(ZGraphSet, KeepsEntriesInOrderAndFindsThemByKindAndName) {
  ZuvPtr<IZGraphSet> set = NewGraphSet();
  Held<ZGroup> a = Make<ZGroup>(), b = Make<ZGroup>(), c = Make<ZGroup>(), d = Make<ZGroup>();
  Add(set, kGraphSetKindGeometryGraph, a, "geometry");
  Add(set, kOther, b, "geometry");
  Add(set, kGraphSetKindGeometryGraph, c, "Geometry");
  Add(set, kGraphSetKindGeometryGraph, d, "geometry");

  EXPECT_EQ(set->GetCount(), 4u);
  EXPECT_EQ(Objects(set), (std::vector<IZTypedObject*>{a, b, c, d}));
  GUID kind{};
  IZTypedObject* object = nullptr;
  ASSERT_EQ(set->GetAt(1, &kind, &object), S_OK);
  EXPECT_EQ(kind, kOther);
  object->Release();

  EXPECT_EQ(set->CountOfKind(&kGraphSetKindGeometryGraph), 3u);
  EXPECT_EQ(set->CountOfKind(&kOther), 1u);
  EXPECT_EQ(set->CountOfKind(&kGraphSetKindAltGraph), 0u);

  const struct {
    const GUID* kind;
    uint32_t n;
    IZTypedObject* expected;
  } byKind[] = {{&kGraphSetKindGeometryGraph, 0, a}, {&kGraphSetKindGeometryGraph, 1, c},
                {&kGraphSetKindGeometryGraph, 2, d}, {&kOther, 0, b},
                {&kGraphSetKindGeometryGraph, 3, nullptr}, {&kGraphSetKindAltGraph, 0, nullptr}};
  for (const auto& row : byKind) {
    SCOPED_TRACE(row.n);
    IZTypedObject* out = a;  // overwritten with null on failure
    HRESULT hr = set->FindByKind(row.kind, row.n, &out);
    EXPECT_EQ(hr, row.expected ? S_OK : E_FAIL);
    EXPECT_EQ(out, row.expected);
    if (out) out->Release();
  }

  // Names match exactly and case-sensitively; the first of equal names wins.
  EXPECT_EQ(ByName(set, kGraphSetKindGeometryGraph, "geometry").Get(), AsTyped(a));
  EXPECT_EQ(ByName(set, kGraphSetKindGeometryGraph, "Geometry").Get(), AsTyped(c));
  EXPECT_EQ(ByName(set, kOther, "geometry").Get(), AsTyped(b));
  IZTypedObject* out = a;
  EXPECT_EQ(set->FindByName(&kGraphSetKindGeometryGraph, "GEOMETRY", &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(set->FindByName(&kGraphSetKindAltGraph, "geometry", &out), E_FAIL);
}

TEST(ZGraphSet, RemovesEntriesAndHoldsOneReferencePerEntry) {
  ZuvPtr<IZGraphSet> set = NewGraphSet();
  Held<ZGroup> a = Make<ZGroup>(), b = Make<ZGroup>(), c = Make<ZGroup>(), other = Make<ZGroup>();
  Add(set, kGraphSetKindGeometryGraph, a, "a");
  Add(set, kOther, other, "x");
  Add(set, kGraphSetKindGeometryGraph, b, "b");
  Add(set, kGraphSetKindGeometryGraph, c, "c");
  Add(set, kGraphSetKindGeometryGraph, a, "a again");
  EXPECT_EQ(a->GetRefCount(), 3);
  EXPECT_EQ(b->GetRefCount(), 2);

  // The second entry of the kind goes; the others keep their order.
  EXPECT_EQ(set->Remove(&kGraphSetKindGeometryGraph, 1), S_OK);
  EXPECT_EQ(Objects(set), (std::vector<IZTypedObject*>{a, other, c, a}));
  EXPECT_EQ(b->GetRefCount(), 1);
  EXPECT_EQ(set->Remove(&kGraphSetKindGeometryGraph, 3), E_FAIL);
  EXPECT_EQ(set->GetCount(), 4u);

  EXPECT_EQ(set->RemoveAt(0), S_OK);
  EXPECT_EQ(Objects(set), (std::vector<IZTypedObject*>{other, c, a}));
  EXPECT_EQ(a->GetRefCount(), 2);
  // An index past the end is refused rather than read.
  EXPECT_EQ(set->RemoveAt(3), E_INVALIDARG);
  IZTypedObject* out = a;
  GUID kind{};
  EXPECT_EQ(set->GetAt(3, &kind, &out), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);

  // A null object is an entry like any other.
  Add(set, kGraphSetKindAltGraph, nullptr, "empty");
  EXPECT_EQ(set->CountOfKind(&kGraphSetKindAltGraph), 1u);
  out = a;
  EXPECT_EQ(set->FindByName(&kGraphSetKindAltGraph, "empty", &out), S_OK);
  EXPECT_EQ(out, nullptr);

  set = nullptr;  // destruction releases every entry
  EXPECT_EQ(a->GetRefCount(), 1);
  EXPECT_EQ(c->GetRefCount(), 1);
  EXPECT_EQ(other->GetRefCount(), 1);
}

TEST(ZGraphSet, RoundTripsThroughAnArchiveWithSharedObjects) {
  ZuvPtr<IZGraphSet> inner = NewGraphSet();
  Held<ZGroup> model = Make<ZGroup>();
  model->SetName(ZString("model"));
  Add(inner, kGraphSetKindGeometryGraph, model, "geometry");
  Add(inner, kGraphSetKindAltGraph, model, "alt");

  ZuvPtr<IZGraphSet> outer = NewGraphSet();
  Add(outer, kGraphSetKindGraphSet, inner, "boat.rtg");
  Add(outer, kGraphSetKindGeometryGraph, model, "");
  Add(outer, kOther, nullptr, "nothing");

  HRESULT hr = E_FAIL;
  ZuvPtr<IZGraphSet> loaded = AsGraphSet(LoadRoot(SaveArchive(outer), &hr));
  ASSERT_EQ(hr, S_OK);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->GetCount(), 3u);
  const GUID kinds[] = {kGraphSetKindGraphSet, kGraphSetKindGeometryGraph, kOther};
  const char* names[] = {"boat.rtg", "", "nothing"};
  for (uint32_t i = 0; i < 3; ++i) {
    GUID kind{};
    IZTypedObject* object = nullptr;
    ASSERT_EQ(loaded->GetAt(i, &kind, &object), S_OK);
    ZuvPtr<IZTypedObject> held;
    held.Attach(object);
    EXPECT_EQ(kind, kinds[i]);
    EXPECT_EQ(ByName(loaded, kinds[i], names[i]).Get(), object) << names[i];
  }
  ZuvPtr<IZGraphSet> loadedInner = AsGraphSet(ByName(loaded, kGraphSetKindGraphSet, "boat.rtg"));
  ASSERT_TRUE(loadedInner);
  ZuvPtr<IZTypedObject> geometry = ByKind(loadedInner, kGraphSetKindGeometryGraph, 0);
  ASSERT_TRUE(geometry);
  // One object in the archive, one object after the load.
  EXPECT_EQ(geometry.Get(), ByKind(loadedInner, kGraphSetKindAltGraph, 0).Get());
  EXPECT_EQ(geometry.Get(), ByKind(loaded, kGraphSetKindGeometryGraph, 0).Get());
  EXPECT_EQ(geometry->GetClass(), &ZGroup::c_class);
  EXPECT_STREQ(static_cast<ZGroup*>(ZuvContainerOf(geometry))->GetName().GetText(), "model");
  EXPECT_FALSE(ByKind(loaded, kOther, 0));
}

namespace {

inline constexpr CLSID CLSID_TGraphSetPayload = ZuvGuid("B2000000-0000-4000-8000-0000000000A2");

// Writes the payload of a graph set of its choice, or a bare entry count;
// reads it into the graph set the test gives it beforehand, so that
// reading onto existing entries and damaged counts can be seen.
class TGraphSetPayload final : public ZuvObjectRootBase, public IZTypedObject {
  ZUV_DECLARE_CLASS(TGraphSetPayload)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream* stream) override {
    if (c_source) return c_source->Write(stream);
    return stream->WriteCount(c_bareCount);
  }
  HRESULT Read(IZObjectInputStream* stream) override {
    c_readResult = c_target->Read(stream);
    return c_readResult;
  }

  static inline IZGraphSet* c_source = nullptr;
  static inline uint32_t c_bareCount = 0;
  static inline IZGraphSet* c_target = nullptr;
  static inline HRESULT c_readResult = S_OK;

 private:
  TGraphSetPayload() = default;
  ~TGraphSetPayload() = default;
};

ZUV_IMPLEMENT_CLASS(TGraphSetPayload, TGraphSetPayload, CLSID_TGraphSetPayload, g_ZScnUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(TGraphSetPayload)
  ZUV_INTERFACE_ENTRY(IZTypedObject)
ZUV_END_INTERFACE_MAP()

// The archive of a graph set's payload under a TGraphSetPayload root, or
// of a bare entry count.
Bytes PayloadArchive(IZGraphSet* source, uint32_t bareCount = 0) {
  TGraphSetPayload::c_source = source;
  TGraphSetPayload::c_bareCount = bareCount;
  ZuvPtr<IUnknown> root(TGraphSetPayload::c_class._CreateInstance());
  ZuvPtr<IZTypedObject> typed;
  root->QueryInterface(IID_IZTypedObject, reinterpret_cast<void**>(&typed));
  Bytes bytes = SaveArchive(typed);
  TGraphSetPayload::c_source = nullptr;
  return bytes;
}

// Reads the archive's payload into the target; the payload's own result.
HRESULT ReadPayloadInto(const Bytes& bytes, IZGraphSet* target) {
  TGraphSetPayload::c_target = target;
  TGraphSetPayload::c_readResult = E_UNEXPECTED;
  LoadRoot(bytes);
  TGraphSetPayload::c_target = nullptr;
  return TGraphSetPayload::c_readResult;
}

}  // namespace

TEST(ZGraphSet, ReadingAppendsBehindTheEntriesAlreadyThere) {
  ZuvPtr<IZGraphSet> source = NewGraphSet();
  Held<ZGroup> a = Make<ZGroup>(), b = Make<ZGroup>();
  Add(source, kGraphSetKindGeometryGraph, a, "a");
  Add(source, kOther, b, "b");
  Bytes bytes = PayloadArchive(source);

  ZuvPtr<IZGraphSet> target = NewGraphSet();
  Held<ZGroup> kept = Make<ZGroup>();
  Add(target, kGraphSetKindGeometryGraph, kept, "kept");
  EXPECT_EQ(ReadPayloadInto(bytes, target), S_OK);
  ASSERT_EQ(target->GetCount(), 3u);
  EXPECT_EQ(Objects(target)[0], AsTyped(kept));
  EXPECT_EQ(ByKind(target, kGraphSetKindGeometryGraph, 1)->GetClass(), &ZGroup::c_class);
  EXPECT_TRUE(ByName(target, kGraphSetKindGeometryGraph, "a"));
  EXPECT_TRUE(ByName(target, kOther, "b"));

  // No entries: the count's result.
  ZuvPtr<IZGraphSet> empty = NewGraphSet();
  ZuvPtr<IZGraphSet> into = NewGraphSet();
  EXPECT_EQ(ReadPayloadInto(PayloadArchive(empty), into), S_OK);
  EXPECT_EQ(into->GetCount(), 0u);
}

TEST(ZGraphSet, DamagedArchivesFailWithoutReadingPastTheEnd) {
  // A count of more entries than the bytes left can hold.
  ZuvPtr<IZGraphSet> target = NewGraphSet();
  EXPECT_EQ(ReadPayloadInto(PayloadArchive(nullptr, 0x0FFFFFFF), target), E_FAIL);
  EXPECT_EQ(target->GetCount(), 0u);

  // Cut short anywhere inside the payload: the load fails cleanly.
  ZuvPtr<IZGraphSet> source = NewGraphSet();
  Held<ZGroup> a = Make<ZGroup>();
  Add(source, kGraphSetKindGeometryGraph, a, "a");
  Add(source, kGraphSetKindAltGraph, a, "b");
  Bytes whole = SaveArchive(source);
  for (size_t cut = 1; cut < whole.size(); cut += 7) {
    Bytes part(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(whole.size() - cut));
    HRESULT hr = S_OK;
    ZuvPtr<IZTypedObject> root = LoadRoot(part, &hr);
    EXPECT_LT(hr, 0) << "cut " << cut;
  }
}

// Sets that hold each other in a file would keep each other, and all they
// hold, alive for good: the entry that closes the loop is left out, with a
// line in the log, and everything goes with the last outside reference.
// A set shared by two others is no loop and stays.
TEST(ZGraphSet, AnEntryThatWouldMakeASetHoldItselfIsLeftOutAndTheLoadCanGo) {
  struct Case {
    const char* label;
    // The sets "root", "a" and "b" are made empty; the case files them in
    // one another (after a group "g" that root holds first).
    std::vector<std::pair<int, int>> links;  // holder, held: 0 root, 1 a, 2 b
    std::vector<const char*> leftOut;        // "holder>held" entries left out
  };
  const std::vector<Case> cases = {
      {"the root holds itself", {{0, 0}, {0, 1}}, {"root>root"}},
      {"a set the root holds holds the root", {{0, 1}, {1, 0}}, {"a>root"}},
      {"a set the root holds holds itself", {{0, 1}, {1, 1}}, {"a>a"}},
      {"a loop through two sets", {{0, 1}, {1, 2}, {2, 0}}, {"b>root"}},
      {"a set shared by two others", {{0, 1}, {0, 2}, {1, 2}}, {}},
  };
  const char* const names[] = {"root", "a", "b"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ZuvPtr<IZGraphSet> sets[] = {NewGraphSet(), NewGraphSet(), NewGraphSet()};
    Held<ZGroup> group = Make<ZGroup>();
    Add(sets[0], kGraphSetKindGeometryGraph, group, "g");
    for (const auto& [holder, held] : c.links)
      Add(sets[holder], kGraphSetKindGraphSet, sets[held], (std::string(names[holder]) + ">" + names[held]).c_str());
    const Bytes bytes = SaveArchive(sets[0]);
    for (ZuvPtr<IZGraphSet>& set : sets)  // the loops written, broken here
      while (set->GetCount()) set->RemoveAt(0);

    ZuvLogCapture log;
    HRESULT hr = E_FAIL;
    ZuvPtr<IZGraphSet> root = AsGraphSet(LoadRoot(bytes, &hr));
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(root);
    // Every entry but those left out, found under its name.
    std::vector<std::string> missing;
    std::vector<ZuvPtr<IZGraphSet>> pending{root};
    std::vector<IZGraphSet*> seen;
    size_t entries = 0;
    while (!pending.empty()) {
      ZuvPtr<IZGraphSet> set = pending.back();
      pending.pop_back();
      if (std::find(seen.begin(), seen.end(), set.Get()) != seen.end()) continue;
      seen.push_back(set);
      entries += set->GetCount();
      for (IZTypedObject* object : Objects(set))
        if (ZuvPtr<IZGraphSet> inner = AsGraphSet(object)) pending.push_back(inner);
    }
    EXPECT_EQ(entries, 1 + c.links.size() - c.leftOut.size());
    // The one entry that closes the loop is named by the set it leaves.
    size_t cut = 0;
    for (const std::string& line : log.Lines())
      if (line.find("Damaged archive: object ") != std::string::npos &&
          line.find("(ZGraphSet)") != std::string::npos &&
          line.find(": 1 reference left out") != std::string::npos)
        ++cut;
    EXPECT_EQ(cut, c.leftOut.size());
    if (c.leftOut.empty()) {
      EXPECT_EQ(log.Lines(), std::vector<std::string>{});
    }
    // Which entry was left out: the one leading back along the way from
    // the root.
    for (const char* name : c.leftOut) {
      for (IZGraphSet* set : seen)
        EXPECT_FALSE(ByName(set, kGraphSetKindGraphSet, name)) << name;
    }

    // The group read is held by the root set alone, and so goes with it.
    ZuvPtr<IZTypedObject> loadedGroup = ByName(root, kGraphSetKindGeometryGraph, "g");
    ASSERT_TRUE(loadedGroup);
    ZContainer* container = ZuvContainerOf(loadedGroup);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetRefCount(), 2);
    root = nullptr;
    EXPECT_EQ(container->GetRefCount(), 1);
  }
}
