#pragma once
// SprotoUtil: debug dumps of objects and streams, and small helpers.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "framework/net/sproto/sp_object.h"
#include "framework/net/sproto/sp_stream.h"

class SprotoUtil {
 public:
  // Logs the object's dump.
  static void DumpObject(const SpObject* obj);
  // Appends the dump of obj, indented by tab, to text.
  static void DumpObject(const SpObject* obj, int tab, std::string& text);
  static std::string DumpText(const SpObject* obj);
  static void DumpObjectWithMsg(std::string_view text, const SpObject* obj);
  // One error entry: the text, the error's text, then the dump, on separate lines.
  static void LogErrorEx(std::string_view text, const std::exception& error, const SpObject* obj);
  // Logs the stream's bytes from its position to its tail, one DumpLine per 16 bytes.
  static void DumpStream(SpStream& stream);
  static std::string DumpLine(const uint8_t* bytes, size_t count);
  static void Log(std::string_view text);
  // Throws std::logic_error when false.
  static void Assert(bool condition);
  // The application's data folder (set once at start) + "/" + path.
  static std::string GetFullPath(std::string_view path);
  static void SetDataPath(std::string dataPath);
  // Appends n tab characters (none for n below 1).
  static void AddTab(std::string& text, int n);
};
