// What the library's own sources share.
#pragma once

// Stores a new interface pointer in a slot that holds a reference: the new
// object is referenced first, so storing the same object again is safe.
template <class I>
void ZuvReplaceHeld(I** slot, I* value) {
  if (value) value->AddRef();
  I* old = *slot;
  *slot = value;
  if (old) old->Release();
}
