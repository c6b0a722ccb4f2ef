#include "framework/resources/config_item.h"

#include <stdexcept>
#include <typeinfo>

#include "framework/resources/object_parser.h"

bool ConfigItem::Parse(const engine::XmlElementView& element) {
  // Rows of one table share a type, so the registry lookup is made once per run of rows.
  thread_local const std::type_info* s_lastCppType = nullptr;
  thread_local const engine::TypeInfo* s_lastType = nullptr;
  const std::type_info& cppType = typeid(*this);
  if (s_lastCppType == nullptr || *s_lastCppType != cppType) {
    s_lastType = engine::FindType(cppType);
    s_lastCppType = &cppType;
  }
  if (s_lastType == nullptr) {
    s_lastCppType = nullptr;
    throw std::logic_error(std::string("config row type ") + cppType.name() + " is not registered for reflection");
  }
  // The registered type describes the whole row object, whose address dynamic_cast gives.
  ObjectParser::Result result = ObjectParser::Parse(element, dynamic_cast<void*>(this), *s_lastType);
  OnItemParsed();
  return result == ObjectParser::Result::OK;
}
