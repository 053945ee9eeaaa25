// Persistent classes of the object archive tests, and helpers that save a
// graph into bytes and load bytes back.
//
// ZTestNode: an int32 value, a string and a list of references, written as
//   int32, string index, count, object indices.
// ZTestLeaf (a ZTestNode): adds a float and an atom string.
// ZTestScalars: one field for each fixed-width typed operation, and a count.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <vector>

#include "ArchiveBytes.h"
#include "IZObjectStream.h"
#include "ZAtomString.h"
#include "ZString.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"

inline constexpr CLSID CLSID_ZTestNode = ZuvGuid("24E9F3CB-885A-4675-B762-7F3D5767C1A0");
inline constexpr CLSID CLSID_ZTestLeaf = ZuvGuid("D1E64309-47A8-4FF8-ABB8-F8D30969F0B9");
inline constexpr CLSID CLSID_ZTestScalars = ZuvGuid("CA52D0DE-A802-444F-BEDB-183ADB3B486B");
inline constexpr CLSID CLSID_ZTestLongName = ZuvGuid("EB278100-52C4-40DC-8FA7-B4FB06187BE9");

class ZTestNode : public ZuvObjectRootBase, public IZTypedObject {
  ZUV_DECLARE_CLASS(ZTestNode)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream* stream) override;
  HRESULT Read(IZObjectInputStream* stream) override;

  // Takes a reference to each (null entries stay null references).
  void SetLinks(std::initializer_list<IZTypedObject*> links);
  void AddLink(IZTypedObject* link);
  void ClearLinks();

  int32_t value = 0;
  ZString name;
  std::vector<IZTypedObject*> links;  // one reference each
  // The order in which nodes were made: 1 for the first of the process.
  const uint32_t serial = ++s_made;
  static inline uint32_t s_made = 0;

  // Called at the end of every node's Write / Read when set; its failure is
  // the result.
  static std::function<HRESULT(ZTestNode&, IZObjectOutputStream*)> s_writeHook;
  static std::function<HRESULT(ZTestNode&, IZObjectInputStream*)> s_readHook;

  // Every node alive, leaves included.
  static std::set<ZTestNode*>& Live();
  // Clears the links of every live node, which frees those that only
  // cycles kept alive.
  static void BreakAllLinks();

 protected:
  ZTestNode();
  virtual ~ZTestNode();
};

class ZTestLeaf final : public ZTestNode {
  ZUV_DECLARE_CLASS(ZTestLeaf)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream* stream) override;
  HRESULT Read(IZObjectInputStream* stream) override;

  float weight = 0;
  ZAtomString tag;

 private:
  ZTestLeaf() = default;
  ~ZTestLeaf() override = default;
};

class ZTestScalars final : public ZuvObjectRootBase, public IZTypedObject {
  ZUV_DECLARE_CLASS(ZTestScalars)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream* stream) override;
  HRESULT Read(IZObjectInputStream* stream) override;

  uint8_t block[16] = {};
  double d = 0;
  float f = 0;
  uint64_t u64 = 0;
  int64_t i64 = 0;
  uint32_t u32 = 0;
  int32_t i32 = 0;
  uint16_t u16 = 0;
  int16_t i16 = 0;
  uint8_t u8 = 0;
  int8_t i8 = 0;
  bool flag = false;
  uint8_t bytes[3] = {};
  uint32_t count = 0;

 private:
  ZTestScalars() = default;
  ~ZTestScalars() = default;
};

// A class whose name (40 characters) is longer than a type entry holds.
class ZTestClassNameOfExactlyFortyCharacters40 final : public ZuvObjectRootBase,
                                                     public IZTypedObject {
  ZUV_DECLARE_CLASS(ZTestClassNameOfExactlyFortyCharacters40)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream*) override { return S_OK; }
  HRESULT Read(IZObjectInputStream*) override { return S_OK; }

 private:
  ZTestClassNameOfExactlyFortyCharacters40() = default;
  ~ZTestClassNameOfExactlyFortyCharacters40() = default;
};

template <class T>
ZuvPtr<T> MakeObject() {
  return ZuvPtr<T>(ZuvClassAccess::New<T>());
}
ZuvPtr<ZTestNode> MakeNode(int32_t value, const char* name = "");
ZuvPtr<ZTestLeaf> MakeLeaf(int32_t value, float weight, const char* tag, const char* name = "");

// Saves the graph through a new writer into memory; the save's result in
// *hr.
Bytes SaveGraph(IZTypedObject* root, HRESULT* hr = nullptr);
// Loads the bytes with a new reader (or the one given); the root in *out.
HRESULT LoadGraph(const Bytes& bytes, IZTypedObject** out, IZObjectInputStream* reader = nullptr);
// A node's payload written by hand: value, name index, link indices, then
// any extra bytes.
Bytes NodePayload(int32_t value, uint32_t name, std::vector<uint32_t> links, Bytes extra = {});
// The object as a node (null when it is none).
ZTestNode* AsNode(IZTypedObject* object);
