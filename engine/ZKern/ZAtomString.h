// Atom strings: 16-bit handles to unique, shared, reference-counted texts
// held by one process-wide table, the atom-string manager. Equal texts get
// equal handles, so atom strings compare and copy as cheaply as integers.
// Handle 0 is the empty text and is never freed.
//
//   ZAtomString name(ZString("Body"));
//   ZString text = name;              // "Body"
//
// The table holds at most 65,535 texts besides the empty one; one more is a
// fatal error. Reference counts are 16 bits and saturate: an entry held
// 65,535 times stays for the rest of the run. Atoms made while the engine is
// down (before the "ZAtomString" module's init, after its cleanup) are the
// empty text, and releasing one then does nothing.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "ZKernApi.h"
#include "ZString.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZAtomStringManager = ZuvGuid("7C2BAD86-94B5-4909-9A3B-9914EEC37E28");
inline constexpr IID IID_IZAtomStringManager = ZuvGuid("058FF03E-2342-47A7-BB05-E80487C0BED1");

class ZKERN_API ZAtomString {
 public:
  static const ZAtomString Null;

  constexpr ZAtomString() = default;
  ZAtomString(const ZAtomString& other);
  // Interns the text.
  explicit ZAtomString(const ZString& text);
  ~ZAtomString();

  ZAtomString& operator=(const ZString& text);
  ZAtomString& operator=(const ZAtomString& other);

  // The entry's text (shared); the empty text when the manager is gone.
  operator ZString() const;  // NOLINT: an atom reads as its text
  ZString GetString() const { return *this; }

  uint16_t GetHandle() const { return m_handle; }
  bool operator==(const ZAtomString& other) const { return m_handle == other.m_handle; }
  bool operator!=(const ZAtomString& other) const { return m_handle != other.m_handle; }

 private:
  uint16_t m_handle = 0;
};

static_assert(sizeof(ZAtomString) == 2, "an atom string is one 16-bit handle");

struct IZAtomStringManager : public IUnknown {
  // The number of table entries, the empty text's entry not counted.
  virtual uint32_t GetAtomCount() = 0;
  // The entry's text, or the empty string for a handle at or beyond the end
  // of the table.
  virtual ZString GetAtomString(uint16_t handle) = 0;

 protected:
  ~IZAtomStringManager() = default;
};

class ZKERN_API ZAtomStringManager final : public ZuvObjectRootBase, public IZAtomStringManager {
  ZUV_DECLARE_SINGLETON_CLASS(ZAtomStringManager)

  static constexpr uint32_t kMaxEntries = 0x10000;  // handles 0 to 65535
  static constexpr uint16_t kMaxRefCount = 0xFFFF;  // a count that stays

  struct Entry {
    ZString text;
    // The count of a live entry; the next free index for a freed one.
    uint16_t refCount;
  };

  uint32_t GetAtomCount() override;
  ZString GetAtomString(uint16_t handle) override;
  ZuvClass* GetClass() const { return &c_class; }

  // The handle of the text, a new entry (count 1) or the existing one with
  // its count raised. A full table is a fatal error.
  uint16_t Intern(const ZString& text);
  // Raises (lowers) the entry's count; a saturated count no longer moves.
  // A lowered count of 0 frees the entry. Handles past the table are
  // ignored.
  void AddRefAtom(uint16_t handle);
  void ReleaseAtom(uint16_t handle);
  // The entry, or null for a handle at or beyond the table's end.
  const Entry* GetEntry(uint16_t handle) const;

  // The running engine's manager (null before the "ZAtomString" module's
  // init and after its cleanup).
  static ZAtomStringManager* GetManager();
  static void SetManager(ZAtomStringManager* manager);

 private:
  ZAtomStringManager();
  ~ZAtomStringManager();

  std::vector<Entry> m_entries;
  uint16_t m_freeHead = 0;
  std::map<ZString, uint16_t> m_names;
};
