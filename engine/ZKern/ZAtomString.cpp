/*
 * Keeps one process-wide table of interned texts, in which the manager maps each text to a 16-bit
 * handle through m_names and keeps each handle's text and count in m_entries, while a ZAtomString
 * holds only the handle. Freed entries form a list threaded through their refCount fields and
 * headed by m_freeHead, which Intern reuses before it grows the table. Every atom operation goes
 * through the static manager pointer, so while it is null atoms stay at handle 0 and releases do
 * nothing.
 */
#include "ZAtomString.h"

#include "ZKernUnit.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_SINGLETON_CLASS(ZAtomStringManager, ZAtomStringManager, CLSID_ZAtomStringManager,
                              g_ZKernUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZAtomStringManager)
  ZUV_INTERFACE_ENTRY(IZAtomStringManager)
ZUV_END_INTERFACE_MAP()

namespace {

// The manager the atoms use, set by the "ZAtomString" module (ZKernUnit.cpp).
ZAtomStringManager* c_pManager = nullptr;

}  // namespace

constinit const ZAtomString ZAtomString::Null;

// --- ZAtomStringManager --------------------------------------------------------

ZAtomStringManager::ZAtomStringManager() {
  // Entry 0 is the empty text with count 1; ReleaseAtom never lowers handle 0, so it is never
  // freed, and a free-list head of 0 can mean that no entry is free.
  m_entries.push_back(Entry{ZString(), 1});
  m_names.emplace(ZString(), uint16_t{0});
}

ZAtomStringManager::~ZAtomStringManager() {
  m_names.clear();
  m_entries.clear();
  // The pointer is cleared only if it still names this manager, so that atoms destroyed later do
  // nothing.
  if (c_pManager == this) c_pManager = nullptr;
}

ZAtomStringManager* ZAtomStringManager::GetManager() { return c_pManager; }

void ZAtomStringManager::SetManager(ZAtomStringManager* manager) { c_pManager = manager; }

// Minus one for the empty text's entry.
uint32_t ZAtomStringManager::GetAtomCount() { return static_cast<uint32_t>(m_entries.size() - 1); }

ZString ZAtomStringManager::GetAtomString(uint16_t handle) {
  const Entry* entry = GetEntry(handle);
  return entry ? entry->text : ZString::Null;
}

const ZAtomStringManager::Entry* ZAtomStringManager::GetEntry(uint16_t handle) const {
  return handle < m_entries.size() ? &m_entries[handle] : nullptr;
}

uint16_t ZAtomStringManager::Intern(const ZString& text) {
  auto found = m_names.find(text);
  if (found != m_names.end()) {
    AddRefAtom(found->second);
    return found->second;
  }
  uint16_t handle;
  if (m_freeHead != 0) {
    handle = m_freeHead;
    // A freed entry's count field holds the next free handle: after freeing 5 and then 3, the head
    // is 3 and entry 3 holds 5, so this Intern takes 3 and leaves the head at 5.
    m_freeHead = m_entries[handle].refCount;
    m_entries[handle].text = text;
    m_entries[handle].refCount = 1;
  } else {
    // The table already holds handles 0 to 65535, so the next handle would not fit in 16 bits.
    if (m_entries.size() >= kMaxEntries)
      ZuvFatalErrorExit("Atom string table full", static_cast<uint32_t>(m_entries.size()));
    handle = static_cast<uint16_t>(m_entries.size());
    m_entries.push_back(Entry{text, 1});
  }
  m_names.emplace(text, handle);
  return handle;
}

void ZAtomStringManager::AddRefAtom(uint16_t handle) {
  if (handle >= m_entries.size()) return;
  uint16_t& count = m_entries[handle].refCount;
  if (count < kMaxRefCount) ++count;
}

void ZAtomStringManager::ReleaseAtom(uint16_t handle) {
  if (handle == 0 || handle >= m_entries.size()) return;
  Entry& entry = m_entries[handle];
  // A saturated count has lost track of its holders: the entry stays.
  if (entry.refCount == kMaxRefCount || entry.refCount == 0) return;
  if (--entry.refCount != 0) return;
  entry.refCount = m_freeHead;
  m_freeHead = handle;
  // Dropping the name lets the same text be interned again under a new handle.
  m_names.erase(entry.text);
  entry.text.MakeEmpty();
}

// --- ZAtomString ---------------------------------------------------------------

ZAtomString::ZAtomString(const ZAtomString& other) : m_handle(other.m_handle) {
  if (ZAtomStringManager* manager = ZAtomStringManager::GetManager()) manager->AddRefAtom(m_handle);
}

ZAtomString::ZAtomString(const ZString& text) {
  if (ZAtomStringManager* manager = ZAtomStringManager::GetManager())
    m_handle = manager->Intern(text);
}

ZAtomString::~ZAtomString() {
  if (m_handle == 0) return;
  if (ZAtomStringManager* manager = ZAtomStringManager::GetManager()) manager->ReleaseAtom(m_handle);
}

ZAtomString& ZAtomString::operator=(const ZString& text) {
  ZAtomStringManager* manager = ZAtomStringManager::GetManager();
  if (!manager) {
    m_handle = 0;
    return *this;
  }
  // Intern first: assigning an atom its own text keeps the entry alive.
  uint16_t handle = manager->Intern(text);
  if (m_handle != 0) manager->ReleaseAtom(m_handle);
  m_handle = handle;
  return *this;
}

ZAtomString& ZAtomString::operator=(const ZAtomString& other) {
  ZAtomStringManager* manager = ZAtomStringManager::GetManager();
  if (!manager) {
    m_handle = 0;
    return *this;
  }
  // The count is raised before the old handle is released, so self-assignment of an atom whose
  // count is 1 goes to 2 and back to 1 instead of freeing the entry.
  manager->AddRefAtom(other.m_handle);
  if (m_handle != 0) manager->ReleaseAtom(m_handle);
  m_handle = other.m_handle;
  return *this;
}

ZAtomString::operator ZString() const {
  ZAtomStringManager* manager = ZAtomStringManager::GetManager();
  return manager ? manager->GetAtomString(m_handle) : ZString();
}
