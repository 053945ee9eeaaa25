// Object-type factories: each script object type is registered under its
// type name, and its factory makes the template object of the type together
// with the parameter block bound to it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CRPObjectParam.h"

class CInterpRPObject {
 public:
  explicit CInterpRPObject(std::string typeName) : m_typeName(std::move(typeName)) {}
  virtual ~CInterpRPObject() = default;

  const std::string& TypeName() const { return m_typeName; }
  // A new template object of the type and its parameter block. The base
  // makes a plain object with the base block.
  virtual std::unique_ptr<CRPObjectParam> CreateParamBlock();

 private:
  std::string m_typeName;
};

// The factories in the order of the program's type table ("Zone", "Key",
// "Timer", "BigFile", "Bitmap", "Wave", "Button", "Sprite", "Cursor"), each
// type registered by the code of its object class; names outside the table
// follow in registration order.
class CObjectFactoryList {
 public:
  static constexpr const char* kTypeOrder[] = {"Zone",   "Key",    "Timer",  "BigFile", "Bitmap",
                                               "Wave",   "Button", "Sprite", "Cursor"};

  // Files the factory at its place; a type name already registered keeps
  // its first factory (false).
  bool Register(std::unique_ptr<CInterpRPObject> factory);
  // The first factory whose type name equals the text byte for byte.
  CInterpRPObject* Find(std::string_view typeName) const;
  const std::vector<std::unique_ptr<CInterpRPObject>>& Factories() const { return m_factories; }
  void Clear() { m_factories.clear(); }

 private:
  std::vector<std::unique_ptr<CInterpRPObject>> m_factories;
};

// The program's factory list, built once at start-up.
CObjectFactoryList& ObjectFactories();
// Registers the factories of the object classes the program has.
void RegisterObjectFactories(CObjectFactoryList& list);
