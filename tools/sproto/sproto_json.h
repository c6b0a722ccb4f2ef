#pragma once
// JSON form of sproto values: integers beyond +-2^53 as {"$int": "decimal"}, binary as
// {"$bin": "hex"}, non-finite doubles as {"$double": "inf" | "-inf" | "nan"}, maps as arrays
// of their element structs.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/net/sproto/sp_object.h"
#include "framework/net/sproto/sp_type.h"

// Builds a table of `type` from a JSON object; false with the reason (naming the field) when
// the JSON does not fit the type or nests structs deeper than the codec encodes.
[[nodiscard]] bool JsonToSpObject(const SpType& type, const nlohmann::json& value, SpObject& out, std::string& error);
nlohmann::json SpObjectToJson(const SpObject& value);

std::string ToHex(std::span<const uint8_t> bytes);
// Whitespace around the digits is ignored; false with the reason on odd length or a non-hex character.
[[nodiscard]] bool FromHex(std::string_view text, std::vector<uint8_t>& out, std::string& error);
