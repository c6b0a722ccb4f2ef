/*
 * Answers lookups in a parsed schema: fields within a type, and protocols and types within a
 * manager. A miss gives null, and the pointers returned refer to objects the type or manager owns,
 * so they must not outlive it.
 */
#include "framework/net/sproto/sp_type.h"

#include <algorithm>

#include "framework/net/sproto/sp_stream.h"

const SpField* SpType::GetFieldByTag(int tag) const {
  if (tag < 0) return nullptr;
  // The binary search relies on m_fields being in ascending tag order; gaps between tags are fine,
  // since the hit is compared again below.
  auto it = std::lower_bound(m_fields.begin(), m_fields.end(), tag,
                             [](const SpField& field, int value) { return field.Tag < value; });
  return it != m_fields.end() && it->Tag == tag ? &*it : nullptr;
}

const SpField* SpType::GetFieldByName(std::string_view name) const {
  for (const SpField& field : m_fields) {
    if (field.Name == name) return &field;
  }
  return nullptr;
}

SpImportResult SpTypeManager::Import(const SpStream& schemaText) {
  // Parses from offset to tail, wherever the stream's position stands.
  auto content = schemaText.Content();
  return Import(std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

const SpProtocol* SpTypeManager::GetProtocolByName(std::string_view name) const {
  auto it = m_protocolsByName.find(name);
  return it == m_protocolsByName.end() ? nullptr : it->second;
}

const SpProtocol* SpTypeManager::GetProtocolByTag(int tag) const {
  auto it = m_protocolsByTag.find(tag);
  return it == m_protocolsByTag.end() ? nullptr : it->second;
}

const SpType* SpTypeManager::GetType(std::string_view name) const {
  auto it = m_types.find(name);
  return it == m_types.end() ? nullptr : it->second.get();
}
