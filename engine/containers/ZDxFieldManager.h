// Dynamic fields: named per-instance fields that can be attached to every
// container at run time, outside the layout its class declares. The
// manager (a singleton) holds the list of fields (bool, int32, uint32 and
// container kinds) and, for each container that had a dynamic value set, a
// byte block with the values at the fields' offsets. A container that never
// had one costs nothing but its handle of 0.
//
//   ZDxFieldManager* manager = ZDxFieldManager::GetManager();
//   IZDxInt32Field* hits = manager->AddInt32Field("Hits");   // null if the name exists
//   hits->SetValue(node, 3);                                  // gives node a block
//   hits->GetValue(other);                                    // 0: no block, at its default
//
// Fields are never removed, so offsets stay valid; blocks of containers
// made earlier end before a later field until that field is first set.
// The container-kind field holds one reference to its container; a
// container's block goes (releasing what it held) when the container is
// destroyed, and every block goes when the manager does.
#pragma once

#include <cstdint>
#include <vector>

#include "ZBoxApi.h"
#include "ZContainer.h"
#include "ZFieldType.h"
#include "ZuvObject.h"
#include "ZuvRefArray.h"

inline constexpr CLSID CLSID_ZDxFieldManager = ZuvGuid("3FDEFA5A-DE21-4416-8F2F-2CE0EDA3902E");
inline constexpr IID IID_IZDxFieldManager = ZuvGuid("7437A033-8615-4F36-8499-BF38F3548F80");
inline constexpr IID IID_IZDxBoolField = ZuvGuid("546A60BC-5A0D-4979-9C52-F6B258ECD739");
// Answered by both the int32 and the uint32 kind.
inline constexpr IID IID_IZDxInt32Field = ZuvGuid("40388FE9-027A-4417-8639-4E28ED6804EC");
inline constexpr IID IID_IZDxContainerField = ZuvGuid("73C0E4BD-8878-45E1-94A6-30D4EDA0EA34");

// What every dynamic field offers; the kinds add SetValue and GetValue.
struct IZDxField : public IUnknown {
  virtual const char* GetName() const = 0;
  // The field's position in the manager's list.
  virtual uint32_t GetId() const = 0;
  virtual const ZFieldType* GetType() const = 0;
  // Sets the destination's value to the source's value of `sourceField`
  // (a field of the same kind; nothing happens for another kind).
  virtual void CopyField(ZContainer* destination, const ZContainer* source,
                         IZDxField* sourceField) = 0;
  // Sets the destination's value to the source's value of this field.
  virtual void CopyField(ZContainer* destination, const ZContainer* source) = 0;
  // True when both containers give the same value.
  virtual bool Compare(const ZContainer* a, const ZContainer* b) const = 0;
  // Bytes of the value in a block: the type's size (1, 4, 4 or 8).
  virtual uint32_t GetSize() const = 0;
  // True exactly when the container's block does not reach this field
  // (whatever a set value is: a field set to 0 is not at its default).
  virtual bool IsDefault(const ZContainer* container) const = 0;

 protected:
  ~IZDxField() = default;
};

// SetValue gives the container a block (and a handle) when it has none;
// GetValue gives 0 (false, null) for a container without a block that
// reaches the field. A null container sets nothing and reads 0.
struct IZDxBoolField : public IZDxField {
  virtual void SetValue(ZContainer* container, bool value) = 0;
  virtual bool GetValue(const ZContainer* container) const = 0;

 protected:
  ~IZDxBoolField() = default;
};

// The uint32 kind keeps the same 32 bits; read them back as uint32_t.
struct IZDxInt32Field : public IZDxField {
  virtual void SetValue(ZContainer* container, int32_t value) = 0;
  virtual int32_t GetValue(const ZContainer* container) const = 0;

 protected:
  ~IZDxInt32Field() = default;
};

// Takes a reference to the new container before releasing the one held
// before; GetValue adds none.
struct IZDxContainerField : public IZDxField {
  virtual void SetValue(ZContainer* container, ZContainer* value) = 0;
  virtual ZContainer* GetValue(const ZContainer* container) const = 0;

 protected:
  ~IZDxContainerField() = default;
};

struct IZDxFieldManager : public IUnknown {
  // The first field whose name equals `name` ignoring case, or null.
  virtual IZDxField* FindField(const char* name) = 0;
  // Fields are never removed: E_NOTIMPL.
  virtual HRESULT RemoveField(const char* name) = 0;
  virtual uint32_t GetFieldCount() = 0;
  // The field at that position (no reference added), or null.
  virtual IZDxField* GetField(uint32_t index) = 0;
  // A new field at the next offset aligned for its type; null when a field
  // of that name exists (any kind, any case) or the name is null. The
  // manager keeps the only reference.
  virtual IZDxBoolField* AddBoolField(const char* name) = 0;
  virtual IZDxInt32Field* AddInt32Field(const char* name) = 0;
  virtual IZDxInt32Field* AddUint32Field(const char* name) = 0;
  virtual IZDxContainerField* AddCtrField(const char* name) = 0;
  virtual ZuvClass* GetClass() const = 0;

 protected:
  ~IZDxFieldManager() = default;
};

class ZBOX_API ZDxFieldManager final : public ZuvObjectRootBase,
                                       public IZDxFieldManager,
                                       public IZContainerDynamicFields {
  ZUV_DECLARE_SINGLETON_CLASS(ZDxFieldManager)

  IZDxField* FindField(const char* name) override;
  HRESULT RemoveField(const char* name) override;
  uint32_t GetFieldCount() override;
  IZDxField* GetField(uint32_t index) override;
  IZDxBoolField* AddBoolField(const char* name) override;
  IZDxInt32Field* AddInt32Field(const char* name) override;
  IZDxInt32Field* AddUint32Field(const char* name) override;
  IZDxContainerField* AddCtrField(const char* name) override;
  ZuvClass* GetClass() const override { return &c_class; }

  // The byte offset where the next field will be placed.
  uint32_t GetLayoutSize() const { return m_layoutSize; }
  // The number of block entries (entry 0, the permanent empty block,
  // included), and how many of them hold a container's block.
  uint32_t GetBlockEntryCount() const { return static_cast<uint32_t>(m_blocks.size()); }
  uint32_t GetBlockCount() const;

  // The container's block when it has a handle and the block holds at
  // least `bytes` bytes, else null.
  uint8_t* GetBlock(const ZContainer* container, uint32_t bytes) const;
  // The container's block grown with zero bytes to at least `bytes` bytes,
  // giving the container a handle first when it has none: the first free
  // entry from 1, else a new entry at the end. Handles are 16 bits: a
  // 65536th entry is a fatal error.
  uint8_t* EnsureBlock(ZContainer* container, uint32_t bytes);
  // Drops the container's block: releases the containers its
  // container-kind fields held, frees the block, marks the entry free and
  // clears the container's handle (the container destructor calls it).
  void RemoveContainer(ZContainer* container) override;

  // The running engine's manager (created on first use, again after the
  // previous one went), or null while no object manager exists.
  static ZDxFieldManager* GetManager();

 private:
  ZDxFieldManager();
  // Frees every block, releasing the containers held in container-kind
  // fields, clears the handles of the containers that had blocks, forgets
  // itself as the container library's manager and releases its fields.
  ~ZDxFieldManager();

  // Creates the manager when none exists and registers it as a singleton.
  static IUnknown* CreateManager();

  struct Block {
    ZContainer* owner;
    std::vector<uint8_t> bytes;
  };

  // Takes the containers held by the block's container-kind fields out of
  // it (the caller releases them once the blocks are consistent again).
  void TakeHeldContainers(Block* block, std::vector<ZContainer*>& held) const;
  template <class Field>
  Field* AddField(const char* name, const ZFieldType* type);

  ZuvRefArrayT<IZDxField> m_fields;
  uint32_t m_layoutSize = 0;
  // Indexed by handle; entry 0 is the permanent empty block, a null entry
  // is free.
  std::vector<Block*> m_blocks;
  Block m_emptyBlock{nullptr, {}};
};
