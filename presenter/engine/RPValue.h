// Values that are either a number or a reference. Message parameters, integer
// variables ("THIS", "FATHER", text references) and expression values all
// travel as an RPValue: a tagged type, never a pointer squeezed into 32 bits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

class CRPObject;
class CParamList;

// A weak reference to a script object through the program's handle table:
// it resolves to null once the object is deleted.
class CRPObjectRef {
 public:
  CRPObjectRef() = default;
  explicit CRPObjectRef(const CRPObject* object);
  CRPObject* Get() const;
  uint32_t Handle() const { return m_handle; }
  bool IsNull() const { return m_handle == 0; }
  bool operator==(const CRPObjectRef& other) const { return m_handle == other.m_handle; }

 private:
  uint32_t m_handle = 0;
};

class CParamBlock;

// Base of the structured values a message parameter can carry besides lists
// (records of particular messages).
class CRPPayload {
 public:
  virtual ~CRPPayload() = default;
  // The copy a statement of a group action sends: parts that name creation
  // parameters take their values from the running group's block. Null when
  // the payload has no such part (it is then sent as it is).
  virtual std::shared_ptr<const CRPPayload> ResolveReferences(const CParamBlock* /*parameters*/) const {
    return nullptr;
  }
};

class RPValue {
 public:
  enum class Kind : uint8_t { Integer, Text, Object, List, Payload };

  RPValue() = default;
  RPValue(int32_t number) : m_value(number) {}  // NOLINT: numbers convert freely

  static RPValue MakeText(std::string text);
  static RPValue FromText(std::shared_ptr<std::string> text);
  // A reference to the object; a null object gives the number 0.
  static RPValue MakeObject(const CRPObject* object);
  static RPValue MakeList(std::shared_ptr<const CParamList> list);
  static RPValue MakePayload(std::shared_ptr<const CRPPayload> payload);

  Kind GetKind() const { return static_cast<Kind>(m_value.index()); }
  bool IsInt() const { return GetKind() == Kind::Integer; }
  bool IsText() const { return GetKind() == Kind::Text; }
  bool IsObject() const { return GetKind() == Kind::Object; }
  bool IsList() const { return GetKind() == Kind::List; }

  // The number; a reference has none and gives 0.
  int32_t AsInt() const;
  // The text, or null when the value is no text.
  const std::string* AsText() const;
  std::shared_ptr<std::string> TextStorage() const;
  // The object while it lives; null when deleted or when no object.
  CRPObject* AsObject() const;
  CRPObjectRef AsObjectRef() const;
  const CParamList* AsList() const;
  std::shared_ptr<const CParamList> ListStorage() const;
  const CRPPayload* AsPayload() const;

  // Equal numbers, the same text storage, the same object or the same list.
  bool operator==(const RPValue& other) const { return m_value == other.m_value; }

 private:
  std::variant<int32_t, std::shared_ptr<std::string>, CRPObjectRef, std::shared_ptr<const CParamList>,
               std::shared_ptr<const CRPPayload>>
      m_value{0};
};
