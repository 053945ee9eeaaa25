// The animation clip library: clips and channels, the sorts, the payload it
// writes value by value, round trips through real object archives, and
// damaged payloads that fail without touching the library.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <variant>

#include "ZAnimTestSupport.h"
#include "ZMemoryStream.h"

namespace {

// One typed value of a payload.
struct Value {
  // Each numeric kind is held in one double, which represents every u8, u16, u32, i32 and float
  // exactly, so operator== can compare numbers with ==.
  enum Kind { kBool, kU8, kU16, kU32, kI32, kFloat, kString } kind;
  double number = 0;
  std::string text;

  bool operator==(const Value& o) const {
    return kind == o.kind && number == o.number && text == o.text;
  }
  // The bytes the value takes in an archive (a string reference is at
  // least one byte).
  uint32_t Size() const {
    // Indexed by kind, in the enum's order. A string counts as its one-byte minimum, so
    // GetBytesLeft is a lower bound on the bytes still to come.
    static const uint32_t sizes[] = {1, 1, 2, 4, 4, 4, 1};
    return sizes[kind];
  }
};

std::ostream& operator<<(std::ostream& out, const Value& v) {
  static const char* names[] = {"bool", "u8", "u16", "u32", "i32", "float", "string"};
  out << names[v.kind] << " ";
  // Prints kind and value so a failed EXPECT_EQ on payloads shows which value differs.
  return v.kind == Value::kString ? out << '"' << v.text << '"' : out << v.number;
}

// V makes a numeric value and S a string value, so expected payloads can be written as literal
// lists.
Value V(Value::Kind kind, double number) { return Value{kind, number, {}}; }
Value S(const char* text) { return Value{Value::kString, 0, text}; }

// Records the typed values a payload writes.
class RecordingOutput final : public IZObjectOutputStream {
 public:
  std::vector<Value> values;

  // The recorder lives on the stack, so reference counting is a no-op: AddRef and Release always
  // return 1 and never delete.
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // Writes the library's payload is not expected to use return E_NOTIMPL, so an unexpected kind of
  // write shows up as a failure instead of being recorded.
  HRESULT SetStream(IZStream*) override { return E_NOTIMPL; }
  HRESULT WriteObject(IZTypedObject*, uint32_t) override { return E_NOTIMPL; }
  HRESULT WriteBlock16(const void*) override { return E_NOTIMPL; }
  HRESULT WriteAtomString(const ZAtomString&) override { return E_NOTIMPL; }
  HRESULT WriteString(const ZString& text) override { return Add(S(text.GetText())); }
  HRESULT WriteDouble(double) override { return E_NOTIMPL; }
  HRESULT WriteFloat(float v) override { return Add(V(Value::kFloat, v)); }
  HRESULT WriteUint64(uint64_t) override { return E_NOTIMPL; }
  HRESULT WriteInt64(int64_t) override { return E_NOTIMPL; }
  HRESULT WriteUint32(uint32_t v) override { return Add(V(Value::kU32, v)); }
  HRESULT WriteInt32(int32_t v) override { return Add(V(Value::kI32, v)); }
  HRESULT WriteUint16(uint16_t v) override { return Add(V(Value::kU16, v)); }
  HRESULT WriteInt16(int16_t) override { return E_NOTIMPL; }
  HRESULT WriteUint8(uint8_t v) override { return Add(V(Value::kU8, v)); }
  HRESULT WriteInt8(int8_t) override { return E_NOTIMPL; }
  // A bool is kept as 1 or 0 so it compares like any other number.
  HRESULT WriteBool(bool v) override { return Add(V(Value::kBool, v ? 1 : 0)); }
  HRESULT WriteBytes(const void*, uint32_t) override { return E_NOTIMPL; }
  HRESULT WriteCount(uint32_t) override { return E_NOTIMPL; }

 private:
  HRESULT Add(Value v) {
    values.push_back(std::move(v));
    return S_OK;
  }
};

// Hands a recorded payload back value by value; a read of another type
// than the next value fails, and so does a read past the end.
class ReplayInput final : public IZObjectInputStream {
 public:
  // The values go into a deque so each read pops from the front cheaply.
  explicit ReplayInput(std::vector<Value> v) : values(v.begin(), v.end()) {}
  std::deque<Value> values;

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT SetStream(IZStream*) override { return E_NOTIMPL; }
  HRESULT ReadInterface(void**, REFIID) override { return E_NOTIMPL; }
  HRESULT ReadObject(IZTypedObject**, uint32_t) override { return E_NOTIMPL; }
  HRESULT AddFixup(void*, ZuvFixupFunc, int32_t) override { return E_NOTIMPL; }
  HRESULT ReadBlock16(void*) override { return E_NOTIMPL; }
  HRESULT ReadAtomString(ZAtomString&) override { return E_NOTIMPL; }
  HRESULT ReadString(ZString& text) override {
    // A string read fails on an empty queue or when the next value is not a string, like the typed
    // reads in Take.
    if (values.empty() || values.front().kind != Value::kString) return E_FAIL;
    text = values.front().text.c_str();
    values.pop_front();
    return S_OK;
  }
  HRESULT ReadDouble(double*) override { return E_NOTIMPL; }
  HRESULT ReadFloat(float* v) override { return Take(Value::kFloat, v); }
  HRESULT ReadUint64(uint64_t*) override { return E_NOTIMPL; }
  HRESULT ReadInt64(int64_t*) override { return E_NOTIMPL; }
  HRESULT ReadUint32(uint32_t* v) override { return Take(Value::kU32, v); }
  HRESULT ReadInt32(int32_t* v) override { return Take(Value::kI32, v); }
  HRESULT ReadUint16(uint16_t* v) override { return Take(Value::kU16, v); }
  HRESULT ReadInt16(int16_t*) override { return E_NOTIMPL; }
  HRESULT ReadUint8(uint8_t* v) override { return Take(Value::kU8, v); }
  HRESULT ReadInt8(int8_t*) override { return E_NOTIMPL; }
  HRESULT ReadBool(bool* v) override { return Take(Value::kBool, v); }
  HRESULT ReadBytes(void*, uint32_t) override { return E_NOTIMPL; }
  HRESULT ReadCount(uint32_t*) override { return E_NOTIMPL; }
  HRESULT SetLoadCallback(IZObjectLoadCallback*) override { return E_NOTIMPL; }
  // Sums the sizes of the values not yet read, e.g. three floats left give 12. A count claiming
  // more items than this cannot be satisfied.
  uint32_t GetBytesLeft() override {
    uint32_t n = 0;
    for (const Value& v : values) n += v.Size();
    return n;
  }

 private:
  template <class T>
  HRESULT Take(Value::Kind kind, T* out) {
    // A kind mismatch or an exhausted queue fails without consuming anything. The double is then
    // cast to the target type; for bool, 1 gives true.
    if (values.empty() || values.front().kind != kind) return E_FAIL;
    *out = static_cast<T>(values.front().number);
    values.pop_front();
    return S_OK;
  }
};

// Writing is expected to succeed; on failure the test is marked failed but the values recorded so
// far are still returned.
std::vector<Value> Payload(ZAnimClipLibrary* library) {
  RecordingOutput out;
  EXPECT_EQ(library->Write(&out), S_OK);
  return out.values;
}

// A library of two channels and two clips with distinct flags, modes and
// keys in every curve.
Held<ZAnimClipLibrary> SampleLibrary() {
  ZAnimCurve a = LinearCurve({{0, 1}, {0.5f, 2}, {1, -3}});
  a.weighted = 1;
  a.preInfinity = kAnimInfinityOscillate;
  a.postInfinity = kAnimInfinityCycle;
  ZAnimCurve b = LinearCurve({{0.25f, 7}});
  b.isStatic = 1;
  b.unitHandles = 1;
  b.postInfinity = kAnimInfinityLinear;
  ZAnimCurve c;  // not animated, no keys
  ZAnimCurve d = LinearCurve({{0, 0}, {2, 2}});
  d.animated = 0;
  // Channels are given as path and three numbers. Each clip gives a name, a length and one curve
  // per channel.
  return MakeLibrary("Boat", {{"Root|Hull", 12, 1, 0}, {"Root|Mast", 3, 0, 1}},
                     {{"idle", 1.0f, {a, b}}, {"sail", 2.5f, {c, d}}});
}

void ExpectSameCurves(const ZAnimCurve& x, const ZAnimCurve& y, const std::string& where) {
  EXPECT_EQ(x.animated, y.animated) << where;
  EXPECT_EQ(x.weighted, y.weighted) << where;
  EXPECT_EQ(x.isStatic, y.isStatic) << where;
  EXPECT_EQ(x.unitHandles, y.unitHandles) << where;
  EXPECT_EQ(x.preInfinity, y.preInfinity) << where;
  EXPECT_EQ(x.postInfinity, y.postInfinity) << where;
  // ASSERT stops this helper before memcmp, so keys of unequal lengths are never compared
  // bytewise.
  ASSERT_EQ(x.keys.size(), y.keys.size()) << where;
  if (!x.keys.empty()) {
    // Keys are compared as raw bytes, so every field of every key must match exactly, with no
    // float tolerance.
    EXPECT_EQ(std::memcmp(x.keys.data(), y.keys.data(), x.keys.size() * sizeof(ZAnimKey)), 0)
        << where;
  }
}

void ExpectSameLibraries(ZAnimClipLibrary* x, ZAnimClipLibrary* y) {
  EXPECT_STREQ(x->GetInfo()->name, y->GetInfo()->name);
  ASSERT_EQ(x->GetChannelCount(), y->GetChannelCount());
  ASSERT_EQ(x->GetClipCount(), y->GetClipCount());
  for (uint32_t k = 0; k < x->GetChannelCount(); ++k) {
    EXPECT_STREQ(x->GetChannel(k)->nodePath, y->GetChannel(k)->nodePath) << k;
    EXPECT_EQ(x->GetChannel(k)->fieldIndex, y->GetChannel(k)->fieldIndex) << k;
    EXPECT_EQ(x->GetChannel(k)->component, y->GetChannel(k)->component) << k;
    EXPECT_EQ(x->GetChannel(k)->useCore, y->GetChannel(k)->useCore) << k;
  }
  for (uint32_t i = 0; i < x->GetClipCount(); ++i) {
    EXPECT_STREQ(x->GetClip(i)->name, y->GetClip(i)->name);
    EXPECT_EQ(x->GetClip(i)->length, y->GetClip(i)->length);
    for (uint32_t k = 0; k < x->GetChannelCount(); ++k)
      ExpectSameCurves(*x->GetCurve(i, k), *y->GetCurve(i, k),
                       "clip " + std::to_string(i) + " channel " + std::to_string(k));
  }
}

Bytes SaveObject(IZTypedObject* root) { return SaveArchive(root); }

// The root of an archive, or null with the failure in *result.
Held<ZAnimClipLibrary> LoadLibrary(const Bytes& bytes, HRESULT* result) {
  // Reads the archive straight from the bytes through a memory stream. The root's failure code
  // goes to *result, and the root is examined whatever that code is.
  ZuvPtr<IZMemoryMappedStream> memory(
      ZuvCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  ZuvPtr<IZObjectInputStream> reader(ZuvCreateBinaryObjectInputStream());
  reader->SetStream(memory);
  IZTypedObject* root = nullptr;
  *result = reader->ReadObject(&root, 0);
  Held<ZAnimClipLibrary> held;
  // A root that is not an animation clip library has its reference released, and an empty holder
  // is returned.
  if (ZAnimClipLibrary* library = ZAnimClipLibrary::FromObject(root))
    held.Attach(library);
  else if (root)
    root->Release();
  return held;
}

}  // namespace

TEST(ZAnimClipLibrary, ClipsAndChannels) {
  Held<ZAnimClipLibrary> library = NewClipLibrary();
  ASSERT_TRUE(library);
  void* typed = nullptr;
  // The successful QueryInterface added a reference, which is released at once; only the
  // interface's presence is tested.
  ASSERT_EQ(library->QueryInterface(IID_IZTypedObject, &typed), S_OK);
  static_cast<IZTypedObject*>(typed)->Release();
  EXPECT_STREQ(library->GetClass()->GetClassName(), "ZAnimClipLibrary");
  EXPECT_STREQ(library->GetInfo()->name, "");

  library->SetChannelCount(3);
  library->GetChannel(2)->nodePath = "a|b";
  ZAnimClipInfo info;
  info.name = "walk";
  info.length = 1.5f;
  ZAnimCurve* curves = nullptr;
  // AddClip returns the new clip count. Through the out pointer it hands back the clip's curve
  // array, one default curve per current channel (three here).
  EXPECT_EQ(library->AddClip(info, &curves), 1u);
  ASSERT_NE(curves, nullptr);
  // The array handed out is the same storage as clip 0's curve for channel 0.
  EXPECT_EQ(curves, library->GetCurve(0, 0));
  EXPECT_EQ(library->GetCurveCount(0), 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(curves[k].animated, 0);
    EXPECT_EQ(curves[k].preInfinity, 0);
    EXPECT_TRUE(curves[k].keys.empty());
  }
  EXPECT_STREQ(library->GetClip(0)->name, "walk");
  // Indices past the last clip or channel yield null rather than failing.
  EXPECT_EQ(library->GetClip(1), nullptr);
  EXPECT_EQ(library->GetChannel(3), nullptr);
  EXPECT_EQ(library->GetInfo()->clipCount, 1u);
  EXPECT_EQ(library->GetInfo()->channelCount, 3u);

  // Fewer channels: the surplus goes, the existing clip keeps its curves.
  library->SetChannelCount(1);
  EXPECT_EQ(library->GetChannelCount(), 1u);
  EXPECT_EQ(library->GetCurveCount(0), 3u);
  // More channels: a clip added before has no curve for the new ones.
  library->SetChannelCount(5);
  EXPECT_STREQ(library->GetChannel(4)->nodePath, "");
  EXPECT_EQ(library->GetCurve(0, 4), nullptr);
  EXPECT_EQ(library->AddClip(info, nullptr), 2u);
  // A clip added after the growth gets a curve for every one of the five channels.
  EXPECT_NE(library->GetCurve(1, 4), nullptr);
}

// Channels sort by path (bytewise: capitals first), field index and
// component; the curves of every clip follow. Clips sort by name.
TEST(ZAnimClipLibrary, SortsMoveCurvesAlong) {
  // Each curve holds one key whose value is a tag, so after sorting the test can tell which
  // original curve sits where.
  auto tagged = [](float tag) { return LinearCurve({{0, tag}}); };
  Held<ZAnimClipLibrary> library = MakeLibrary(
      "lib",
      {{"body", 4, 1}, {"body", 2, 2}, {"Body", 9, 0}, {"body", 2, 0}, {"arm", 7, 0}},
      {{"run", 1, {tagged(0), tagged(1), tagged(2), tagged(3), tagged(4)}},
       {"Idle", 2, {tagged(10), tagged(11), tagged(12), tagged(13), tagged(14)}},
       {"jump", 3, {tagged(20), tagged(21), tagged(22), tagged(23), tagged(24)}}});
  library->Optimize();

  const struct {
    const char* path;
    uint8_t field;
    uint8_t component;
    float tag;
  } channels[] = {{"Body", 9, 0, 2}, {"arm", 7, 0, 4}, {"body", 2, 0, 3}, {"body", 2, 2, 1},
                  {"body", 4, 1, 0}};
  for (uint32_t k = 0; k < 5; ++k) {
    const ZAnimChannel* channel = library->GetChannel(k);
    EXPECT_STREQ(channel->nodePath, channels[k].path) << k;
    EXPECT_EQ(channel->fieldIndex, channels[k].field) << k;
    EXPECT_EQ(channel->component, channels[k].component) << k;
  }
  const struct {
    const char* name;
    float length;
    float tagBase;
  } clips[] = {{"Idle", 2, 10}, {"jump", 3, 20}, {"run", 1, 0}};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(library->GetClip(i)->name, clips[i].name);
    EXPECT_EQ(library->GetClip(i)->length, clips[i].length);
    // The value is the clip's base plus the channel's tag. For example clip 0 ("Idle") with
    // channel 0 ("Body", tag 2) expects 12, the third curve Idle was made with.
    for (uint32_t k = 0; k < 5; ++k)
      EXPECT_EQ(library->GetCurve(i, k)->keys[0].value, clips[i].tagBase + channels[k].tag)
          << i << "/" << k;
  }
  // Neighbouring equal paths share one string.
  EXPECT_EQ(library->GetChannel(2)->nodePath.GetText(), library->GetChannel(3)->nodePath.GetText());
  EXPECT_EQ(library->GetChannel(3)->nodePath.GetText(), library->GetChannel(4)->nodePath.GetText());
}

TEST(ZAnimClipLibrary, PayloadValueByValue) {
  // No channels: per clip only its length and name.
  Held<ZAnimClipLibrary> bare = MakeLibrary("none", {}, {{"a", 1.5f, {}}, {"b", 2.0f, {}}});
  const std::vector<Value> expectedBare = {S("none"),          V(Value::kU32, 0),
                                           V(Value::kU32, 2),  V(Value::kFloat, 1.5),
                                           S("a"),             V(Value::kFloat, 2),
                                           S("b")};
  EXPECT_EQ(Payload(bare), expectedBare);

  ZAnimCurve curve;
  curve.animated = 1;
  curve.unitHandles = 0;
  curve.isStatic = 1;
  curve.weighted = 1;
  curve.preInfinity = 3;
  curve.postInfinity = 4;
  curve.keys = {Key(0.5f, 2, 3, 4, 5, 6)};
  Held<ZAnimClipLibrary> one = MakeLibrary("one", {{"a|b", 7, 2, 1}}, {{"c", 0.25f, {curve}}});
  // Channel values come out as u8 7, u16 1 and u8 2, then the path. A curve writes four bools in
  // the order animated, unitHandles, isStatic, weighted, then postInfinity (4) before preInfinity
  // (3). Then comes the key count, with the key's third to sixth values ahead of its first two.
  const std::vector<Value> expected = {
      S("one"),
      V(Value::kU32, 1),
      V(Value::kU8, 7), V(Value::kU16, 1), V(Value::kU8, 2), S("a|b"),
      V(Value::kU32, 1),
      V(Value::kFloat, 0.25), S("c"),
      V(Value::kBool, 1), V(Value::kBool, 0), V(Value::kBool, 1), V(Value::kBool, 1),
      V(Value::kI32, 4), V(Value::kI32, 3),
      V(Value::kU32, 1),
      V(Value::kFloat, 3), V(Value::kFloat, 4), V(Value::kFloat, 5), V(Value::kFloat, 6),
      V(Value::kFloat, 0.5), V(Value::kFloat, 2),
  };
  EXPECT_EQ(Payload(one), expected);
}

// A clip added before the channel count grew writes empty curves for the
// channels it lacks, so its payload still holds one curve per channel.
TEST(ZAnimClipLibrary, ShortClipWritesEmptyCurves) {
  // One channel and one keyed clip; growing to two channels leaves the clip with a single curve.
  Held<ZAnimClipLibrary> library = MakeLibrary("lib", {{"a", 0, 0}}, {{"c", 1, {LinearCurve({{0, 1}})}}});
  library->SetChannelCount(2);
  Held<ZAnimClipLibrary> copy = NewClipLibrary();
  ReplayInput in(Payload(library));
  ASSERT_EQ(copy->Read(&in), S_OK);
  // The read consumed every recorded value, so the missing curve was written as a full empty
  // curve.
  EXPECT_TRUE(in.values.empty());
  ASSERT_EQ(copy->GetCurveCount(0), 2u);
  EXPECT_EQ(copy->GetCurve(0, 0)->keys.size(), 1u);
  EXPECT_TRUE(copy->GetCurve(0, 1)->keys.empty());
}

TEST(ZAnimClipLibrary, ArchiveRoundTrip) {
  Held<ZAnimClipLibrary> library = SampleLibrary();
  HRESULT hr = E_FAIL;
  // The save goes through SaveArchive and the load through a binary object input stream, so the
  // whole archive format is exercised, not just the payload.
  Held<ZAnimClipLibrary> loaded = LoadLibrary(SaveObject(library), &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_TRUE(loaded);
  ExpectSameLibraries(library, loaded);
}

// Read replaces the channels and appends the clips to those the library
// holds.
TEST(ZAnimClipLibrary, ReadAppendsClips) {
  Held<ZAnimClipLibrary> source = SampleLibrary();
  Held<ZAnimClipLibrary> target =
      MakeLibrary("old", {{"x", 1, 1}, {"y", 1, 1}}, {{"first", 9, {LinearCurve({{0, 5}}), {}}}});
  ReplayInput in(Payload(source));
  ASSERT_EQ(target->Read(&in), S_OK);
  EXPECT_STREQ(target->GetInfo()->name, "Boat");
  EXPECT_STREQ(target->GetChannel(0)->nodePath, "Root|Hull");
  ASSERT_EQ(target->GetClipCount(), 3u);
  EXPECT_STREQ(target->GetClip(0)->name, "first");
  // The clip already present keeps its own curve although the channels were replaced.
  EXPECT_EQ(target->GetCurve(0, 0)->keys[0].value, 5.0f);
  EXPECT_STREQ(target->GetClip(1)->name, "idle");
  EXPECT_STREQ(target->GetClip(2)->name, "sail");
  // Source clip 1 ("sail") becomes target clip 2, after the kept clip and "idle".
  ExpectSameCurves(*target->GetCurve(2, 1), *source->GetCurve(1, 1), "appended");
}

// Damaged payloads: counts beyond the bytes left and payloads cut short
// fail the read and leave the library as it was.
TEST(ZAnimClipLibrary, DamagedPayloadsLeaveTheLibrary) {
  Held<ZAnimClipLibrary> source = SampleLibrary();
  const std::vector<Value> good = Payload(source);
  // Positions of the counts in the sample's payload.
  const size_t channelCount = 1, clipCount = 2 + 2 * 4, firstKeyCount = clipCount + 3 + 6;
  ASSERT_EQ(good[channelCount], V(Value::kU32, 2));
  ASSERT_EQ(good[clipCount], V(Value::kU32, 2));
  ASSERT_EQ(good[firstKeyCount], V(Value::kU32, 3));

  std::vector<std::pair<const char*, std::vector<Value>>> damaged;
  for (size_t at : {channelCount, clipCount, firstKeyCount}) {
    // Both counts exceed the values left. The second is the largest u32, so code multiplying it by
    // an item size could overflow.
    for (double count : {1e6, 4294967295.0}) {
      std::vector<Value> v = good;
      v[at].number = count;
      damaged.emplace_back("count", v);
    }
  }
  // The cuts are: empty; partway through the first channel; just after the clip count; in the
  // middle of the first key; and the last value missing.
  for (size_t cut : {size_t{0}, size_t{3}, clipCount + 1, firstKeyCount + 5, good.size() - 1}) {
    damaged.emplace_back("cut", std::vector<Value>(good.begin(), good.begin() + cut));
  }
  for (const auto& [what, payload] : damaged) {
    // Each damaged read gets a fresh library, so a partial change made by an earlier case cannot
    // hide one made by a later case.
    Held<ZAnimClipLibrary> library =
        MakeLibrary("kept", {{"k", 1, 0}}, {{"clip", 1, {LinearCurve({{0, 1}, {1, 2}})}}});
    ReplayInput in(payload);
    // A negative HRESULT is a failure. The checks after it require the library to be exactly as
    // made: the read is all or nothing.
    EXPECT_LT(library->Read(&in), 0) << what << " " << payload.size();
    EXPECT_STREQ(library->GetInfo()->name, "kept");
    EXPECT_EQ(library->GetChannelCount(), 1u);
    EXPECT_STREQ(library->GetChannel(0)->nodePath, "k");
    EXPECT_EQ(library->GetClipCount(), 1u);
    EXPECT_EQ(library->GetCurve(0, 0)->keys.size(), 2u);
  }
}

// A real archive whose last key count is damaged fails to load.
TEST(ZAnimClipLibrary, DamagedArchiveFailsToLoad) {
  Held<ZAnimClipLibrary> library =
      MakeLibrary("lib", {{"n", 0, 0}}, {{"c", 1, {LinearCurve({{0, 1234.5f}})}}});
  Bytes bytes = SaveObject(library);
  // The payload ends with the key count and the six floats of the key.
  const size_t at = bytes.size() - 6 * 4 - 4;
  uint32_t count = 0;
  std::memcpy(&count, &bytes[at], 4);
  ASSERT_EQ(count, 1u);
  // 2 claims one more key than the bytes hold; the other two claim far more than the whole
  // archive.
  for (uint32_t bad : {2u, 0x10000000u, 0xFFFFFFFFu}) {
    Bytes damaged = bytes;
    std::memcpy(&damaged[at], &bad, 4);
    HRESULT hr = S_OK;
    Held<ZAnimClipLibrary> loaded = LoadLibrary(damaged, &hr);
    EXPECT_LT(hr, 0) << bad;
  }
}
