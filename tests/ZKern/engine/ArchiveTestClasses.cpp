/*
 * Implements the archive test classes: it registers each with the class system and its interface
 * map, keeps a process-wide set of live nodes, and writes and reads each class's fields in one
 * fixed order. Read must mirror Write field for field, and each step runs only while the one
 * before succeeded, so the first failure is the result. A leaf writes and reads the node's fields
 * first, then its own. SaveGraph and LoadGraph drive the binary writer and reader over a memory
 * stream. NodePayload builds a node's payload by hand in Write's field order.
 */
#include "ArchiveTestClasses.h"

#include "ZKernUnit.h"
#include "ZMemoryStream.h"

ZUV_IMPLEMENT_CLASS(ZTestNode, ZTestNode, CLSID_ZTestNode, g_ZKernUnit, kComponentCategoryClass,
                    nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZTestNode)
  ZUV_INTERFACE_ENTRY(IZTypedObject)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_CLASS(ZTestLeaf, ZTestNode, CLSID_ZTestLeaf, g_ZKernUnit, kComponentCategoryClass,
                    nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZTestLeaf)
  ZUV_CHAIN_INTERFACE_MAP(ZTestNode)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_CLASS(ZTestScalars, ZTestScalars, CLSID_ZTestScalars, g_ZKernUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZTestScalars)
  ZUV_INTERFACE_ENTRY(IZTypedObject)
ZUV_END_INTERFACE_MAP()

ZUV_IMPLEMENT_CLASS(ZTestClassNameOfExactlyFortyCharacters40,
                    ZTestClassNameOfExactlyFortyCharacters40, CLSID_ZTestLongName, g_ZKernUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZTestClassNameOfExactlyFortyCharacters40)
  ZUV_INTERFACE_ENTRY(IZTypedObject)
ZUV_END_INTERFACE_MAP()

std::function<HRESULT(ZTestNode&, IZObjectOutputStream*)> ZTestNode::s_writeHook;
std::function<HRESULT(ZTestNode&, IZObjectInputStream*)> ZTestNode::s_readHook;

// A function-local static exists before any node's constructor needs it, whatever order static
// objects are initialized in.
std::set<ZTestNode*>& ZTestNode::Live() {
  static std::set<ZTestNode*> c_live;
  return c_live;
}

ZTestNode::ZTestNode() { Live().insert(this); }

// Releasing links can destroy other nodes, whose own destructors then erase them from the live set
// while this node is still in it.
ZTestNode::~ZTestNode() {
  ClearLinks();
  Live().erase(this);
}

// The set is copied first because clearing links can destroy nodes and erase them from the set
// during the walk. The AddRef keeps every listed node alive until all are cleared, and the final
// Release frees those that only cycles held.
void ZTestNode::BreakAllLinks() {
  std::vector<ZTestNode*> nodes(Live().begin(), Live().end());
  for (ZTestNode* node : nodes) node->AddRef();
  for (ZTestNode* node : nodes) node->ClearLinks();
  for (ZTestNode* node : nodes) node->Release();
}

void ZTestNode::AddLink(IZTypedObject* link) {
  if (link) link->AddRef();
  links.push_back(link);
}

void ZTestNode::SetLinks(std::initializer_list<IZTypedObject*> list) {
  ClearLinks();
  for (IZTypedObject* link : list) AddLink(link);
}

// Swapping the list out before releasing means a Release that reaches back into this node finds an
// empty list, not the one being walked.
void ZTestNode::ClearLinks() {
  std::vector<IZTypedObject*> old;
  old.swap(links);
  for (IZTypedObject* link : old)
    if (link) link->Release();
}

HRESULT ZTestNode::Write(IZObjectOutputStream* stream) {
  HRESULT hr = stream->WriteInt32(value);
  if (SUCCEEDED(hr)) hr = stream->WriteString(name);
  if (SUCCEEDED(hr)) hr = stream->WriteCount(static_cast<uint32_t>(links.size()));
  for (IZTypedObject* link : links)
    if (SUCCEEDED(hr)) hr = stream->WriteObject(link, 0);
  if (SUCCEEDED(hr) && s_writeHook) hr = s_writeHook(*this, stream);
  return hr;
}

// Clearing first makes a Read into a used node drop its old references instead of appending to
// them.
HRESULT ZTestNode::Read(IZObjectInputStream* stream) {
  ClearLinks();
  HRESULT hr = stream->ReadInt32(&value);
  if (SUCCEEDED(hr)) hr = stream->ReadString(name);
  uint32_t count = 0;
  if (SUCCEEDED(hr)) hr = stream->ReadCount(&count);
  // Every reference takes at least one byte: a count beyond the bytes left
  // is damage, not a size to allocate.
  if (SUCCEEDED(hr) && count > stream->GetBytesLeft()) hr = E_FAIL;
  // The loop stops at the first failure; links read so far stay in the list, owned by the node,
  // and its destructor releases them.
  for (uint32_t i = 0; SUCCEEDED(hr) && i < count; ++i) {
    IZTypedObject* link = nullptr;
    hr = stream->ReadObject(&link, 0);
    if (SUCCEEDED(hr)) links.push_back(link);  // takes the reference given
  }
  if (SUCCEEDED(hr) && s_readHook) hr = s_readHook(*this, stream);
  return hr;
}

HRESULT ZTestLeaf::Write(IZObjectOutputStream* stream) {
  HRESULT hr = ZTestNode::Write(stream);
  if (SUCCEEDED(hr)) hr = stream->WriteFloat(weight);
  if (SUCCEEDED(hr)) hr = stream->WriteAtomString(tag);
  return hr;
}

// The base fields come first, in the same order Write put them.
HRESULT ZTestLeaf::Read(IZObjectInputStream* stream) {
  HRESULT hr = ZTestNode::Read(stream);
  if (SUCCEEDED(hr)) hr = stream->ReadFloat(&weight);
  if (SUCCEEDED(hr)) hr = stream->ReadAtomString(tag);
  return hr;
}

HRESULT ZTestScalars::Write(IZObjectOutputStream* stream) {
  HRESULT hr = stream->WriteBlock16(block);
  if (SUCCEEDED(hr)) hr = stream->WriteDouble(d);
  if (SUCCEEDED(hr)) hr = stream->WriteFloat(f);
  if (SUCCEEDED(hr)) hr = stream->WriteUint64(u64);
  if (SUCCEEDED(hr)) hr = stream->WriteInt64(i64);
  if (SUCCEEDED(hr)) hr = stream->WriteUint32(u32);
  if (SUCCEEDED(hr)) hr = stream->WriteInt32(i32);
  if (SUCCEEDED(hr)) hr = stream->WriteUint16(u16);
  if (SUCCEEDED(hr)) hr = stream->WriteInt16(i16);
  if (SUCCEEDED(hr)) hr = stream->WriteUint8(u8);
  if (SUCCEEDED(hr)) hr = stream->WriteInt8(i8);
  if (SUCCEEDED(hr)) hr = stream->WriteBool(flag);
  if (SUCCEEDED(hr)) hr = stream->WriteBytes(bytes, sizeof bytes);
  if (SUCCEEDED(hr)) hr = stream->WriteCount(count);
  return hr;
}

HRESULT ZTestScalars::Read(IZObjectInputStream* stream) {
  HRESULT hr = stream->ReadBlock16(block);
  if (SUCCEEDED(hr)) hr = stream->ReadDouble(&d);
  if (SUCCEEDED(hr)) hr = stream->ReadFloat(&f);
  if (SUCCEEDED(hr)) hr = stream->ReadUint64(&u64);
  if (SUCCEEDED(hr)) hr = stream->ReadInt64(&i64);
  if (SUCCEEDED(hr)) hr = stream->ReadUint32(&u32);
  if (SUCCEEDED(hr)) hr = stream->ReadInt32(&i32);
  if (SUCCEEDED(hr)) hr = stream->ReadUint16(&u16);
  if (SUCCEEDED(hr)) hr = stream->ReadInt16(&i16);
  if (SUCCEEDED(hr)) hr = stream->ReadUint8(&u8);
  if (SUCCEEDED(hr)) hr = stream->ReadInt8(&i8);
  if (SUCCEEDED(hr)) hr = stream->ReadBool(&flag);
  if (SUCCEEDED(hr)) hr = stream->ReadBytes(bytes, sizeof bytes);
  if (SUCCEEDED(hr)) hr = stream->ReadCount(&count);
  return hr;
}

ZuvPtr<ZTestNode> MakeNode(int32_t value, const char* name) {
  ZuvPtr<ZTestNode> node = MakeObject<ZTestNode>();
  node->value = value;
  node->name = name;
  return node;
}

ZuvPtr<ZTestLeaf> MakeLeaf(int32_t value, float weight, const char* tag, const char* name) {
  ZuvPtr<ZTestLeaf> leaf = MakeObject<ZTestLeaf>();
  leaf->value = value;
  leaf->name = name;
  leaf->weight = weight;
  leaf->tag = ZString(tag);
  return leaf;
}

// With hr null, a failed save fails the test. The bytes returned are the first stats.size bytes of
// the stream's buffer, copied out before the memory stream is released.
Bytes SaveGraph(IZTypedObject* root, HRESULT* hr) {
  ZuvPtr<IZMemoryMappedStream> memory(ZuvCreateMemoryStream(false));
  ZuvPtr<IZObjectOutputStream> writer(ZuvCreateBinaryObjectOutputStream());
  EXPECT_EQ(writer->SetStream(memory), S_OK);
  HRESULT result = writer->WriteObject(root, 0);
  if (hr) *hr = result;
  else EXPECT_EQ(result, S_OK);
  ZStreamStats stats{};
  memory->Stat(&stats);
  ZStreamBuffer buffer{};
  memory->GetBuffer(&buffer);
  return Bytes(buffer.data, buffer.data + stats.size);
}

// A reader is made here only when none is given. The stream is detached at the end, so a caller's
// reader is left without this stream, which wraps the caller's bytes.
HRESULT LoadGraph(const Bytes& bytes, IZTypedObject** out, IZObjectInputStream* reader) {
  ZuvPtr<IZMemoryMappedStream> memory(ZuvCreateMemoryStream(bytes.data(),
                                                            static_cast<uint32_t>(bytes.size())));
  ZuvPtr<IZObjectInputStream> own;
  if (!reader) {
    own = ZuvCreateBinaryObjectInputStream();
    reader = own;
  }
  EXPECT_EQ(reader->SetStream(memory), S_OK);
  HRESULT hr = reader->ReadObject(out, 0);
  reader->SetStream(nullptr);
  return hr;
}

// IsKindOf against the node's class lets leaves through too; the static_cast relies on that check.
ZTestNode* AsNode(IZTypedObject* object) {
  if (!object) return nullptr;
  ZuvClass* record = object->GetClass();
  if (!record || !record->IsKindOf(&ZTestNode::c_class)) return nullptr;
  return static_cast<ZTestNode*>(object);
}

// Example: value 5, name 1, links {2, 3} gives 05 00 00 00, then 01 for the name, 02 for the
// count, then 02 03. Any count of 128 or more takes more than one byte.
Bytes NodePayload(int32_t value, uint32_t name, std::vector<uint32_t> links, Bytes extra) {
  Bytes out;
  PutU32(out, static_cast<uint32_t>(value));
  PutCount(out, name);
  PutCount(out, static_cast<uint32_t>(links.size()));
  for (uint32_t link : links) PutCount(out, link);
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}
