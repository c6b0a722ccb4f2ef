#include "engine/script/domain.h"

#include "engine/script/metadata_check.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/object.h>
#include <mono/metadata/row-indexes.h>

#include <cstdio>

#include "engine/script/domain_life.h"
#include "engine/script/runtime.h"

namespace engine::script {
namespace {

// The display name of image's index-th assembly reference ("Name, Version=1.0.0.0,
// Culture=neutral, PublicKeyToken=..."), as the loader parses it.
std::string ReferenceDisplayName(MonoImage* image, int index) {
  uint32_t cols[MONO_ASSEMBLYREF_SIZE];
  mono_metadata_decode_row(mono_image_get_table_info(image, MONO_TABLE_ASSEMBLYREF), index, cols, MONO_ASSEMBLYREF_SIZE);
  std::string name = mono_metadata_string_heap(image, cols[MONO_ASSEMBLYREF_NAME]);
  name += ", Version=" + std::to_string(cols[MONO_ASSEMBLYREF_MAJOR_VERSION]) + "." +
          std::to_string(cols[MONO_ASSEMBLYREF_MINOR_VERSION]) + "." + std::to_string(cols[MONO_ASSEMBLYREF_BUILD_NUMBER]) +
          "." + std::to_string(cols[MONO_ASSEMBLYREF_REV_NUMBER]);
  std::string culture = mono_metadata_string_heap(image, cols[MONO_ASSEMBLYREF_CULTURE]);
  name += ", Culture=" + (culture.empty() ? std::string("neutral") : culture);
  constexpr uint32_t FULL_PUBLIC_KEY = 0x0001;
  if (cols[MONO_ASSEMBLYREF_PUBLIC_KEY] == 0) return name + ", PublicKeyToken=null";
  // A full key would have to be hashed into its token; the name and version identify it well
  // enough for the loader.
  if ((cols[MONO_ASSEMBLYREF_FLAGS] & FULL_PUBLIC_KEY) != 0) return name;
  const char* blob = mono_metadata_blob_heap(image, cols[MONO_ASSEMBLYREF_PUBLIC_KEY]);
  uint32_t size = mono_metadata_decode_blob_size(blob, &blob);
  name += ", PublicKeyToken=";
  for (uint32_t i = 0; i < size; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(blob[i]));
    name += hex;
  }
  return name;
}

// The runtime resolves references only when code first needs them, so an assembly built
// against something this client lacks would load and then fail inside whatever runs first.
// Each reference is loaded into the current domain now instead.
Status ResolveReferences(MonoImage* image, const std::string& imageName) {
  int count = mono_image_get_table_rows(image, MONO_TABLE_ASSEMBLYREF);
  for (int i = 0; i < count; ++i) {
    std::string reference = ReferenceDisplayName(image, i);
    MonoAssemblyName* name = mono_assembly_name_new(reference.c_str());
    if (name == nullptr) return Fail("assembly '" + imageName + "' has an unreadable reference '" + reference + "'");
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoAssembly* loaded = mono_assembly_load(name, nullptr, &status);
    mono_assembly_name_free(name);
    mono_free(name);
    if (loaded == nullptr) {
      return Fail("assembly '" + imageName + "' references '" + reference + "', which cannot be resolved");
    }
  }
  return {};
}

}  // namespace

Outcome<std::unique_ptr<Domain>> Domain::Create(const std::string& friendlyName) {
  if (!RuntimeStarted()) return Fail("script domain '" + friendlyName + "' requested before the runtime started");
  AttachCurrentThread();
  std::string name = friendlyName;
  MonoDomain* domain = mono_domain_create_appdomain(name.data(), nullptr);
  if (domain == nullptr) return Fail("script domain '" + friendlyName + "' could not be created");
  return std::unique_ptr<Domain>(new Domain(domain));
}

Domain::Domain(MonoDomain* domain) : m_domain(domain), m_life(std::make_shared<DomainLife>(domain)) {}

Domain::~Domain() {
  AttachCurrentThread();
  MonoDomain* root = mono_get_root_domain();
  if (mono_domain_get() == m_domain) mono_domain_set(root, false);
  m_life->MarkUnloaded();
  MonoObject* exc = nullptr;
  mono_domain_try_unload(m_domain, &exc);
  // A domain that refuses to unload (a thread stuck in it) stays loaded; its handles read
  // as null all the same, and there is nothing better a destructor can do.
  for (MonoImage* image : m_images) mono_image_close(image);
}

void DomainLife::Enter() const {
  if (mono_domain_get() != m_domain) mono_domain_set(m_domain, false);
}

void Domain::Enter() const { m_life->Enter(); }

Status Domain::LoadAssembly(std::span<const uint8_t> bytes, std::span<const uint8_t> symbols,
                            const std::string& imageName) {
  if (bytes.empty()) return Fail("assembly '" + imageName + "' has no bytes");
  // The runtime asserts (ending the process) on indices outside their heap or table, also
  // later, when the loaded image is inspected; such an image must fail here.
  if (Status sound = CheckAssemblyMetadata(bytes); !sound)
    return Fail("assembly '" + imageName + "' is malformed: " + sound.Error());
  AttachCurrentThread();
  Enter();
  MonoImageOpenStatus status = MONO_IMAGE_OK;
  MonoImage* image = mono_image_open_from_data_with_name(
      reinterpret_cast<char*>(const_cast<uint8_t*>(bytes.data())), static_cast<uint32_t>(bytes.size()),
      true, &status, false, imageName.c_str());
  if (image == nullptr || status != MONO_IMAGE_OK) {
    return Fail("assembly '" + imageName + "' is malformed: " + mono_image_strerror(status));
  }
  if (Status resolved = ResolveReferences(image, imageName); !resolved) {
    mono_image_close(image);
    return resolved;
  }
  if (!symbols.empty()) {
    mono_debug_open_image_from_memory(image, symbols.data(), static_cast<int>(symbols.size()));
  }
  MonoAssembly* assembly = mono_assembly_load_from_full(image, imageName.c_str(), &status, false);
  if (assembly == nullptr || status != MONO_IMAGE_OK) {
    mono_image_close(image);
    return Fail("assembly '" + imageName + "' could not be loaded: " + mono_image_strerror(status));
  }
  m_images.push_back(image);
  return {};
}

Outcome<ScriptType> Domain::FindType(std::string_view fullName) const {
  AttachCurrentThread();
  // Nested classes: resolve the outermost, then walk down by name.
  std::string outer(fullName.substr(0, fullName.find('/')));
  std::string space, name = outer;
  if (auto dot = outer.rfind('.'); dot != std::string::npos) {
    space = outer.substr(0, dot);
    name = outer.substr(dot + 1);
  }
  // Newest first: a later assembly may shadow an earlier one's class.
  for (auto it = m_images.rbegin(); it != m_images.rend(); ++it) {
    MonoClass* klass = mono_class_from_name(*it, space.c_str(), name.c_str());
    if (klass == nullptr) continue;
    std::string_view rest = fullName.substr(outer.size());
    while (klass != nullptr && !rest.empty()) {
      rest.remove_prefix(1);
      std::string_view part = rest.substr(0, rest.find('/'));
      rest.remove_prefix(part.size());
      MonoClass* found = nullptr;
      void* iter = nullptr;
      while (MonoClass* nested = mono_class_get_nested_types(klass, &iter)) {
        if (part == mono_class_get_name(nested)) found = nested;
      }
      klass = found;
    }
    if (klass != nullptr) return ScriptType(klass, m_life);
  }
  return Fail("no script class '" + std::string(fullName) + "'");
}

CallResult Domain::InvokeStatic(std::string_view typeName, std::string_view methodName,
                                std::span<const Value> args) const {
  auto type = FindType(typeName);
  if (!type) return ScriptError{ScriptError::Kind::MissingMember, {}, type.Error(), {}};
  ScriptMethod method = type->FindMethod(methodName, static_cast<int>(args.size()));
  if (!method) {
    return ScriptError{ScriptError::Kind::MissingMember, {},
                       "no method " + std::string(typeName) + "." + std::string(methodName) + " with " +
                           std::to_string(args.size()) + " parameters",
                       {}};
  }
  return method.Invoke({}, args);
}

ManagedObject Domain::NewString(std::string_view utf8) const {
  AttachCurrentThread();
  std::string text(utf8);
  MonoString* str = mono_string_new_len(m_domain, text.data(), static_cast<unsigned>(text.size()));
  return ManagedObject::Hold(reinterpret_cast<MonoObject*>(str), m_life);
}

}  // namespace engine::script
