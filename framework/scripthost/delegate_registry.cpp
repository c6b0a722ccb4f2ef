/*
 * Stores registrations twice: in hash containers for quick lookup and in a vector that keeps their
 * order. The containers decide whether a key is new, and only then is the entry appended, so the
 * two stay in step.
 */
#include "framework/scripthost/delegate_registry.h"

DelegateRegistry& DelegateRegistry::instance() {
  // Allocated once and not deleted, so the reference stays valid even while static objects are
  // destroyed at exit.
  static auto* s_instance = new DelegateRegistry();
  return *s_instance;
}

void DelegateRegistry::RegisterMethodDelegate(std::string signature) {
  // Method and function adaptors share this set. The insert copies the text, which leaves the
  // original free to be moved into the entry.
  if (!m_adaptors.insert(signature).second) return;
  m_entries.push_back({Kind::MethodAdaptor, std::move(signature), {}});
}

void DelegateRegistry::RegisterFunctionDelegate(std::string signature) {
  if (!m_adaptors.insert(signature).second) return;
  m_entries.push_back({Kind::FunctionAdaptor, std::move(signature), {}});
}

void DelegateRegistry::RegisterDelegateConvertor(std::string target, std::string from) {
  // The target is the key, so a second source for the same target is dropped and the first one
  // stays.
  if (!m_convertors.emplace(target, from).second) return;
  m_entries.push_back({Kind::Convertor, std::move(from), std::move(target)});
}

bool DelegateRegistry::Covers(std::string_view typeName, std::string_view signature) const {
  if (signature == "()") return true;
  // An adaptor match accepts the signature whatever the type name is; the convertor is consulted
  // only after that.
  if (m_adaptors.count(std::string(signature)) != 0) return true;
  const std::string* from = ConvertorFrom(typeName);
  return from != nullptr && *from == signature;
}

const std::string* DelegateRegistry::ConvertorFrom(std::string_view target) const {
  auto it = m_convertors.find(std::string(target));
  return it == m_convertors.end() ? nullptr : &it->second;
}
