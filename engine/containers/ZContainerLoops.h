// ZContainerLoops: containers that hold each other in a loop through
// references that lead back up the graph (a skin shape placed under one of
// its own bones lists that bone among its Bones), and their collection.
//
// Such a loop is a legal model: it draws, since no walk descends those
// references. But its members hold each other, so reference counting alone
// never destroys them. They are found by the synchronous cycle collection of
// reference-counted systems (trial deletion):
// - While any array of references back up the graph exists (a block of the
//   kind kZMFBackContainer: Tracking), a release that leaves a container's
//   count above 0 buffers the container, once, as a possible root, and so
//   does an array block of container references that loses a share and
//   lives on, for each container it names: these are the only ways a loop
//   can lose its last hold from outside.
// - Collect walks what the buffered roots reach through container fields
//   and arrays (an array block is a node of its own, counted by its share
//   count), takes from each node's count the references the walk found to
//   it, and keeps whatever is left with a count from outside and what that
//   reaches. Everything else is held by nothing but its fellows: their
//   references to each other are dropped and they go.
// - The engine collects by itself when the buffer passes a bound: 1,024
//   roots, or as many as the last collection walked of what it kept, so that
//   walking live containers again costs a fixed share of the releases that
//   filled the buffer while garbage waits no longer than it must. It also
//   collects when a container or array block finds its arena full, at
//   ZResourceManager::Collect (which a section's unload calls) and when the
//   container arena closes. A program that wants a loop gone at a given
//   moment calls Collect itself.
//
// A reference the walk does not see (an interface or dynamic field, a
// pointer a program holds) counts as a hold from outside: a loop it reaches
// is kept while it lives. Nothing that such a hold reaches is ever let go of.
// A walk that sees more references to a container than its count (a field
// that holds one without counting it) keeps that container as well.
//
// Changes from the plain design:
// - A buffered container is marked by the top bit of its class index word
//   (ZContainer), and the buffer itself is a hash set beside the
//   containers, so that a container that goes while buffered leaves it at
//   once.
// - Loops through a skin shape's bones are collected (reference counting
//   alone kept them for good). Loops that no array of references back up the
//   graph closes are not looked for: the archive reader cuts them, and while
//   no such array exists releases cost what they cost without a collector.
//
// The buffer belongs to the thread that uses the scene graph, as the graph
// itself does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZBoxApi.h"

class ZContainer;
struct ZMFData;

class ZBOX_API ZContainerLoops {
 public:
  // Whether any array of references back up the graph exists: only then are
  // releases buffered.
  static bool Tracking() { return c_backBlocks != 0; }
  // The containers buffered as possible roots.
  static size_t Buffered() { return c_buffered; }
  // Whether the buffer has passed its bound.
  static bool Due() { return c_buffered > c_bound; }

  // From the array blocks: a block of references back up the graph was
  // made / is being freed.
  static void BackBlockMade() { ++c_backBlocks; }
  static void BackBlockFreed();

  // From ZContainer::Release: a release left the count of a container not
  // yet buffered above 0 while tracking. Buffers it; true when a collection
  // is due.
  static bool Released(ZContainer* container);
  // From the array blocks: a block of container references lost a share and
  // lives on, while tracking. Buffers the containers it names (for each of
  // them a holder went, as for a release).
  static void SharedBlockReleased(const ZMFData* block);
  // From ZContainer::Release: the container, buffered, is about to be
  // destroyed and leaves the buffer.
  static void Forget(ZContainer* container);

  // Collects the loops that nothing outside holds among what the buffered
  // roots reach, and empties the buffer. Returns the number of containers
  // let go of (0 while a collection is under way).
  static size_t Collect();
  // The containers and array blocks the last collection walked.
  static size_t LastWalked();

 private:
  static void Buffer(ZContainer* container);
  static void TakeRoots(std::vector<ZContainer*>* taken);

  static size_t c_backBlocks;
  static size_t c_buffered;
  static size_t c_bound;
};
