// Container payloads in object archives: their exact bytes, round trips of
// every field type, and damaged payloads that fail the load cleanly.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ArchiveBytes.h"
#include "IZObjectStream.h"
#include "ZBoxTestClasses.h"
#include "ZMemoryStream.h"
#include "ZuvLittleEndian.h"
#include "ZuvLogCapture.h"
#include "ZuvPtr.h"

namespace {

Bytes Save(IZTypedObject* root, HRESULT* result = nullptr) {
  ZuvPtr<IZMemoryMappedStream> memory(ZuvCreateMemoryStream(false));
  ZuvPtr<IZObjectOutputStream> writer(ZuvCreateBinaryObjectOutputStream());
  writer->SetStream(memory);
  HRESULT hr = writer->WriteObject(root, 0);
  if (result) *result = hr;
  EXPECT_EQ(hr, S_OK);
  ZStreamStats stats{};
  memory->Stat(&stats);
  ZStreamBuffer buffer{};
  memory->GetBuffer(&buffer);
  return Bytes(buffer.data, buffer.data + stats.size);
}

// Loads the archive; the root (null on failure) holds the caller's reference.
template <class T>
Held<T> Load(const Bytes& bytes, HRESULT* result) {
  ZuvPtr<IZMemoryMappedStream> memory(
      ZuvCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  ZuvPtr<IZObjectInputStream> reader(ZuvCreateBinaryObjectInputStream());
  reader->SetStream(memory);
  IZTypedObject* root = nullptr;
  *result = reader->ReadObject(&root, 0);
  Held<T> held;
  held.Attach(static_cast<T*>(ZuvContainerOf(root)));
  return held;
}

// The parts of an archive that the payload tests look at.
struct Archive {
  std::map<std::string, uint32_t> strings;  // text -> index
  size_t payloadAt = 0;
};

Archive Parse(const Bytes& bytes) {
  Archive archive;
  size_t at = 64 + 64 * size_t{U32At(bytes, 24)};
  at += 16 + U32At(bytes, at + 8);
  uint32_t count = U32At(bytes, at + 4);
  uint32_t dataSize = U32At(bytes, at + 8);
  size_t offsets = at + 12;
  size_t data = offsets + 4 * size_t{count};
  for (uint32_t i = 0; i < count; ++i)
    archive.strings[reinterpret_cast<const char*>(bytes.data() + data + U32At(bytes, offsets + 4 * i))] = i;
  archive.payloadAt = data + dataSize;
  return archive;
}

// The root's payload: the first object's bytes, `size` of them.
Bytes RootPayload(const Bytes& bytes, size_t size) {
  size_t at = Parse(bytes).payloadAt;
  EXPECT_LE(at + size, bytes.size());
  return Bytes(bytes.begin() + static_cast<ptrdiff_t>(at),
               bytes.begin() + static_cast<ptrdiff_t>(std::min(bytes.size(), at + size)));
}

void PutFloat(Bytes& out, float value) { PutU32(out, std::bit_cast<uint32_t>(value)); }

Bytes Header(uint8_t flags = 0, uint8_t flags2 = 0) { return {'C', 'T', 'N', 'R', flags, flags2, 0}; }

TEST(ZContainerPayload, APlainContainerIsItsTagAndFlags) {
  Held<ZContainer> plain;
  plain.Attach(ZuvContainerOf(ZContainer::c_class._CreateInstance()));
  plain->AddRef();
  plain->SetFlags(kContainerFlagShared | kContainerFlagIgnore);
  plain->SetFlags2(0x80);
  Bytes bytes = Save(plain);
  EXPECT_EQ(bytes.size() - Parse(bytes).payloadAt, 7u);
  EXPECT_EQ(RootPayload(bytes, 7), Header(5, 0x80));
  HRESULT hr = E_FAIL;
  Held<ZContainer> loaded = Load<ZContainer>(bytes, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(loaded->GetFlags(), 5);
  EXPECT_EQ(loaded->GetFlags2(), 0x80);
}

// A group with a core and two children: the core (its own level), the
// children (the interior level), then bounds, bound mode and name.
TEST(ZContainerPayload, AGroupWritesItsLevelsFromTheMostDerivedUp) {
  Held<TGroup> group = Make<TGroup>();
  Held<TCore> core = Make<TCore>();
  Held<TNode> first = Make<TNode>();
  Held<TNode> second = Make<TNode>();
  group->SetCore(core);
  group->m_Children.Append(first);
  group->m_Children.Append(second);
  group->SetBounds(ZBoundSphere(ZVector3(1, 2, 3), 4));
  group->SetBoundMode(kTUpdateModeStatic);
  group->SetName(ZString("group"));
  Bytes bytes = Save(group);
  Archive archive = Parse(bytes);

  // Objects are numbered by class in the order the classes were met: the
  // group (1), its base TNode with the two children (2, 3), then the core (4).
  Bytes expected = Header();
  PutCount(expected, 4);
  PutCount(expected, 2);
  PutCount(expected, 2);
  PutCount(expected, 3);
  for (float f : {1.0f, 2.0f, 3.0f, 4.0f}) PutFloat(expected, f);
  PutU32(expected, kTUpdateModeStatic);
  PutCount(expected, archive.strings.at("group"));
  EXPECT_EQ(RootPayload(bytes, expected.size()), expected);

  HRESULT hr = E_FAIL;
  Held<TGroup> loaded = Load<TGroup>(bytes, &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_NE(loaded->GetCore(), nullptr);
  EXPECT_EQ(loaded->GetCore()->GetRefCount(), 1);
  EXPECT_EQ(loaded->m_Children.GetCount(), 2u);
  EXPECT_EQ(loaded->m_Children[0]->GetContainerClass(), &TNode::c_class);
  EXPECT_EQ(loaded->GetBounds().radius, 4.0f);
  EXPECT_EQ(loaded->GetBoundMode(), kTUpdateModeStatic);
  EXPECT_STREQ(loaded->GetName(), "group");
  // Loading runs no setter of the class.
  EXPECT_FALSE(loaded->IsDirty());
}

TEST(ZContainerPayload, SmallCases) {
  // A null reference is index 0.
  Held<TGroup> group = Make<TGroup>();
  EXPECT_EQ(RootPayload(Save(group), 9), Concat({Header(), {0x00, 0x00}}));

  // A class whose only field is not persisted writes 7 bytes and reads back
  // its constructed value.
  Held<TTransient> transient = Make<TTransient>();
  transient->SetCounter(9);
  Bytes bytes = Save(transient);
  EXPECT_EQ(bytes.size() - Parse(bytes).payloadAt, 7u);
  HRESULT hr = E_FAIL;
  Held<TTransient> loaded = Load<TTransient>(bytes, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(loaded->GetCounter(), 5u);

  // Empty arrays are one byte 0 each; 200 uint16 elements are C8 01 and
  // 400 bytes; the run-time array is left out.
  Held<TArrays> arrays = Make<TArrays>();
  bytes = Save(arrays);
  EXPECT_EQ(bytes.size() - Parse(bytes).payloadAt, 7u + 9u);
  uint16_t* shorts = arrays->m_Shorts.Edit(200);
  for (uint16_t i = 0; i < 200; ++i) shorts[i] = static_cast<uint16_t>(0x100 + i);
  arrays->m_Transient.Append(1);
  bytes = Save(arrays);
  Bytes expected = Concat({Header(), {0x00, 0xC8, 0x01}});
  for (uint16_t i = 0; i < 200; ++i) PutU16(expected, static_cast<uint16_t>(0x100 + i));
  expected.resize(expected.size() + 7, 0);
  EXPECT_EQ(bytes.size() - Parse(bytes).payloadAt, expected.size());
  EXPECT_EQ(RootPayload(bytes, expected.size()), expected);
}

TEST(ZContainerPayload, EveryFieldTypeRoundTrips) {
  Held<TAllTypes> all = Make<TAllTypes>();
  Held<TA> target = Make<TA>();
  Held<TThing> thing;
  thing.Attach(ZuvClassAccess::New<TThing>());
  thing->AddRef();
  thing->which = 42;
  all->SetBool(false);
  all->SetInt8(-100);
  all->SetUint64(0xFEDCBA9876543210ull);
  all->SetEnum(7);
  all->SetFloat64(-0.125);
  all->SetPointer(all.Get());
  all->SetCtr(target);
  all->SetInterface(thing);
  all->SetString(ZString("a string"));
  all->SetAtomString(ZAtomString(ZString("an atom")));
  all->SetColor3ub(ZColor3ub(9, 8, 7));
  all->SetNormal4f(ZVector4(0.5f, 0.25f, 0.125f, 2));
  all->SetMatrix43f(ZMatrix43(ZMatrix3(1, 2, 3, 4, 5, 6, 7, 8, 9), ZVector3(10, 11, 12)));
  all->SetFrustum(ZFrustum(-2, 2, -3, 3, 0.5f, 500, true));
  all->SetRay(ZRay(ZVector3(1, 2, 3), ZVector3(0, 0, 1), false));
  Bytes bytes = Save(all);
  HRESULT hr = E_FAIL;
  Held<TAllTypes> loaded = Load<TAllTypes>(bytes, &hr);
  ASSERT_EQ(hr, S_OK);
  const ZContainerClass& record = TAllTypes::c_class;
  for (uint32_t i = 0; i < record.GetFlattenedFieldCount(); ++i) {
    const ZFieldDescriptor* field = record.GetEnumField(i);
    ZFieldKind kind = field->GetType()->GetKind();
    if (kind == kZFieldPointer || kind == kZFieldCtr || kind == kZFieldInterface ||
        kind == kZFieldString)
      continue;
    EXPECT_TRUE(field->Compare(all, loaded)) << field->GetName();
  }
  // A pointer is four zero bytes in the file and null in memory.
  EXPECT_EQ(loaded->GetPointer(), nullptr);
  EXPECT_STREQ(loaded->GetString(), "a string");
  EXPECT_EQ(loaded->GetCtr()->GetContainerClass(), &TA::c_class);
  // The interface field holds the interface it names, not the object's
  // IZTypedObject: a call through it reaches IZTestThing.
  ASSERT_NE(loaded->GetInterface(), nullptr);
  EXPECT_EQ(loaded->GetInterface()->Which(), 42);
}

TEST(ZContainerPayload, ArraysOfEveryKindRoundTrip) {
  Held<TArrays> arrays = Make<TArrays>();
  Held<TA> item = Make<TA>();
  Held<TThing> thing;
  thing.Attach(ZuvClassAccess::New<TThing>());
  thing->AddRef();
  thing->which = 5;
  arrays->m_Floats.Append(1.25f);
  arrays->m_Bools.Append(true);
  arrays->m_Bools.Append(false);
  arrays->m_Coords.Append(ZVector3(1, 2, 3));
  arrays->m_Names.Append(ZString("name"));
  arrays->m_Items.Append(item);
  arrays->m_Items.Append(nullptr);
  arrays->m_Things.Append(thing);
  arrays->m_Pointers.Append(arrays.Get());
  arrays->m_Frusta.Append(ZFrustum(1, 2, 3, 4, 5, 6, true));
  Bytes bytes = Save(arrays);
  HRESULT hr = E_FAIL;
  Held<TArrays> loaded = Load<TArrays>(bytes, &hr);
  ASSERT_EQ(hr, S_OK);
  for (const char* name : {"Floats", "Bools", "Coords"})
    EXPECT_TRUE(TArrays::c_class.FindField(name)->Compare(arrays, loaded)) << name;
  EXPECT_STREQ(loaded->m_Names[0], "name");
  ASSERT_EQ(loaded->m_Items.GetCount(), 2u);
  EXPECT_EQ(loaded->m_Items[0]->GetContainerClass(), &TA::c_class);
  EXPECT_EQ(loaded->m_Items[1], nullptr);
  EXPECT_EQ(loaded->m_Things[0]->Which(), 5);
  EXPECT_EQ(loaded->m_Pointers[0], nullptr);
  EXPECT_TRUE(loaded->m_Frusta[0].orthographic);
  EXPECT_EQ(loaded->m_Frusta[0].far, 6.0f);
}

TEST(ZContainerPayload, ReadingIgnoresTheTagAndTheThirdByteAndNormalisesBools) {
  Held<TArrays> arrays = Make<TArrays>();
  arrays->m_Bools.Append(true);
  Bytes bytes = Save(arrays);
  size_t at = Parse(bytes).payloadAt;
  bytes[at] = 'X';
  bytes[at + 6] = 0x5A;
  // The bool array: count 1, then a byte 2 (floats and shorts are empty).
  ASSERT_EQ(bytes[at + 9], 1);
  bytes[at + 10] = 2;
  HRESULT hr = E_FAIL;
  Held<TArrays> loaded = Load<TArrays>(bytes, &hr);
  ASSERT_EQ(hr, S_OK);
  uint8_t stored = 0xFF;
  std::memcpy(&stored, loaded->m_Bools.GetData(), 1);
  EXPECT_EQ(stored, 1);
}

// A payload edited in place: the bytes of `archive` from the root's payload
// at `at` on are replaced.
Bytes Damage(Bytes archive, size_t at, const Bytes& replacement, bool truncate) {
  size_t start = Parse(archive).payloadAt + at;
  if (truncate) archive.resize(start);
  archive.insert(archive.begin() + static_cast<ptrdiff_t>(start), replacement.begin(),
                 replacement.end());
  if (!truncate)
    archive.erase(archive.begin() + static_cast<ptrdiff_t>(start + replacement.size()),
                  archive.begin() + static_cast<ptrdiff_t>(start + 2 * replacement.size()));
  return archive;
}

TEST(ZContainerPayload, DamagedPayloadsFailTheLoadCleanly) {
  // A group whose core is a TCore (index 4) and whose children are TNodes
  // (2, 3); its arrays payload is 7 + core + children.
  Held<TGroup> group = Make<TGroup>();
  Held<TCore> core = Make<TCore>();
  Held<TNode> child = Make<TNode>();
  Held<TNode> other = Make<TNode>();
  group->SetCore(core);
  group->m_Children.Append(child);
  group->m_Children.Append(other);
  Bytes good = Save(group);

  Held<TArrays> arrays = Make<TArrays>();
  arrays->m_Floats.Append(1);
  Held<TA> item = Make<TA>();
  arrays->m_Items.Append(item);
  Bytes goodArrays = Save(arrays);

  Held<TAllTypes> all = Make<TAllTypes>();
  Held<TThing> thing;
  thing.Attach(ZuvClassAccess::New<TThing>());
  thing->AddRef();
  all->SetCtr(item);
  all->SetInterface(thing);
  Bytes goodAll = Save(all);

  struct Case {
    const char* what;
    Bytes archive;
    HRESULT result;
    const char* logged;
  };
  const Case cases[] = {
      // Floats count 0x0FFFFFFF: more elements than bytes left.
      {"huge array count", Damage(goodArrays, 7, {0xFF, 0xFF, 0xFF, 0x7F}, true), E_FAIL,
       "array field 'Floats' counts 268435455 elements"},
      // A count just past what is left: 60 floats in a few bytes.
      {"count past the end", Damage(goodArrays, 7, {60}, false), E_FAIL,
       "array field 'Floats' counts 60 elements"},
      // Cut after the children's count, then inside the bounds.
      {"truncated children", Damage(good, 9, {}, true), E_FAIL,
       "array field 'Children' counts 2 elements, more than the 0 bytes left hold"},
      {"truncated bounds", Damage(good, 13, {}, true), kZuvEndOfData, nullptr},
      // The core refers to a TNode.
      {"core of the wrong class", Damage(good, 7, {2}, false), E_FAIL,
       "a container field refers to a TNode where a TCore belongs"},
      // A child refers to the core, which is no TNode.
      {"child of the wrong class", Damage(good, 9, {4}, false), E_FAIL,
       "a container field refers to a TCore where a TNode belongs"},
  };
  for (const Case& c : cases) {
    ZuvLogCapture log;
    HRESULT hr = S_OK;
    Held<ZContainer> loaded = Load<ZContainer>(c.archive, &hr);
    EXPECT_EQ(hr, c.result) << c.what;
    EXPECT_EQ(loaded.Get(), nullptr) << c.what;
    if (c.logged) {
      EXPECT_NE(log.Text().find(c.logged), std::string::npos) << c.what << log.Text();
    }
  }

  // The TAllTypes archive holds the TAllTypes (1), the TA (2) and the
  // thing (3). Its Ctr field pointing at the thing names no container; its
  // Interface field pointing at the TA lacks the interface.
  Archive archive = Parse(goodAll);
  size_t ctrAt = 7 + 1 + 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 4 + 8 + 4;
  ASSERT_EQ(goodAll[archive.payloadAt + ctrAt], 2);
  ASSERT_EQ(goodAll[archive.payloadAt + ctrAt + 1], 3);
  for (auto [offset, index, result] : {std::tuple{ctrAt, uint8_t{3}, E_FAIL},
                                       std::tuple{ctrAt + 1, uint8_t{2}, E_NOINTERFACE}}) {
    Bytes damaged = goodAll;
    damaged[archive.payloadAt + offset] = index;
    HRESULT hr = S_OK;
    Held<ZContainer> loaded = Load<ZContainer>(damaged, &hr);
    EXPECT_EQ(hr, result);
    EXPECT_EQ(loaded.Get(), nullptr);
  }
  // Nothing the failed loads made is left behind.
  EXPECT_EQ(core->GetRefCount(), 2);
  EXPECT_EQ(item->GetRefCount(), 3);
}

// An output stream that fails from its n-th call on, and counts calls.
class FailingOutput final : public IZObjectOutputStream {
 public:
  explicit FailingOutput(int failAt) : m_failAt(failAt) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT SetStream(IZStream*) override { return Call(); }
  HRESULT WriteObject(IZTypedObject*, uint32_t) override { return Call(); }
  HRESULT WriteBlock16(const void*) override { return Call(); }
  HRESULT WriteAtomString(const ZAtomString&) override { return Call(); }
  HRESULT WriteString(const ZString&) override { return Call(); }
  HRESULT WriteDouble(double) override { return Call(); }
  HRESULT WriteFloat(float) override { return Call(); }
  HRESULT WriteUint64(uint64_t) override { return Call(); }
  HRESULT WriteInt64(int64_t) override { return Call(); }
  HRESULT WriteUint32(uint32_t) override { return Call(); }
  HRESULT WriteInt32(int32_t) override { return Call(); }
  HRESULT WriteUint16(uint16_t) override { return Call(); }
  HRESULT WriteInt16(int16_t) override { return Call(); }
  HRESULT WriteUint8(uint8_t) override { return Call(); }
  HRESULT WriteInt8(int8_t) override { return Call(); }
  HRESULT WriteBool(bool) override { return Call(); }
  HRESULT WriteBytes(const void*, uint32_t) override { return Call(); }
  HRESULT WriteCount(uint32_t) override { return Call(); }
  int calls = 0;

 private:
  HRESULT Call() { return ++calls >= m_failAt ? static_cast<HRESULT>(0x80070070) : S_OK; }
  int m_failAt;
};

TEST(ZContainerPayload, WriteStopsAtTheFirstFailureAndReturnsIt) {
  Held<TNode> node = Make<TNode>();
  // Tag, two flags, zero, four bound floats, the mode, the name: 10 calls.
  for (int failAt : {1, 4, 9, 10, 11}) {
    FailingOutput out(failAt);
    HRESULT hr = node->Write(&out);
    EXPECT_EQ(hr, failAt <= 10 ? static_cast<HRESULT>(0x80070070) : S_OK) << failAt;
    EXPECT_EQ(out.calls, std::min(failAt, 10)) << failAt;
  }
}

}  // namespace
