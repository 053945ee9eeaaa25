/*
 * Keeps the container class records: each record joins a doubly linked list when it is
 * constructed, and a record that initialises takes the next slot of a process-wide array, whose
 * position becomes its class index. A declared class initialises through InitFields, which checks
 * its field table against the parent chain and makes its own descriptors, then OnClassInit, which
 * assigns the index, joins the parent's subclass list, flattens the chain's descriptors and
 * rebuilds the action tables. A parent must have initialised before its subclass, because new
 * field ids continue after the parent's flattened count. The destructor and
 * CleanupContainerClasses undo this state.
 */
#include "ZContainerClass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ZActionClass.h"
#include "ZBoxInternal.h"
#include "ZBoxUnit.h"
#include "ZContainer.h"
#include "ZFieldDescriptor.h"
#include "ZTextStream.h"
#include "ZuvLog.h"

namespace {

// Constant-initialised: records of other libraries link themselves in from
// their static initialisers.
constinit ZContainerClass* c_pFirstContainerClass = nullptr;

// The container class array: a class's index is its position, given when
// it initialises and never reused. A record that goes (its library
// unloads) leaves a null slot.
constinit std::vector<ZContainerClass*> c_containerClasses;

// The fields of one class, for the start-up check of a declared table.
struct Span {
  // Byte offsets within an instance, end exclusive: a field of 8 bytes at offset 40 spans 40 to
  // 48.
  uint32_t begin;
  uint32_t end;
  const char* name;
};

}  // namespace

// The record names itself as its parent and has neither a create function nor an init callback.
ZuvClass ZContainerClass::c_class("ZContainerClass", &ZContainerClass::c_class, nullptr,
                                  &CLSID_ZContainerClass, &g_ZBoxUnit, 1, kComponentCategoryMeta,
                                  nullptr);

ZContainerClass::ZContainerClass(const char* name, ZuvClass* parent, ZuvCreateFunc create,
                                 const CLSID* clsid, ZUnit* unit, uint32_t version,
                                 ComponentCategoryEnum category, ZuvClassInitFunc init)
    : ZuvClass(name, parent, create, clsid, unit, version, category, init) {
  // Pushes the record at the head, so the list runs newest first; this runs from static
  // initialisers, which is why the head is constant-initialised.
  m_pNextContainerClass = c_pFirstContainerClass;
  if (c_pFirstContainerClass) c_pFirstContainerClass->m_pPrevContainerClass = this;
  c_pFirstContainerClass = this;
}

ZContainerClass::~ZContainerClass() {
  // Without a previous link the record can only be the head, so the head passes to its successor.
  if (m_pPrevContainerClass) {
    m_pPrevContainerClass->m_pNextContainerClass = m_pNextContainerClass;
  } else if (c_pFirstContainerClass == this) {
    c_pFirstContainerClass = m_pNextContainerClass;
  }
  if (m_pNextContainerClass) m_pNextContainerClass->m_pPrevContainerClass = m_pPrevContainerClass;
  // Only a slot that still holds this record is cleared; the index is not given back, so later
  // classes keep their positions.
  if (m_hasIndex && GetID() < c_containerClasses.size() && c_containerClasses[GetID()] == this)
    c_containerClasses[GetID()] = nullptr;
  // Deletes only the own descriptors: the flattened list also points at the ancestors'
  // descriptors, which their records own.
  DeleteDescriptors();
}

HRESULT ZContainerClass::QueryInterface(REFIID iid, void** out) {
  // A null out pointer goes to the base implementation as well.
  if (out && IsEqualIID(iid, IID_IZFieldList)) {
    *out = static_cast<IZFieldList*>(this);
    return S_OK;
  }
  return ZuvClass::QueryInterface(iid, out);
}

ZuvClass* ZContainerClass::GetClass() const { return &ZContainerClass::c_class; }

ZFieldDescriptor* ZContainerClass::GetField(uint32_t index) {
  return index < m_own.size() ? m_own[index] : nullptr;
}

HRESULT ZContainerClass::AddFieldDescriptor(ZFieldDescriptor* descriptor) {
  // A null descriptor is dropped, yet the call still succeeds.
  if (descriptor) m_own.push_back(descriptor);
  return S_OK;
}

const ZFieldDescriptor* ZContainerClass::FindField(const char* name) const {
  if (!name) return nullptr;
  // Linear search in flattened order, root level first; the first match wins.
  for (const ZFieldDescriptor* field : m_flattened)
    if (std::strcmp(field->GetName(), name) == 0) return field;
  return nullptr;
}

ZContainerClass* ZContainerClass::GetParentContainerClass() const {
  ZuvClass* parent = GetSuperClass();
  // A super class equal to the record itself counts as no parent, which ends every walk up the
  // chain.
  return parent && parent != this ? static_cast<ZContainerClass*>(parent) : nullptr;
}

bool ZContainerClass::IsStandIn() const {
  for (const ZContainerClass* level = this; level; level = level->GetParentContainerClass())
    if (level->m_standIn) return true;
  return false;
}

void ZContainerClass::DeleteDescriptors() {
  for (ZFieldDescriptor* field : m_own) delete field;
  m_own.clear();
  m_own.shrink_to_fit();
  m_flattened.clear();
  m_flattened.shrink_to_fit();
  m_subclasses.clear();
  m_subclasses.shrink_to_fit();
}

HRESULT ZContainerClass::OnClassInit(ZuvClass* record) {
  auto* self = static_cast<ZContainerClass*>(record);
  // Without this guard a second run would take a second slot and push the class twice into its
  // parent's subclass list.
  if (self->m_hasIndex) return S_OK;  // an init callback that runs again
  // The top bit of a container's index word marks a possible root of a loop.
  if (c_containerClasses.size() > ZContainer::kClassIndexMask)
    ZuvFatalErrorExit("Too many container classes: the class index is 15 bits",
                      ZContainer::kClassIndexMask);

  // 1. The next slot of the container class array.
  self->SetID(static_cast<uint32_t>(c_containerClasses.size()));
  // The action tables are rebuilt only after this slot exists, so they have an entry for the new
  // index.
  c_containerClasses.push_back(self);
  self->m_hasIndex = true;
  if (ZContainerClass* parent = self->GetParentContainerClass())
    parent->m_subclasses.push_back(self->GetClassIndex());

  // 2. The flattened descriptors: every level's own fields, root level
  // first.
  std::vector<ZContainerClass*> chain;
  // The chain runs from this class up to the root; walking it backwards puts the root level first.
  // With A holding two fields and B one, B's flattened list is A0, A1, B0, so index 2 is B's own
  // field.
  for (ZContainerClass* level = self; level; level = level->GetParentContainerClass())
    chain.push_back(level);
  self->m_flattened.clear();
  for (auto level = chain.rbegin(); level != chain.rend(); ++level)
    self->m_flattened.insert(self->m_flattened.end(), (*level)->m_own.begin(),
                             (*level)->m_own.end());

  // 3. Every action gets an entry for the new class.
  ZActionClass::RebuildAll();
  return S_OK;
}

void ZContainerClass::CheckInitialValuesOnce(const ZContainer* first) {
  // Set first, so the check runs once even when no instance is given.
  m_initialValuesChecked = true;
  if (!first) return;
  for (const ZFieldDescriptor* field : m_flattened) {
    // Array fields are skipped; only single-value fields are compared with their defaults.
    if (field->IsArray()) continue;
    if (static_cast<const ZSFDescriptor*>(field)->HoldsDefault(first)) continue;
    ZTextStream& warning = LogWarningStream();
    warning << "Container class '" << GetClassName() << "': field '" << field->GetName()
            << "' starts as ";
    field->Write(warning, first);
    warning << ", not as its declared default ";
    // Given no container, the descriptor writes the declared default, so the warning shows both
    // values.
    field->Write(warning, nullptr);
    warning << "\n";
  }
}

// --- Declared field tables ---------------------------------------------------

namespace {

[[noreturn]] void TableFault(const ZContainerClass* record, const char* field, const char* what) {
  // The text is cut at 512 bytes; it is logged and then ends the process, so callers need no
  // recovery path.
  char text[512];
  std::snprintf(text, sizeof text, "Container class '%s': field '%s' %s",
                record->GetClassName() ? record->GetClassName() : "?", field ? field : "?", what);
  LogErrorStream() << text << "\n";
  ZuvFatalErrorExit(text, 0);
}

}  // namespace

void ZContainerClass::TakeFields(const ZFieldInfo* table) {
  ZContainerClass* parent = GetParentContainerClass();
  // The new ids and the overlap test both need the parent's flattened list, which exists only once
  // the parent has initialised.
  if (!parent || !parent->m_hasIndex) TableFault(this, "", "has no initialised container parent");
  // Ids continue the parent's numbering: with five flattened parent fields, the first entry must
  // carry id 5 and the next id 6.
  uint32_t firstId = parent->GetFlattenedFieldCount();

  // Where the ancestors' fields lie, to find overlaps.
  std::vector<Span> spans;
  for (const ZFieldDescriptor* field : parent->m_flattened) {
    // An array field takes only a pointer's worth of the instance.
    uint32_t size = field->IsArray() ? sizeof(void*) : field->GetType()->GetSize();
    spans.push_back({field->GetOffset(), field->GetOffset() + size, field->GetName()});
  }

  uint32_t n = 0;
  // The table ends at the first entry without a name; n counts the entries read so far.
  for (const ZFieldInfo* info = table; info && info->name; ++info, ++n) {
    const char* name = info->name;
    if (!name[0]) TableFault(this, name, "has no name");
    // The type must be the one registered for its own kind, not merely any non-null type.
    if (!info->type || info->type != ZFieldType::GetTypeOfKind(info->type->GetKind()))
      TableFault(this, name, "has no field type");
    if (info->id != firstId + n) {
      char what[96];
      std::snprintf(what, sizeof what, "has id %u where the class chain gives %u",
                    static_cast<unsigned>(info->id), firstId + n);
      TableFault(this, name, what);
    }
    // With firstId 250, the sixth entry (id 255) already fails.
    if (firstId + n >= 255) TableFault(this, name, "is past the 255 field ids");
    if (info->flags &
        ~(kZFieldFlagArray | kZFieldFlagTransient | kZFieldFlagScene | kZFieldFlagBackReference))
      TableFault(this, name, "has unknown flag bits");
    if ((info->flags & kZFieldFlagBackReference) && info->type &&
        info->type->GetKind() != kZFieldCtr)
      TableFault(this, name, "leads back up the graph but is no container field");
    bool array = (info->flags & kZFieldFlagArray) != 0;
    // Arrays are reached through their block and take no accessors; a single field needs a getter,
    // a setter and a default maker.
    if (array ? (info->get || info->set) : (!info->get || !info->set || !info->makeDefault))
      TableFault(this, name, array ? "is an array with accessors" : "has no accessors");
    if (array && info->type->GetKind() == kZFieldAtomString)
      TableFault(this, name, "is an array of atom strings, which is not supported");
    uint32_t size = array ? sizeof(void*) : info->type->GetSize();
    if (info->memberSize != size) TableFault(this, name, "has a member of another size");
    // The field must lie past the 32-byte header, end within the class, and have an offset that
    // fits 16 bits.
    if (info->offset < sizeof(ZContainer) || info->offset + size > info->classSize ||
        info->offset > 0xFFFF)
      TableFault(this, name, "lies outside the class's own memory");
    // Half-open overlap test: a field at 40 of size 8 against a span from 44 to 52 gives 40 < 52
    // and 44 < 48, so they overlap.
    for (const Span& span : spans)
      if (info->offset < span.end && span.begin < info->offset + size)
        TableFault(this, name, (std::string("overlaps field '") + span.name + "'").c_str());
    // Names are compared with the ancestors' fields and with the entries already accepted.
    for (const Span& span : spans)
      if (std::strcmp(span.name, name) == 0) TableFault(this, name, "is declared twice");
    ZFieldKind kind = info->type->GetKind();
    if (kind == kZFieldInterface && !info->extra)
      TableFault(this, name, "names no interface");
    if (kind == kZFieldCtr && info->extra &&
        !static_cast<const ZuvClass*>(info->extra)->IsKindOf(&ZContainer::c_class))
      TableFault(this, name, "requires a class that is not a container class");
    if (kind == kZFieldCtr && GetCategory() == kComponentCategoryAttributeContainer) {
      // Reference patching visits container classes of category 2 only.
      LogWarningStream() << "Attribute class '" << GetClassName() << "': container field '"
                         << name << "' is not visited by reference patching\n";
    }
    // Added so that later entries are checked against this one as well.
    spans.push_back({info->offset, info->offset + size, name});
  }

  // Descriptors are made in a second pass, only once every entry has passed its checks.
  for (const ZFieldInfo* info = table; info && info->name; ++info)
    ZFieldDescriptor::Initialize(this, *info);
}

HRESULT ZContainerClass::InitFields(ZuvClass* record, const ZFieldInfo* table) {
  auto* self = static_cast<ZContainerClass*>(record);
  // A class whose init runs again (its first try failed further up) keeps
  // the descriptors it made.
  if (!self->m_hasIndex && self->m_own.empty()) self->TakeFields(table);
  return OnClassInit(record);
}

// --- The class array ------------------------------------------------------

HRESULT ZContainerClass::GetContainerIdFromClsId(REFCLSID clsid, uint32_t* index) {
  // Linear scan that skips emptied slots and records without a class id; the GUID is compared byte
  // for byte.
  for (size_t i = 0; i < c_containerClasses.size(); ++i) {
    ZContainerClass* record = c_containerClasses[i];
    if (!record || !record->GetClsId()) continue;
    if (std::memcmp(record->GetClsId(), &clsid, sizeof(GUID)) == 0) {
      if (index) *index = record->GetClassIndex();
      return S_OK;
    }
  }
  return E_FAIL;
}

uint32_t ZContainerClass::GetContainerClassCount() {
  return static_cast<uint32_t>(c_containerClasses.size());
}

ZContainerClass* ZContainerClass::GetContainerClassByIndex(uint32_t index) {
  return index < c_containerClasses.size() ? c_containerClasses[index] : nullptr;
}

ZContainerClass* ZContainerClass::GetFirstContainerClass() { return c_pFirstContainerClass; }

HRESULT ZContainerClass::CleanupContainerClasses() {
  for (ZContainerClass* record = c_pFirstContainerClass; record;
       record = record->m_pNextContainerClass) {
    // Walks every constructed record, not only indexed ones, and clears m_hasIndex so that a later
    // OnClassInit takes a new slot in the emptied array, starting again from 0.
    record->DeleteDescriptors();
    record->m_hasIndex = false;
  }
  c_containerClasses.clear();
  c_containerClasses.shrink_to_fit();
  return S_OK;
}
