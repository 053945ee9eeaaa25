// ZContainerLoops: containers that hold each other in a loop through
// references that lead back up the graph (a skin shape placed under one of
// its own bones lists that bone among its Bones), and their release.
//
// Such a loop is a legal model: it draws, since no walk descends those
// references. But its members hold each other, so reference counting alone
// never destroys them. The archive reader keeps each loop it loads (Keep),
// and so does the clone action for the copies of one; from then on a
// release of a member that may have been the loop's last hold from outside
// counts the references the members hold to each other, and a loop that
// nothing outside holds any more is let go of: its members drop the
// references they hold to each other, and are destroyed.
//
// A loop's members are found again at that count (the containers kept that
// reach the released member and that it reaches, through container fields
// and container arrays): a member that is in no loop any more is no longer
// kept. A loop remembers how many references from outside it held at its
// last count; each release of a member takes one off, and only when none is
// left is it counted again, so that letting go of a loop costs a few counts
// of it, not one for each of its members. References that a loop's members
// hold to each other through anything else (interface fields, dynamic
// fields, an array block shared with a container outside the loop) count as
// references from outside: such a loop is kept, never destroyed while held.
//
// Members are looked up in a table that exists only while loops are kept;
// ZContainer::Release asks it only then (Any). The table belongs to the
// thread that uses the scene graph, as the graph itself does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZBoxApi.h"

class ZContainer;

class ZBOX_API ZContainerLoops {
 public:
  // Whether any container is kept as a member of a loop.
  static bool Any() { return c_kept != 0; }
  // Keeps the containers as the members of one loop, whose references from
  // outside are counted at the next release of one of them.
  static void Keep(ZContainer* const* members, uint32_t count);
  // Whether the container is kept as a member of a loop.
  static bool IsKept(const ZContainer* container);

  // From ZContainer::Release: a reference to the container went and others
  // are left; a member's loop may be let go of.
  static void Released(ZContainer* container);
  // From ZContainer::Release: the container is being destroyed.
  static void Forget(const ZContainer* container);

 private:
  static size_t c_kept;
};
