// ZGraphSet: a persistent list of named, typed references. Each entry binds
// an object (usually the root of a scene graph, or another graph set) to a
// kind id and a name. The text scene loader hands back the graphs it builds
// in a graph set, and resource bundles are graph sets stored in object
// archives and searched by kind and index or by kind and name. Kinds mean
// nothing to the set itself: they are ids agreed between writer and reader.
//
// Archive payload: the entry count, then for each entry the kind (16
// bytes), the object (reference) and the name (string). Reading appends to
// the entries already present.
//
// Faults this class mends:
// - Write passes on the stream's first failure, as every Write of the
//   library does, rather than reporting success whatever the stream
//   answered.
// - The set answers IZReferenceHolder: the archive reader has it leave out
//   the entries that would make it hold itself, directly or through the
//   objects it holds, in an archive of any size or depth. Such a set is
//   never destroyed, nor anything it holds (a damaged section bundle whose
//   root listed itself kept its whole load busy in the arenas at every
//   load, until an arena ran out).
// - An entry's name moves with the entry instead of being shared again, so
//   a set of more than 65535 entries of one name costs a copy of the name
//   per 65535 entries, not one per entry (a bundle with a set of 100,000
//   entries of one name ended the process on a full string arena).
// - A set releases its entries' objects through a work list: a set released
//   while another set's entries are being released hands its objects to
//   that release, so that a chain of sets, each an entry of the one before,
//   is released with the stack of one set whatever its length (it recursed
//   once per set, and a long chain overflowed the stack). The objects go in
//   the recursive order: each set's entries in turn, depth first.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "IZTypedObject.h"
#include "ZScnApi.h"
#include "ZString.h"
#include "ZuvGuid.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"

inline constexpr CLSID CLSID_ZGraphSet = ZuvGuid("64BF3D0B-3941-40BB-B179-8F882D14449B");
inline constexpr IID IID_IZGraphSet = ZuvGuid("9BF7FA6A-5012-4BCF-B112-268AAE608ED0");

// The kinds this system files in graph sets.
// The root node of a model's geometry graph (the text scene loader adds it).
inline constexpr GUID kGraphSetKindGeometryGraph = ZuvGuid("E4DBE66A-86FA-456B-A73F-F9130E12DFEB");
// A nested graph set, found by name.
inline constexpr GUID kGraphSetKindGraphSet = ZuvGuid("56C23A88-52B1-47C7-BD6D-E5E9321700D6");
// An optional second graph of a model.
inline constexpr GUID kGraphSetKindAltGraph = ZuvGuid("39BDE95C-E122-4F19-A266-D72A21D73D62");
// The game files a model's animation clip library under that kind.
inline constexpr GUID kGraphSetKindClipLibrary = kGraphSetKindAltGraph;

struct IZGraphSet : public IZTypedObject {
  // Appends {object with a reference, kind, name}; 0. A null name is the
  // empty name.
  virtual HRESULT Add(const GUID* kind, IZTypedObject* object, const ZString* name) = 0;
  // Releases the entry's object and removes the entry (later entries move
  // down); 0, or E_INVALIDARG for an index past the end.
  virtual HRESULT RemoveAt(uint32_t index) = 0;
  // Removes the n-th entry (from 0) of that kind; 0, or E_FAIL when there
  // are not n + 1 such entries.
  virtual HRESULT Remove(const GUID* kind, uint32_t n) = 0;
  virtual uint32_t GetCount() = 0;
  // Copies the kind and hands out the object with a reference added; 0, or
  // E_INVALIDARG (null object) for an index past the end.
  virtual HRESULT GetAt(uint32_t index, GUID* kind, IZTypedObject** out) = 0;
  virtual uint32_t CountOfKind(const GUID* kind) = 0;
  // The n-th entry (from 0) of that kind with a reference added, 0; none:
  // null and E_FAIL.
  virtual HRESULT FindByKind(const GUID* kind, uint32_t n, IZTypedObject** out) = 0;
  // The first entry of that kind whose name equals the name exactly
  // (case-sensitive) with a reference added, 0; none: null and E_FAIL.
  virtual HRESULT FindByName(const GUID* kind, const char* name, IZTypedObject** out) = 0;

 protected:
  ~IZGraphSet() = default;
};

class ZSCN_API ZGraphSet final : public ZuvObjectRootBase,
                                 public IZGraphSet,
                                 public IZReferenceHolder {
  ZUV_DECLARE_CLASS(ZGraphSet)

  ZuvClass* GetClass() override { return &c_class; }
  // Stops at the stream's first failure and returns it; 0 when every
  // write went well.
  HRESULT Write(IZObjectOutputStream* stream) override;
  // Returns the result of the last object read (of the count when there
  // are no entries); stops at the first failure, keeping the entries read
  // so far. A count that cannot fit the bytes left fails before anything
  // is read.
  HRESULT Read(IZObjectInputStream* stream) override;
  // IZReferenceHolder: removes every entry whose object the test names
  // (later entries move up).
  uint32_t LetGoOf(IZReferenceTest* test) override;

  HRESULT Add(const GUID* kind, IZTypedObject* object, const ZString* name) override;
  HRESULT RemoveAt(uint32_t index) override;
  HRESULT Remove(const GUID* kind, uint32_t n) override;
  uint32_t GetCount() override { return static_cast<uint32_t>(m_entries.size()); }
  HRESULT GetAt(uint32_t index, GUID* kind, IZTypedObject** out) override;
  uint32_t CountOfKind(const GUID* kind) override;
  HRESULT FindByKind(const GUID* kind, uint32_t n, IZTypedObject** out) override;
  HRESULT FindByName(const GUID* kind, const char* name, IZTypedObject** out) override;

 private:
  // An entry moves with its name (read into the set, moved down by a
  // removal, moved as the set grows): shared again, a name that 65535
  // entries hold already would be copied for each.
  struct Entry {
    ZuvPtr<IZTypedObject> object;
    GUID kind{};
    ZString name;

    Entry() = default;
    Entry(Entry&& other) noexcept : object(std::move(other.object)), kind(other.kind) {
      name.Swap(other.name);
    }
    Entry& operator=(Entry&& other) noexcept {
      object = std::move(other.object);
      kind = other.kind;
      name.Swap(other.name);
      return *this;
    }
  };

  ZGraphSet() = default;
  // Releases the entries' objects through a work list (see above).
  ~ZGraphSet();

  // The position of the n-th entry of the kind, or -1.
  int64_t IndexOfKind(const GUID* kind, uint32_t n) const;

  std::vector<Entry> m_entries;
};
