// ZContainerLoops: containers that hold each other in a loop through
// references that lead back up the graph (a skin shape placed under one of
// its own bones lists that bone among its Bones), and their release.
//
// Such a loop is a legal model: it draws, since no walk descends those
// references. But its members hold each other, so reference counting alone
// never destroys them. Every loop passes through such a reference, and every
// such reference is held by an array block of the kind kZMFBackContainer,
// which tells this class of each reference it takes and drops: a container
// keeps the number of them that name it. A loop that nothing outside holds
// any more has a container in it that lost its last holder but those
// references (the bone at its top), so the release that leaves a container
// held by no more than the references back up that name it is the one that
// counts: the containers it reaches are counted, those that nothing outside
// holds, directly or through others, are let go of (their references to
// each other drop, and they are destroyed).
//
// A count that finds the loop still held from outside (a hold on the skin
// shape taken elsewhere, a copy sharing an array of it) watches what holds
// it: the containers held from outside that lead to a loop, and those on the
// loops, each with the count at or below which it must be counted again; an
// array of container references that loses a share, and a reference stored
// to a watched container, have it counted again too. A count that finds the
// container held by nothing but references back up from outside what it
// reaches (a bone whose skin lives elsewhere) watches it, and while one
// such is watched, a container stored in an array is watched until its next
// release: it may have been put below the bone, closing a loop through a
// skin that lists it. A temporary hold on any
// member (taken and let go of) never brings a count below where it was, so
// it costs what it costs on any container. Counting is iterative: a loop of
// any length takes the stack of one count.
//
// A reference to a loop held in an interface or dynamic field counts as a
// hold from outside: such a loop is kept while that reference lives.
//
// Entries exist only for containers named by references back up the graph
// and watched ones; ZContainer::Release asks only when there are any (Any).
// The table belongs to the thread that uses the scene graph, as the graph
// itself does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZBoxApi.h"

class ZContainer;
struct ZMFData;

class ZBOX_API ZContainerLoops {
 public:
  // Whether any container is named by a reference back up the graph, or
  // watched.
  static bool Any() { return c_entries != 0; }
  // Whether any container is watched.
  static bool Watching() { return c_watched != 0; }

  // A block of references back up the graph took a reference to the
  // container (after its AddRef) / is about to release one (before its
  // Release).
  static void BackReferenceTaken(ZContainer* container);
  static void BackReferenceDropped(ZContainer* container);
  // Another reference to the container was stored in an array: a watched
  // container is counted again at its next release.
  static void ReferenceStored(ZContainer* container);
  // A block of container references lost a share and lives on: the
  // containers it names may have lost their last hold from outside a loop.
  static void SharedBlockReleased(const ZMFData* block);

  // From ZContainer::Release: a reference to the container went and others
  // are left.
  static void Released(ZContainer* container);
  // From ZContainer::Release: the container is being destroyed.
  static void Forget(const ZContainer* container);

  // While one lives (on this thread), counts wait until the outermost ends:
  // the elements of an array are released one after another, and a
  // container they name many times over is counted once.
  class ZBOX_API Batch {
   public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
  };

 private:
  friend struct ZContainerLoopsState;
  static size_t c_entries;
  static size_t c_watched;
  static size_t c_orphans;
};
