#pragma once
// Error text shared by the encoder and the decoder.

#include <string>

#include "framework/net/sproto/sp_type.h"

inline std::string SpFieldError(const SpType& type, const SpField& field, const std::string& what) {
  return "type '" + type.Name() + "' field '" + field.Name + "': " + what;
}
