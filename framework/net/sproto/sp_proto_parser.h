#pragma once
// SpProtoParser: sproto schema text to an SpTypeManager. Every failure names its line and
// column; no input makes it crash or recurse without bound.

#include <memory>
#include <string>
#include <string_view>

#include "framework/net/sproto/sp_type.h"

class SpProtoParser {
 public:
  // Largest field tag the wire form can carry.
  static constexpr int MAX_FIELD_TAG = 32766;
  // Deepest nesting of type blocks accepted.
  static constexpr int MAX_NESTING = 32;

  static SpImportResult Parse(std::string_view text);
};
