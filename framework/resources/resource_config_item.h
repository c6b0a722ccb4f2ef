#pragma once
// One row of the resource catalogue "resources": an integer id for an asset's uri.

#include <cstdint>
#include <string>

#include "engine/core/reflection.h"
#include "framework/resources/config_item.h"

class ResourceConfigItem : public ConfigItem {
 public:
  // Provided rather than defaulted: every member has its initializer, so the table's
  // value-initialization of each new row need not zero it first.
  ResourceConfigItem() {}

  int32_t id = 0;
  std::string editorPath;  // the asset's uri
  std::string desc;
  std::string name;  // editorPath's file name without its extension, set after every parse

  // id in decimal; no key (the row is skipped) without an id attribute or an editorPath.
  std::string GetKey() const override;
  void OnItemParsed() override;
  bool Parse(const engine::XmlElementView& element) override;

  // "id = {0},path = {1},description = {2}".
  std::string ToString() const;

  // The name rule on its own: after the last '/', before the last '.' (a view into the path).
  static std::string_view NameOf(std::string_view editorPath);

 private:
  bool m_hasId = false;
};

const engine::TypeInfo& Reflect(engine::TypeTag<ResourceConfigItem>);
