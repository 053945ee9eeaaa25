#include "CInterpRPObject.h"

#include <iterator>

#include "CRPBigFile.h"
#include "CRPButton.h"
#include "CRPCursor.h"
#include "CRPKey.h"
#include "CRPMultipleCompressedSprite.h"
#include "CRPPlayWave.h"
#include "CRPTimer.h"
#include "CRPZone.h"

std::unique_ptr<CRPObjectParam> CInterpRPObject::CreateParamBlock() {
  return std::make_unique<CRPObjectParam>(std::make_unique<CRPObject>());
}

namespace {
// The place of a type name in the type table; names outside it come last.
size_t OrderOf(std::string_view typeName) {
  size_t i = 0;
  for (const char* name : CObjectFactoryList::kTypeOrder) {
    if (typeName == name) return i;
    ++i;
  }
  return std::size(CObjectFactoryList::kTypeOrder);
}
}  // namespace

bool CObjectFactoryList::Register(std::unique_ptr<CInterpRPObject> factory) {
  if (!factory || Find(factory->TypeName()) != nullptr) return false;
  const size_t order = OrderOf(factory->TypeName());
  auto it = m_factories.begin();
  while (it != m_factories.end() && OrderOf((*it)->TypeName()) <= order) ++it;
  m_factories.insert(it, std::move(factory));
  return true;
}

CInterpRPObject* CObjectFactoryList::Find(std::string_view typeName) const {
  for (const auto& factory : m_factories)
    if (factory->TypeName() == typeName) return factory.get();
  return nullptr;
}

CObjectFactoryList& ObjectFactories() {
  static CObjectFactoryList list;
  return list;
}

void RegisterObjectFactories(CObjectFactoryList& list) {
  // The object classes register here as they are built; until then their
  // type names give "Unknown Object" at parse time.
  list.Register(std::make_unique<CInterpRPKey>());
  list.Register(std::make_unique<CInterpRPTimer>());
  list.Register(std::make_unique<CInterpRPBigFile>());
  list.Register(std::make_unique<CInterpRPPlayWave>());
  list.Register(std::make_unique<CInterpRPCursor>());
  RegisterZoneObjectFactories(list);  // "Zone", "Bitmap"
  list.Register(std::make_unique<CInterpRPMultipleCompressedSprite>());
  list.Register(std::make_unique<CInterpRPButton>());
}
