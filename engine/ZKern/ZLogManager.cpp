/*
 * Keeps sixteen slots, each pairing a name with a log buffer stream that CreateStream makes on
 * request. A slot is filled only once and keeps its reference until the singleton's destructor
 * releases it. GetStream and GetName read a slot without adding a reference. As a publisher it
 * answers every request with E_FAIL.
 */
#include "ZLogManager.h"

#include "ZKernUnit.h"
#include "ZLogBufferStream.h"

ZUV_IMPLEMENT_SINGLETON_CLASS(ZLogManager, ZLogManager, CLSID_ZLogManager, g_ZKernUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZLogManager)
  ZUV_INTERFACE_ENTRY(IZLogManager)
  ZUV_INTERFACE_ENTRY(IZPublisher)
ZUV_END_INTERFACE_MAP()

ZLogManager::~ZLogManager() {
  for (Slot& slot : m_slots) {
    if (slot.stream) slot.stream->Release();
    slot.stream = nullptr;
  }
}

IZStream* ZLogManager::GetStream(uint32_t index) {
  return index < kSlots ? m_slots[index].stream : nullptr;
}

const char* ZLogManager::GetName(uint32_t index) const {
  return index < kSlots ? m_slots[index].name.GetText() : "";
}

HRESULT ZLogManager::CreateStream(uint32_t index, const char* name, IZStream** out) {
  if (out) *out = nullptr;
  // A taken slot is never replaced, so a second CreateStream on the same index fails and leaves
  // the first stream and name as they were.
  if (index >= kSlots || m_slots[index].stream) return E_FAIL;
  ZLogBufferStream* stream = ZLogBufferStream::Create(ZLogBufferStream::kDefaultSize);
  if (!stream) return E_FAIL;
  // The slot keeps this reference until the destructor; the second AddRef below is the caller's to
  // release.
  stream->AddRef();
  m_slots[index].stream = stream;
  m_slots[index].name = name ? name : "";
  if (out) {
    stream->AddRef();
    *out = stream;
  }
  return S_OK;
}

HRESULT ZLogManager::HandleRequest(const char*, IZStream*) { return E_FAIL; }

const ZPublisherInfo* ZLogManager::GetPublisherInfo() const {
  static const ZPublisherInfo c_info = {1};
  return &c_info;
}

IZLogManager* ZLogManager::GetManager() { return ZuvGetSingletonOf<ZLogManager>(); }
