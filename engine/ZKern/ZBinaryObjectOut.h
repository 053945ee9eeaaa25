// ZBinaryObjectOut: saves an object graph as an object archive.
//
// A save (WriteObject while idle) runs in two passes over the graph. The
// collecting pass calls every object's Write once, registering the objects
// and classes it reaches (in order of first visit, so that the same graph
// always gives the same bytes) and the strings it writes; the typed writes
// do nothing then. The writing pass writes the header, the type table, the
// schema block and the string table, then calls every object's Write again
// in index order, this time with the typed writes reaching the stream.
// Objects are numbered class by class in type-table order. The writer takes
// no references to the graph, which must stay alive until the save returns.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "IZObjectStream.h"
#include "ZKernApi.h"
#include "ZStringIndexTable.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZBinaryObjectOut = ZuvGuid("94CF4788-297E-4A14-8672-83CEE7075A92");

class ZKERN_API ZBinaryObjectOut final : public ZuvObjectRootBase, public IZObjectOutputStream {
  ZUV_DECLARE_CLASS(ZBinaryObjectOut)

  enum StateEnum : int32_t { kStateIdle = 0, kStateCollecting = 1, kStateWriting = 2 };

  HRESULT SetStream(IZStream* stream) override;
  HRESULT WriteObject(IZTypedObject* object, uint32_t reserved = 0) override;
  HRESULT WriteBlock16(const void* block) override;
  HRESULT WriteAtomString(const ZAtomString& atom) override;
  HRESULT WriteString(const ZString& text) override;
  HRESULT WriteDouble(double value) override;
  HRESULT WriteFloat(float value) override;
  HRESULT WriteUint64(uint64_t value) override;
  HRESULT WriteInt64(int64_t value) override;
  HRESULT WriteUint32(uint32_t value) override;
  HRESULT WriteInt32(int32_t value) override;
  HRESULT WriteUint16(uint16_t value) override;
  HRESULT WriteInt16(int16_t value) override;
  HRESULT WriteUint8(uint8_t value) override;
  HRESULT WriteInt8(int8_t value) override;
  HRESULT WriteBool(bool value) override;
  HRESULT WriteBytes(const void* data, uint32_t n) override;
  HRESULT WriteCount(uint32_t count) override;
  ZuvClass* GetClass() const { return &c_class; }

  StateEnum GetState() const { return m_state; }

 private:
  struct TypeSlot {
    ZuvClass* record;
    uint32_t count;  // instances in the archive (0 for a base-class entry)
    uint32_t first;  // index of its first object
  };
  struct ObjectSlot {
    IZTypedObject* object;
    uint32_t type;   // its class's slot
    uint32_t index;  // its number in the archive
  };

  ZBinaryObjectOut() = default;
  ~ZBinaryObjectOut();

  HRESULT Save(IZTypedObject* root);
  HRESULT Collect(IZTypedObject* root);
  // Enters the object (and its class chain) when new; false when the object
  // names no class.
  bool Register(IZTypedObject* object);
  uint32_t EnterType(ZuvClass* record);
  void Number();
  HRESULT WriteTables();
  HRESULT WriteObjects();
  // Remembers the first failure; true while there is none.
  bool Keep(HRESULT hr);
  // Bytes to the stream while writing; nothing while collecting; E_FAIL
  // while idle. Once a write has failed, every later one returns that
  // failure.
  HRESULT Put(const void* data, uint32_t n);
  template <class T>
  HRESULT PutLE(T value);
  void Reset();

  IZStream* m_pStream = nullptr;
  StateEnum m_state = kStateIdle;
  HRESULT m_result = S_OK;
  IZTypedObject* m_pRoot = nullptr;
  std::vector<TypeSlot> m_types;
  std::unordered_map<ZuvClass*, uint32_t> m_typeSlots;
  std::vector<ObjectSlot> m_objects;  // in order of first visit
  std::unordered_map<IZTypedObject*, uint32_t> m_objectSlots;
  size_t m_pending = 0;  // first registered object whose Write has not run
  ZStringIndexTable m_strings;
};
