// Array fields: the empty blocks, growth, copy-on-write, the reference
// kinds, the array descriptor and compaction of the "MField" arena (and
// its failure when the arena has no room for a copy).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FullMFieldArena.h"
#include "ZBoxTestClasses.h"
#include "ZMemoryArena.h"
#include "ZStringStream.h"
#include "ZTextStream.h"

namespace {

template <class T>
ZMFData* BlockOf(const ZMField<T>& field) {
  // Reaches the header block behind the array's current storage, where the tests read its kind,
  // share count and byte capacity.
  return ZuvMFBlockOf(field.Get());
}

// Element room of a block.
template <class T>
uint32_t RoomOf(const ZMField<T>& field, uint32_t elementSize = sizeof(T)) {
  // The capacity is in bytes and, by this formula, 4 of them are not element room: a float block
  // of capacity 36 gives (36 - 4) / 4 = 8 elements.
  return (BlockOf(field)->capacity - 4) / elementSize;
}

template <class T>
std::vector<T> Elements(const ZMField<T>& field) {
  // Copies the elements into a vector, in order, so a whole array can be checked in one
  // expectation.
  return std::vector<T>(field.begin(), field.end());
}

const ZMFDescriptor* ArrayField(const char* name) {
  // The class is initialised before each lookup so its field records exist whichever test runs
  // first; the cast assumes the named field is an array field.
  ZuvClass::InitClass(&TArrays::c_class);
  return static_cast<const ZMFDescriptor*>(TArrays::c_class.FindField(name));
}

// Empty plain arrays share one default block across instances and even across fields of different
// element type, floats in a and coordinates in b.
TEST(ZMField, NewArraysShareTheEmptyBlockOfTheirKind) {
  Held<TArrays> a = Make<TArrays>();
  Held<TArrays> b = Make<TArrays>();
  EXPECT_EQ(a->m_Floats.GetCount(), 0u);
  EXPECT_TRUE(ZuvIsDefaultMField(a->m_Floats.Get()));
  EXPECT_EQ(static_cast<const void*>(a->m_Floats.Get()),
            static_cast<const void*>(b->m_Coords.Get()));
  EXPECT_TRUE(ZuvIsDefaultMField(a->m_Names.Get()));
  // Each empty block carries its kind: strings, containers and interfaces have their own, while
  // raw pointers count as plain data with no references to manage.
  EXPECT_EQ(BlockOf(a->m_Names)->kind, kZMFString);
  EXPECT_EQ(BlockOf(a->m_Items)->kind, kZMFContainer);
  EXPECT_EQ(BlockOf(a->m_Things)->kind, kZMFInterface);
  EXPECT_EQ(BlockOf(a->m_Pointers)->kind, kZMFPlain);

  // The first append allocates exactly one element, 16-byte aligned.
  a->m_Floats.Append(1.5f);
  EXPECT_FALSE(ZuvIsDefaultMField(a->m_Floats.Get()));
  EXPECT_EQ(RoomOf(a->m_Floats), 1u);
  // share counts the arrays using this block; 1 means the block is private and may be written in
  // place.
  EXPECT_EQ(BlockOf(a->m_Floats)->share, 1u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a->m_Floats.GetData()) % 16, 0u);
  EXPECT_EQ(Elements(a->m_Floats), std::vector<float>{1.5f});
}

TEST(ZMField, PlainArraysDoubleTheirRoomReferenceArraysGrowExactly) {
  Held<TArrays> a = Make<TArrays>();
  Held<TA> item = Make<TA>();
  a->m_Floats.Edit(4);
  a->m_Shorts.Edit(4);
  // The null entry adds no reference, so item gains three here and a fourth from the Append below,
  // which gives the 1 + 4 checked later.
  ZContainer* four[] = {item, item, nullptr, item};
  a->m_Items.Insert(0, four, 4);
  a->m_Names.Edit(4);
  EXPECT_EQ(RoomOf(a->m_Floats), 4u);
  EXPECT_EQ(RoomOf(a->m_Items), 4u);
  // Each array now has count and room 4, so the fifth element forces growth: plain blocks go from
  // 4 to 8, container and string blocks to exactly 5.
  a->m_Floats.Append(5);
  a->m_Shorts.Append(5);
  a->m_Items.Append(item);
  a->m_Names.Append(ZString("five"));
  EXPECT_EQ(RoomOf(a->m_Floats), 8u);
  EXPECT_EQ(RoomOf(a->m_Shorts), 8u);
  EXPECT_EQ(RoomOf(a->m_Items), 5u);
  EXPECT_EQ(RoomOf(a->m_Names), 5u);
  // Room that a private block already has is used in place.
  const ZM<float>* block = a->m_Floats.Get();
  a->m_Floats.Append(6);
  EXPECT_EQ(a->m_Floats.Get(), block);
  // New plain room is zeroed.
  EXPECT_EQ(Elements(a->m_Floats), (std::vector<float>{0, 0, 0, 0, 5, 6}));
  EXPECT_EQ(item->GetRefCount(), 1 + 4);
  // Clearing releases every reference the array held, leaving only the handle's own.
  a->m_Items.Clear();
  EXPECT_EQ(item->GetRefCount(), 1);
}

TEST(ZMField, AnUnfilledEditLeavesTheNewElementsToTheCallerAndZeroesTheRoomBehindThem) {
  Held<TArrays> a = Make<TArrays>();
  uint16_t* first = a->m_Shorts.Edit(3);
  ASSERT_NE(first, nullptr);
  for (uint16_t i = 0; i < 3; ++i) first[i] = static_cast<uint16_t>(i + 1);
  // Growing to 5 doubles the room to 8: the old elements come along, the
  // two new ones are the caller's to write, the room past them is zero.
  uint16_t* grown = a->m_Shorts.Edit(5, kZMFUnfilled);
  ASSERT_NE(grown, nullptr);
  ASSERT_EQ(RoomOf(a->m_Shorts), 8u);
  grown[3] = 4;
  grown[4] = 5;
  a->m_Shorts.Edit(8);  // in place, into the room
  // Elements 5 to 7 read as zero although nobody wrote them: kZMFUnfilled left only the two
  // requested elements to the caller, not the room behind them.
  EXPECT_EQ(Elements(a->m_Shorts), (std::vector<uint16_t>{1, 2, 3, 4, 5, 0, 0, 0}));
}

TEST(ZMField, CopiesShareUntilOneSideWrites) {
  Held<TArrays> a = Make<TArrays>();
  Held<TArrays> b = Make<TArrays>();
  float values[] = {1, 2, 3};
  a->m_Floats.Insert(0, values, 3);
  // Copies field 0 of a into field 0 of b by sharing the block instead of copying elements; the 2
  // returned matches the share count checked below.
  EXPECT_EQ(ZuvCopyMField(b, 0, a, 0), 2u);
  EXPECT_EQ(a->m_Floats.Get(), b->m_Floats.Get());

  // Removing nothing changes nothing, even on a shared block.
  b->m_Floats.Remove(1, 0);
  EXPECT_EQ(a->m_Floats.Get(), b->m_Floats.Get());
  EXPECT_EQ(BlockOf(a->m_Floats)->share, 2u);

  // Writing to a shared block copies it first: b gets a private block with the new element, a
  // keeps the old one, and both end with share 1.
  b->m_Floats.Append(4);
  EXPECT_NE(a->m_Floats.Get(), b->m_Floats.Get());
  EXPECT_EQ(BlockOf(a->m_Floats)->share, 1u);
  EXPECT_EQ(BlockOf(b->m_Floats)->share, 1u);
  EXPECT_EQ(Elements(a->m_Floats), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(Elements(b->m_Floats), (std::vector<float>{1, 2, 3, 4}));

  // The descriptor's copy shares as well; fields of another type are refused.
  ArrayField("Floats")->CopyField(a, b);
  EXPECT_EQ(a->m_Floats.Get(), b->m_Floats.Get());
  // Field 1 of the target has another type than field 0 of the source, so nothing is shared and 0
  // comes back.
  EXPECT_EQ(ZuvCopyMField(a, 1, b, 0), 0u);
}

TEST(ZMField, InsertAndRemoveInEveryKind) {
  Held<TArrays> a = Make<TArrays>();
  Held<TA> c0 = Make<TA>(), c1 = Make<TA>(), c2 = Make<TA>(), x = Make<TA>(), y = Make<TA>();
  ZContainer* abc[] = {c0, c1, c2};
  ZContainer* xy[] = {x, y};
  a->m_Items.Insert(0, abc, 3);
  // Inserting at position 1 shifts c1 and c2 behind the pair; each stored container gains a
  // reference, so x counts its handle plus the array.
  a->m_Items.Insert(1, xy, 2);
  EXPECT_EQ(Elements(a->m_Items), (std::vector<ZContainer*>{c0, x, y, c1, c2}));
  EXPECT_EQ(x->GetRefCount(), 2);
  // Removing releases the removed elements' references.
  a->m_Items.Remove(1, 2);
  EXPECT_EQ(Elements(a->m_Items), (std::vector<ZContainer*>{c0, c1, c2}));
  EXPECT_EQ(x->GetRefCount(), 1);
  // Set releases the element it replaces (c2, then c0) and references the new one; a null
  // replacement adds no reference.
  a->m_Items.Set(2, y);
  a->m_Items.Set(0, nullptr);
  EXPECT_EQ(Elements(a->m_Items), (std::vector<ZContainer*>{nullptr, c1, y}));
  EXPECT_EQ(c2->GetRefCount(), 1);
  EXPECT_EQ(c0->GetRefCount(), 1);

  // The spec'd entry points address the field by its byte offset.
  const ZMFDescriptor* items = ArrayField("Items");
  // Appends x, then removes the null at index 0, which leaves c1, y, x.
  ZuvAppendMFCtr(a, items->GetOffset(), items->GetId(), x);
  ZuvRemoveMFCtr(a, items->GetOffset(), items->GetId(), 0, 1);
  EXPECT_EQ(Elements(a->m_Items), (std::vector<ZContainer*>{c1, y, x}));

  float abcFloats[] = {1, 2, 3};
  float xyFloats[] = {8, 9};
  a->m_Floats.Insert(0, abcFloats, 3);
  a->m_Floats.Insert(1, xyFloats, 2);
  EXPECT_EQ(Elements(a->m_Floats), (std::vector<float>{1, 8, 9, 2, 3}));
  // Takes the first two of 1, 8, 9, 2, 3.
  a->m_Floats.Remove(0, 2);
  EXPECT_EQ(Elements(a->m_Floats), (std::vector<float>{9, 2, 3}));

  ZString names[] = {ZString("a"), ZString("b"), ZString("c")};
  ZString inserted[] = {ZString("x"), ZString("y")};
  a->m_Names.Insert(0, names, 3);
  a->m_Names.Insert(1, inserted, 2);
  std::vector<std::string> texts;
  for (const ZString& name : a->m_Names) texts.emplace_back(name.GetText());
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "x", "y", "b", "c"}));
  // Removes b and c from a, x, y, b, c, so y sits at index 2.
  a->m_Names.Remove(3, 2);
  EXPECT_EQ(a->m_Names.GetCount(), 3u);
  EXPECT_STREQ(a->m_Names[2], "y");

  Held<TThing> thing;
  thing.Attach(ZuvClassAccess::New<TThing>());
  thing->AddRef();
  a->m_Things.Append(thing);
  // The null interface adds no reference, so the count is the handle's plus one.
  a->m_Things.Append(nullptr);
  EXPECT_EQ(thing->RefCount(), 2);
  a->m_Things.Remove(0, 2);
  EXPECT_EQ(thing->RefCount(), 1);
  a->m_Items.Clear();
}

TEST(ZMField, PositionsOutsideTheArrayAreRefused) {
  Held<TArrays> a = Make<TArrays>();
  Held<TA> item = Make<TA>();
  a->m_Items.Append(item);
  // Each call below names a position past the end or a range running beyond the count; Remove(0,
  // 2) on one element is refused outright rather than clipped, so the single element and its
  // reference stay.
  a->m_Items.Set(1, item);
  a->m_Items.Remove(1, 1);
  a->m_Items.Remove(0, 2);
  ZContainer* one[] = {item};
  a->m_Items.Insert(2, one, 1);
  EXPECT_EQ(Elements(a->m_Items), std::vector<ZContainer*>{item});
  // Two references, the handle's and the one element's: the refused calls added and dropped none.
  EXPECT_EQ(item->GetRefCount(), 2);
  a->m_Items.Clear();
}

// A tried edit that the "MField" arena cannot give is null and leaves the
// array as it was (elements and block); an edit that must succeed ends the
// process with the arena's own text (death test below).
TEST(ZMField, ATriedEditTooLargeForTheArenaLeavesTheArray) {
  Held<TArrays> a = Make<TArrays>();
  Held<TA> item = Make<TA>();
  // Edit returns the element data, so the middle of three zeroed shorts becomes 7.
  a->m_Shorts.Edit(3)[1] = 7;
  a->m_Items.Append(item);
  const auto* shorts = a->m_Shorts.Get();
  const auto* items = a->m_Items.Get();
  // An array of capacity elements of at least 2 bytes each is larger than the whole arena, so none
  // of these requests can be met.
  const uint32_t capacity = ZuvGetMFieldArena().GetCapacity();
  EXPECT_EQ(a->m_Shorts.Edit(capacity, kZMFTry), nullptr);
  // Even with kZMFDiscard, a failed try keeps the old block.
  EXPECT_EQ(a->m_Shorts.Edit(capacity, kZMFDiscard | kZMFTry), nullptr);
  EXPECT_EQ(a->m_Shorts.Edit(0xF0000000u, kZMFTry), nullptr);  // past any block
  // Pointer elements take at least 4 bytes each, so capacity / 4 of them need the whole arena plus
  // the block's own bytes.
  EXPECT_EQ(a->m_Items.Edit(capacity / 4, kZMFTry), nullptr);
  EXPECT_EQ(a->m_Shorts.Get(), shorts);
  EXPECT_EQ(a->m_Items.Get(), items);
  EXPECT_EQ(Elements(a->m_Shorts), (std::vector<uint16_t>{0, 7, 0}));
  EXPECT_EQ(item->GetRefCount(), 2);
  // A tried edit that fits is an ordinary edit.
  ASSERT_NE(a->m_Shorts.Edit(4, kZMFTry), nullptr);
  EXPECT_EQ(Elements(a->m_Shorts), (std::vector<uint16_t>{0, 7, 0, 0}));
}

TEST(ZMFieldDeathTest, AnArrayLargerThanItsArenaEndsWithTheArenasText) {
  // The fatal edit runs in a child process; the exit status is compared with 999 & 0xFF because
  // only the low byte of an exit code reaches the parent.
  EXPECT_EXIT(
      {
        Held<TArrays> a = Make<TArrays>();
        a->m_Shorts.Edit(ZuvGetMFieldArena().GetCapacity());
      },
      ::testing::ExitedWithCode(999 & 0xFF),
      "FATAL ERROR: Arena 'MField' out of memory\n.*Attempted alloc of [0-9]+ bytes\\.");
}

TEST(ZMFDescriptor, EditFieldTakesRelativeAndNeverShrinkingCounts) {
  Held<TArrays> a = Make<TArrays>();
  const ZMFDescriptor* floats = ArrayField("Floats");
  // old starts at 99 so the expectation proves EditField wrote the previous count, 0 for a new
  // array.
  uint32_t old = 99;
  auto* data = static_cast<float*>(floats->EditField(a, 2, 0, &old));
  EXPECT_EQ(old, 0u);
  data[0] = 1;
  data[1] = 2;
  // kZMFRelative adds to the current count, 2 + 1 = 3, and reports the old 2.
  floats->EditField(a, 1, kZMFRelative, &old);
  EXPECT_EQ(old, 2u);
  EXPECT_EQ(a->m_Floats.GetCount(), 3u);
  // kZMFNoShrink refuses to go from 3 down to 1.
  floats->EditField(a, 1, kZMFNoShrink, nullptr);
  EXPECT_EQ(a->m_Floats.GetCount(), 3u);
  uint32_t count = 0;
  // ReadField returns the element data and the count without editing; the third element was never
  // written and reads as zero.
  EXPECT_EQ(floats->ReadField(a, &count), a->m_Floats.GetData());
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(Elements(a->m_Floats), (std::vector<float>{1, 2, 0}));
}

// Gathers whatever write puts on a text stream into one std::string, so each Write form can be
// compared whole.
std::string Text(const std::function<void(ZTextStream&)>& write) {
  ZString result;
  ZStringStream out(&result);
  ZTextStream text(&out);
  write(text);
  return result.GetText();
}

TEST(ZMFDescriptor, TextFormsAndCompare) {
  Held<TArrays> a = Make<TArrays>();
  Held<TArrays> b = Make<TArrays>();
  const ZMFDescriptor* floats = ArrayField("Floats");
  // Two empty arrays compare equal.
  EXPECT_TRUE(floats->Compare(a, b));
  a->m_Floats.Append(1);
  a->m_Floats.Append(2);
  EXPECT_FALSE(floats->Compare(a, b));
  EXPECT_EQ(Text([&](ZTextStream& s) { floats->Write(s, a); }),
            "float32[2] { 1.000000, 2.000000 }");
  // A null container writes the empty form, with the type name and a count of 0.
  EXPECT_EQ(Text([&](ZTextStream& s) { floats->Write(s, nullptr); }), "float32[0] { }");
  a->m_Floats.Append(3);
  // With a limit of 2, three elements stop after two with a trailing ellipsis; with a limit of 9
  // and a prefix, each later element goes on its own line behind the prefix.
  EXPECT_EQ(Text([&](ZTextStream& s) { floats->Write(s, a, 2, nullptr); }),
            "1.000000, 2.000000 ... ");
  EXPECT_EQ(Text([&](ZTextStream& s) { floats->Write(s, a, 9, "> "); }),
            "1.000000, \n> 2.000000, \n> 3.000000");
  // A null container with a limit writes nothing at all.
  EXPECT_EQ(Text([&](ZTextStream& s) { floats->Write(s, nullptr, 9, "> "); }), "");
  float unchanged[] = {7};
  // SetFromFloats leaves array fields unchanged.
  floats->SetFromFloats(a, 1, unchanged);
  EXPECT_EQ(a->m_Floats[0], 1.0f);
  b->m_Floats.Insert(0, a->m_Floats.GetData(), 3);
  // b holds its own copy of the three floats, yet the two arrays compare equal by content.
  EXPECT_TRUE(floats->Compare(a, b));
}

TEST(ZMField, CompactionMovesBlocksDownAndPatchesEveryArrayField) {
  ZMemoryArena& arena = ZuvGetMFieldArena();
  // Blocks made early and freed leave holes below the blocks that stay.
  std::vector<Held<TArrays>> gone;
  // 24 blocks of 64 floats each; they are freed below, after the kept blocks have been made above
  // them.
  for (int i = 0; i < 24; ++i) {
    gone.push_back(Make<TArrays>());
    gone.back()->m_Floats.Edit(64);
  }
  std::vector<Held<TArrays>> kept;
  for (int i = 0; i < 6; ++i) {
    kept.push_back(Make<TArrays>());
    // Array i holds the i + 1 floats 10i, 10i + 1, and so on, so each kept array has its own size
    // and contents.
    for (int k = 0; k <= i; ++k) kept.back()->m_Floats.Append(static_cast<float>(10 * i + k));
    ZString names[] = {ZString("n"), ZString(std::to_string(i).c_str())};
    kept.back()->m_Names.Insert(0, names, 2);
  }
  // Two fields share one block; an attribute class holds one too.
  ZuvCopyMField(kept[1], 0, kept[0], 0);
  // The attribute's block is made last, so it lies highest and has to move down once the holes are
  // closed.
  Held<TAttr> attribute = Make<TAttr>();
  attribute->m_Values.Append(42);
  gone.clear();

  std::vector<const void*> before;
  std::vector<std::vector<float>> contents;
  for (auto& k : kept) {
    before.push_back(k->m_Floats.Get());
    contents.push_back(Elements(k->m_Floats));
  }
  const void* attributeBefore = attribute->m_Values.Get();
  uint32_t usedBefore = arena.GetUsed();

  // The result is checked only as being at least 1.
  EXPECT_GE(ZContainer::CompactMFArena(), 1);

  bool moved = false;
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(Elements(kept[i]->m_Floats), contents[i]) << i;
    EXPECT_STREQ(kept[i]->m_Names[1], std::to_string(i).c_str());
    // Moved blocks keep their 16-byte alignment.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(kept[i]->m_Floats.GetData()) % 16, 0u);
    moved = moved || kept[i]->m_Floats.Get() != before[i];
  }
  EXPECT_TRUE(moved);
  // The shared block moved as one: both fields point to the same new place, and its share count is
  // still 2.
  EXPECT_EQ(kept[0]->m_Floats.Get(), kept[1]->m_Floats.Get());
  EXPECT_EQ(BlockOf(kept[0]->m_Floats)->share, 2u);
  EXPECT_LT(static_cast<const void*>(attribute->m_Values.Get()), attributeBefore);
  EXPECT_EQ(Elements(attribute->m_Values), std::vector<float>{42});
  // Use may shrink here but does not grow.
  EXPECT_LE(arena.GetUsed(), usedBefore);
  // Arrays keep working in their new places.
  kept[5]->m_Floats.Append(99);
  EXPECT_EQ(kept[5]->m_Floats.GetCount(), 7u);
}

// A block of ours to move whose copy the full arena has no room for ends
// the compaction with E_OUTOFMEMORY, every block where it was, instead of
// the arena's out-of-memory error ending the process; with room again it
// compacts.
TEST(ZMField, CompactionFailsWithEveryBlockInPlaceWhenTheArenaHasNoRoomForACopy) {
  ZMemoryArena& arena = ZuvGetMFieldArena();
  // Records each busy block the arena walk reports, as address and size, so two walks can be
  // compared.
  struct Blocks final : IZArenaWalkCallback {
    std::vector<std::pair<void*, size_t>> busy;
    void OnFreeBlock(void*, size_t) override {}
    void OnBusyBlock(void* address, size_t size) override { busy.emplace_back(address, size); }
  };
  auto busyBlocks = [&] {
    Blocks blocks;
    arena.Walk(&blocks);
    return blocks.busy;
  };
  Held<TArrays> kept = Make<TArrays>();
  for (float value : {1.0f, 2.0f, 3.0f}) kept->m_Floats.Append(value);
  const void* keptBlock = kept->m_Floats.Get();
  {
    FullMFieldArena full;
    // full exists only inside this scope; Ready stops the test if its setup did not happen.
    ASSERT_TRUE(full.Ready());
    const auto before = busyBlocks();
    const uint32_t flags = arena.GetFlags();
    EXPECT_EQ(ZContainer::CompactMFArena(), E_OUTOFMEMORY);
    // The same busy blocks at the same addresses: the failed run neither moved nor freed any
    // block.
    EXPECT_EQ(busyBlocks(), before);
    EXPECT_EQ(kept->m_Floats.Get(), keptBlock);
    EXPECT_EQ(Elements(kept->m_Floats), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(arena.GetFlags(), flags);  // as they were before the run
  }
  // Once full is gone, the same compaction succeeds.
  EXPECT_GE(ZContainer::CompactMFArena(), 0);
  EXPECT_EQ(Elements(kept->m_Floats), (std::vector<float>{1, 2, 3}));
  // The array still grows normally after both the failed and the successful run.
  kept->m_Floats.Append(4);
  EXPECT_EQ(kept->m_Floats.GetCount(), 4u);
}

}  // namespace
