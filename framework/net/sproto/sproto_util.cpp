/*
 * Turns SpObject trees and raw stream bytes into readable text and sends it to the log. The object
 * logging calls all go through DumpText, which starts the recursive DumpObject at indent 0; leaves
 * end in ValueText. Streams are cut into 16-byte pieces that DumpLine formats as hex. Apart from
 * the dumps, the data folder is the one piece of shared state, and its mutex guards both the
 * setter and the reader.
 */
#include "framework/net/sproto/sproto_util.h"

#include <charconv>
#include <mutex>
#include <stdexcept>

#include "framework/net/sproto/sp_log.h"

namespace {

struct DataPath {
  std::mutex lock;
  std::string path;
};

// Created on first use and never deleted, so the mutex and path stay usable even while other
// statics are being destroyed at exit.
DataPath& TheDataPath() {
  static DataPath* dataPath = new DataPath();
  return *dataPath;
}

const char HEX_DIGITS_UPPER[] = "0123456789ABCDEF";
const char HEX_DIGITS_LOWER[] = "0123456789abcdef";

// Text of a leaf value. to_chars ignores the locale and writes a double in the shortest form that
// reads back exactly, so 64 characters are ample. Types without a case give an empty string.
std::string ValueText(const SpObject& obj) {
  char buffer[64];
  switch (obj.Type()) {
    case SpObject::ArgType::Boolean: return obj.AsBoolean() ? "true" : "false";
    case SpObject::ArgType::Int:
    case SpObject::ArgType::Long: {
      auto end = std::to_chars(buffer, buffer + sizeof buffer, obj.AsLong()).ptr;
      return std::string(buffer, end);
    }
    case SpObject::ArgType::Double: {
      auto end = std::to_chars(buffer, buffer + sizeof buffer, obj.AsDouble()).ptr;
      return std::string(buffer, end);
    }
    case SpObject::ArgType::String: return std::string(obj.AsString());
    case SpObject::ArgType::Bytes: {
      std::string text;
      for (uint8_t byte : obj.AsBytes()) {
        text += HEX_DIGITS_LOWER[byte >> 4];
        text += HEX_DIGITS_LOWER[byte & 15];
      }
      return text;
    }
    default: return {};
  }
}

}  // namespace

void SprotoUtil::AddTab(std::string& text, int n) {
  if (n > 0) text.append(static_cast<size_t>(n), '\t');
}

// A null pointer yields its text without indent or line break, unlike a null value, which gets its
// own "<null>" line. A table entry's value is dumped at the same depth as its key line, tab + 1,
// so nesting grows by one tab per container.
void SprotoUtil::DumpObject(const SpObject* obj, int tab, std::string& text) {
  if (!obj) {
    text += "SpObject obj == null";
    return;
  }
  if (obj->IsTable()) {
    AddTab(text, tab);
    text += "<table>\n";
    obj->ForEachEntry([&](std::string_view key, const SpObject& value) {
      AddTab(text, tab + 1);
      text += "<key : ";
      text += key;
      text += ">\n";
      DumpObject(&value, tab + 1, text);
    });
  } else if (obj->IsArray()) {
    AddTab(text, tab);
    text += "<array>\n";
    obj->ForEachElement([&](const SpObject& item) { DumpObject(&item, tab + 1, text); });
  } else {
    AddTab(text, tab);
    text += obj->IsNull() ? "<null>" : ValueText(*obj);
    text += "\n";
  }
}

std::string SprotoUtil::DumpText(const SpObject* obj) {
  std::string text;
  DumpObject(obj, 0, text);
  return text;
}

void SprotoUtil::DumpObject(const SpObject* obj) { SpLogInfo(DumpText(obj)); }

void SprotoUtil::DumpObjectWithMsg(std::string_view text, const SpObject* obj) {
  SpLogInfo(std::string(text) + DumpText(obj));
}

void SprotoUtil::LogErrorEx(std::string_view text, const std::exception& error, const SpObject* obj) {
  SpLogError(std::string(text) + "\n" + error.what() + "\n" + DumpText(obj));
}

std::string SprotoUtil::DumpLine(const uint8_t* bytes, size_t count) {
  std::string line;
  for (size_t i = 0; i < count; ++i) {
    line += HEX_DIGITS_UPPER[bytes[i] >> 4];
    line += HEX_DIGITS_UPPER[bytes[i] & 15];
    // The dash goes after the eighth byte only when a ninth follows, so a line of exactly 8 bytes
    // ends in a plain space.
    line += (i == 7 && i + 1 < count) ? " - " : " ";
  }
  line += "\n";
  return line;
}

// Reading moves the stream's position, so a caller that still needs the bytes must rewind
// afterwards.
void SprotoUtil::DumpStream(SpStream& stream) {
  uint8_t line[16];
  size_t count;
  while ((count = stream.Read(line, 0, sizeof line)) > 0) SpLogInfo(DumpLine(line, count));
}

void SprotoUtil::Log(std::string_view text) { SpLogInfo(std::string(text)); }

void SprotoUtil::Assert(bool condition) {
  if (!condition) throw std::logic_error("SprotoUtil.Assert failed");
}

void SprotoUtil::SetDataPath(std::string dataPath) {
  DataPath& data = TheDataPath();
  std::lock_guard<std::mutex> guard(data.lock);
  data.path = std::move(dataPath);
}

// The result is built while the lock is held, so a concurrent SetDataPath cannot change the string
// halfway through.
std::string SprotoUtil::GetFullPath(std::string_view path) {
  DataPath& data = TheDataPath();
  std::lock_guard<std::mutex> guard(data.lock);
  return data.path + "/" + std::string(path);
}
