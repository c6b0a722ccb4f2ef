#pragma once
// AES-256, ECB, PKCS#7 over whole byte arrays, under the build's 32-character key text
// (FRAMEWORK_AES_KEY). Whatever was encrypted can only be decrypted with the same key text.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/platform/outcome.h"

class AESEncrypt {
 public:
  static constexpr std::string_view KEY_TEXT = FRAMEWORK_AES_KEY;
  static_assert(KEY_TEXT.size() == 32, "the AES-256 key text is 32 bytes of UTF-8");

  // The input rounded up to the next whole 16-byte block (a full block of padding when whole).
  static std::vector<uint8_t> Encrypt(const std::vector<uint8_t>& toEncryptArray);
  // Fails when the input is not whole blocks or its padding is wrong.
  [[nodiscard]] static engine::Outcome<std::vector<uint8_t>> Decrypt(const std::vector<uint8_t>& toDecryptArray);
};
