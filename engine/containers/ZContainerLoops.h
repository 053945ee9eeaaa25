// ZContainerLoops: containers that hold each other in a loop through
// references that lead back up the graph (a skin shape placed under one of
// its own bones lists that bone among its Bones), and their collection.
//
// Such a loop is a legal model: it draws, since no walk descends those
// references. But its members hold each other, so reference counting alone
// never destroys them. They are found by the synchronous cycle collection of
// reference-counted systems (trial deletion), started from the only places
// such a loop can pass through:
// - Every array block of references back up the graph (the kind
//   kZMFBackContainer) is registered while it lives; while any is, the
//   engine is Tracking. Every loop looked for passes through one of them.
// - Collect walks what those blocks reach through container fields and
//   arrays (an array block is a node of its own, counted by its share
//   count): the skeletons and what hangs below their bones, not the scene
//   around them. It takes from each node's count the references the walk
//   found to it, and keeps whatever is left with a count from outside and
//   what that reaches. Everything else is held by nothing but its fellows:
//   their references to each other are dropped and they go.
// - Only a release can leave a loop held by nothing from outside: while
//   tracking, a release that leaves a container's count above 0 is noted,
//   and so is an array block of container references that loses a share
//   and lives on. A container noted is marked (ZContainer) and its further
//   releases are not noted until a collection walks it again, so that a
//   release costs a bit test, and a counter increment the first time.
// - A mark stays on a container that no collection walks (one outside
//   every skeleton), so that its releases alone would never make a
//   collection due: what a new loop can be closed with is noted as well,
//   as collectors of reference-counted runtimes count allocations: each
//   array block of references back up the graph made (a skin's bones) is
//   noted, and while tracking every four containers made are noted as one
//   event (a walk is then paid for by four times as many containers made
//   as it walks: a copy or a load beside a large skeleton pays a quarter
//   of a walk's step for each container it makes). Loops made of
//   containers made before go with the next collection that those events,
//   or other releases, make due.
// - While a collection lets go of what it found, each release of what
//   stays is checked against the references the walk saw from what goes: a
//   further one means that a reference the walk does not see went (an
//   interface field of what went), which may leave a loop held by nothing,
//   and the collection runs again.
//
// When the engine collects by itself:
// - when more events are noted than a bound: 1,024, or as many containers
//   and blocks as the last collection walked and kept, so that walking what
//   lives again costs a fixed share of the events that called for it: at
//   the next release that leaves a count, of any container. The bound goes
//   back to 1,024 once nothing is tracked (the last such block gone: what
//   that collection kept is gone with it), unless a program fixed it;
// - at the end of the destructions under way, when the bound was passed in
//   them;
// - when a container or array block finds its arena full;
// - at ZResourceManager::Collect (which a section's unload calls) and when
//   the container arena closes.
// A program that wants a loop gone at a given moment calls Collect itself.
// No collection runs inside a WalkScope (engine code that walks instance
// lists or arenas, standing on containers it does not count): one that
// falls due there runs when the outermost scope ends, and an arena found
// full there is not helped by one.
//
// A reference the walk does not see (an interface or dynamic field, a
// pointer a program holds) counts as a hold from outside: a loop it reaches
// is kept while it lives. Nothing that such a hold reaches is ever let go of.
// A walk that sees more references to a container than its count (a field
// that holds one without counting it) keeps that container as well.
//
// Changes from the plain design:
// - The walk starts from the blocks of references back up the graph, not
//   from the containers released (a buffer of possible roots), so that a
//   collection walks skeletons, not a live scene that a temporary hold
//   touched, and a release buffers nothing.
// - A container noted is marked by the top bit of its class index word
//   (ZContainer) until a collection walks it; bones arrays and containers
//   made are noted too, and a collection due runs at any release that
//   leaves a count, so that marks kept for good on containers outside
//   every skeleton do not keep loops waiting for good.
// - A collection whose let-go drops a reference it did not see into what it
//   kept runs again (a loop held only by what went).
// - The registry shrinks as it empties, so that a collection after a peak
//   of skins reads a table the size of the skins alive.
// - Loops through a skin shape's bones are collected (reference counting
//   alone kept them for good). Loops that no array of references back up the
//   graph closes are not looked for: the archive reader cuts them, and while
//   no such array exists releases cost what they cost without a collector.
//
// The registry and counters belong to the thread that uses the scene graph,
// as the graph itself does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZBoxApi.h"

class ZContainer;
struct ZMFData;

class ZBOX_API ZContainerLoops {
 public:
  // The byte a release reads: 0 while nothing is tracked, otherwise
  // kWatching, with kDueNow while a collection is due.
  enum : uint8_t { kWatching = 1, kDueNow = 2 };
  static uint8_t Watch() { return c_watch; }
  // Whether any array block of references back up the graph exists: only
  // then are releases noted and loops looked for.
  static bool Tracking() { return c_watch != 0; }
  // The events noted since the last collection (releases and makings).
  static size_t Noted() { return c_noted; }
  // How many noted events make a collection due, and the least the engine
  // sets it to.
  static size_t Bound() { return c_bound; }
  static constexpr size_t kLeastBound = 1024;
  // Whether the bound has been passed.
  static bool Due() { return c_noted > c_bound; }

  // From the array blocks: a block of references back up the graph was made
  // (or a block became one; noted: a new loop can be closed through it) /
  // is about to be destroyed or freed / moved (the arena's compaction).
  // Each block is registered once; a block not registered is ignored.
  static void BackBlockMade(ZMFData* block);
  static void BackBlockFreed(ZMFData* block);
  static void BackBlockMoved(ZMFData* from, ZMFData* to);

  // From the container arena: a container was made (a new loop can be
  // closed with it). While tracking, every kMadePerNote of them are noted
  // as one event. No collection runs here.
  static constexpr uint32_t kMadePerNote = 4;
  static void Made() {
    if (c_watch != 0 && ++c_made == kMadePerNote) {
      c_made = 0;
      Count();
    }
  }
  // From ZContainer::Release, while tracking: a release left the count of a
  // container not noted since it was last walked above 0, or one left a
  // count while a collection is due. Notes the first (marks the container);
  // true when a collection is due and may run now.
  static bool Released(ZContainer* container);
  // From the array blocks, while tracking: a block of container references
  // lost a share and lives on (its containers each lost a holder).
  static void SharedBlockReleased(ZMFData* block);

  // Collects the loops that nothing outside holds among what the blocks of
  // references back up the graph reach. Returns the number of containers
  // let go of: 0 while nothing is tracked, while a collection is under way
  // or inside a WalkScope (one due then runs when the scope ends).
  static size_t Collect();
  // The containers and array blocks the last collection walked.
  static size_t LastWalked();
  // The room of the registry of blocks of references back up the graph.
  static size_t RegistryRoom();

  // Tests fix the bound, so that a collection falls due at a given noted
  // event (0: at every one); UnfixBound gives it back to the engine at once:
  // 1,024 while nothing is tracked, otherwise what the last collection kept
  // (at least 1,024).
  static void FixBound(size_t bound);
  static void UnfixBound();

  // While one lives, no collection runs: the code that makes one walks
  // instance lists or arenas and stands on containers it does not count.
  // The outermost one's end runs a collection that fell due meanwhile.
  class ZBOX_API WalkScope {
   public:
    WalkScope() { ++c_walks; }
    ~WalkScope();
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
  };

 private:
  // Sets c_watch from the registry, the count and the bound.
  static void Rewatch();
  // One event noted.
  static void Count() {
    if (++c_noted > c_bound) Rewatch();
  }

  static uint8_t c_watch;
  static size_t c_backBlocks;
  static size_t c_noted;
  static uint32_t c_made;
  static size_t c_bound;
  static size_t c_walks;
};
