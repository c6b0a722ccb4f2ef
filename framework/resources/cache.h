#pragma once
// Text values in the settings store, and lists of small JSON objects kept in one stored text
// (a compact JSON array of objects with text members). Values persist when the store is saved
// (PrefsTools::Save). Main thread only.

#include <string>
#include <string_view>

class Cache {
 public:
  static std::string Get(std::string_view cacheKey, std::string_view defaultValue);
  static void Set(std::string_view cacheKey, std::string_view value);

  // The member of the first list object that has it, or defaultValue. A read never writes:
  // stored text that is not a list gives the default; a malformed list also logs one error.
  static std::string JsonGet(std::string_view cacheKey, std::string_view jsonKey, std::string_view defaultValue);
  // Sets the member in the first object that has it, else appends {jsonKey: value}; stored
  // text that is not a readable list is replaced.
  static void JsonSet(std::string_view cacheKey, std::string_view jsonKey, std::string_view value);
  // Stores "[]".
  static void JsonClear(std::string_view cacheKey);
};
