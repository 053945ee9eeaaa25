// The interface of every persistent engine object: its class record, and
// the writing and reading of its own payload through the object archive
// streams; and the interfaces through which the archive reader lets go of a
// reference that closes a loop, and keeps loops that lead back up the graph.
#pragma once

#include "ZuvGuid.h"
#include "win/types.h"

class ZuvClass;
struct IZObjectInputStream;
struct IZObjectOutputStream;

inline constexpr IID IID_IZTypedObject = ZuvGuid("B8A4F27C-A0F4-48C6-8FAD-9431E711FE9D");
inline constexpr IID IID_IZReferenceHolder = ZuvGuid("5EDBD5DF-FB6B-4C66-919A-3908FCE88308");
inline constexpr IID IID_IZBackReferences = ZuvGuid("F9118EF9-D5CB-400D-9FE4-1B8F2BFF4BEB");

struct IZTypedObject : public IUnknown {
  virtual ZuvClass* GetClass() = 0;
  virtual HRESULT Write(IZObjectOutputStream* stream) = 0;
  virtual HRESULT Read(IZObjectInputStream* stream) = 0;

 protected:
  ~IZTypedObject() = default;
};

// Which references an IZReferenceHolder lets go of.
struct IZReferenceTest {
  virtual bool LetGo(IZTypedObject* object) = 0;

 protected:
  ~IZReferenceTest() = default;
};

// Answered (through QueryInterface) by persistent objects that hold the
// objects they read from an archive: containers and graph sets. Objects that
// refer to each other in a loop keep each other alive for good, so the
// archive reader, once the objects are read, has an object let go of the
// references that would close one.
struct IZReferenceHolder : public IUnknown {
  // Lets go of every reference this object holds to an object the test
  // answers true for (a reference or an array's element becomes null, a
  // list loses the entry), but for references that lead back up the graph
  // (see IZBackReferences); returns how many it let go of. Logs nothing.
  virtual uint32_t LetGoOf(IZReferenceTest* test) = 0;

 protected:
  ~IZReferenceHolder() = default;
};

// Answered (through QueryInterface) by an object input stream that cuts
// loops (the binary archive reader). An object marks the references it
// reads that may lead back up the graph, which neither drawing nor the
// graph's walks descend (a skin shape's bones, which may lie above it): the
// reader cuts no loop through them (the objects' own classes let go of such
// a loop once nothing outside holds it).
struct IZBackReferences : public IUnknown {
  // The references read from now on lead back up (true) or down (false, as
  // at the start of every object's payload).
  virtual void SetReadingBackReferences(bool back) = 0;

 protected:
  ~IZBackReferences() = default;
};
