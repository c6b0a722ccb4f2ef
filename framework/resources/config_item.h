#pragma once
// The base of every config table row. A row class registers its public fields with the
// reflection registry (engine/core/reflection_builder.h); ObjectParser fills them from the
// attributes of one "item" element by exact field name.

#include <string>
#include <string_view>

#include "engine/platform/xml_document.h"

class ConfigItem {
 public:
  // Separator for rows whose key joins several fields.
  static constexpr std::string_view KeySpan = "_";

  // The row's key in its table; the empty text means the row has no key and is not stored.
  virtual std::string GetKey() const = 0;
  // Runs after every parse of the row, also after a failed one.
  virtual void OnItemParsed() {}
  // Fills the row through ObjectParser, then OnItemParsed; true when every attribute parsed.
  // The row's own type must be registered (a programming error otherwise: throws).
  virtual bool Parse(const engine::XmlElementView& element);

  virtual ~ConfigItem() = default;

 protected:
  ConfigItem() = default;
  ConfigItem(const ConfigItem&) = default;
  ConfigItem& operator=(const ConfigItem&) = default;
};

// The same pair as an interface, for script-side rows; the framework does not use it.
class IConfigItem {
 public:
  virtual std::string GetKey() const = 0;
  virtual bool Parse(const engine::XmlElementView& element) = 0;
  virtual ~IConfigItem() = default;
};
