/*
 * Implements the RPValue factories and accessors over a std::variant. Each factory given a null
 * pointer leaves the value at its default number 0, so a null is never stored as a text, list or
 * payload. Object references hold only a handle and look the object up on each AsObject call. Each
 * accessor uses get_if and gives 0 or null when the value holds another kind.
 */
#include "RPValue.h"

#include "CParamList.h"
#include "CRPObject.h"

// A null object gets handle 0, which IsNull treats as no reference.
CRPObjectRef::CRPObjectRef(const CRPObject* object) : m_handle(object ? object->Handle() : 0) {}

// No pointer is cached; the handle is looked up on every call.
CRPObject* CRPObjectRef::Get() const { return CRPObject::FromHandle(m_handle); }

RPValue RPValue::MakeText(std::string text) {
  return FromText(std::make_shared<std::string>(std::move(text)));
}

RPValue RPValue::FromText(std::shared_ptr<std::string> text) {
  RPValue v;
  // If text is null, the value stays the number 0, so IsText is false and AsText returns null.
  if (text) v.m_value = std::move(text);
  return v;
}

RPValue RPValue::MakeObject(const CRPObject* object) {
  RPValue v;
  if (object != nullptr) v.m_value = CRPObjectRef(object);
  return v;
}

RPValue RPValue::MakeList(std::shared_ptr<const CParamList> list) {
  RPValue v;
  if (list) v.m_value = std::move(list);
  return v;
}

RPValue RPValue::MakePayload(std::shared_ptr<const CRPPayload> payload) {
  RPValue v;
  if (payload) v.m_value = std::move(payload);
  return v;
}

int32_t RPValue::AsInt() const {
  const int32_t* n = std::get_if<int32_t>(&m_value);
  return n ? *n : 0;
}

const std::string* RPValue::AsText() const {
  const auto* t = std::get_if<std::shared_ptr<std::string>>(&m_value);
  return t ? t->get() : nullptr;
}

std::shared_ptr<std::string> RPValue::TextStorage() const {
  const auto* t = std::get_if<std::shared_ptr<std::string>>(&m_value);
  // Returns the shared storage itself, so a caller that keeps it sees later changes made through
  // the same pointer.
  return t ? *t : nullptr;
}

CRPObject* RPValue::AsObject() const {
  const auto* r = std::get_if<CRPObjectRef>(&m_value);
  return r ? r->Get() : nullptr;
}

CRPObjectRef RPValue::AsObjectRef() const {
  const auto* r = std::get_if<CRPObjectRef>(&m_value);
  // When the value is not an object, the result is a default reference with handle 0.
  return r ? *r : CRPObjectRef();
}

const CParamList* RPValue::AsList() const {
  const auto* l = std::get_if<std::shared_ptr<const CParamList>>(&m_value);
  return l ? l->get() : nullptr;
}

std::shared_ptr<const CParamList> RPValue::ListStorage() const {
  const auto* l = std::get_if<std::shared_ptr<const CParamList>>(&m_value);
  return l ? *l : nullptr;
}

const CRPPayload* RPValue::AsPayload() const {
  const auto* p = std::get_if<std::shared_ptr<const CRPPayload>>(&m_value);
  return p ? p->get() : nullptr;
}
