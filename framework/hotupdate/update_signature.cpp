/*
 * Checks the Ed25519 signature of a downloaded document against a key given as hex text. The key
 * and a hex signature share one path, trimmed and then decoded by HexToBytes, and both must have
 * their exact byte length before the crypto call sees them.
 */
#include "framework/hotupdate/update_signature.h"

#include <optional>

#include "engine/platform/crypto.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view Trimmed(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string BuiltInUpdatePublicKey() { return FRAMEWORK_UPDATE_PUBLIC_KEY; }

std::optional<std::string> HexToBytes(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = HexValue(hex[i]);
    int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // "4f" gives 4 * 16 + 15 = 79. Letter case does not matter, and an empty text gives empty
    // bytes, not nullopt, so callers check the length themselves.
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

engine::Status VerifyUpdateSignature(std::string_view publicKeyHex, std::string_view list, std::string_view signature) {
  std::optional<std::string> key = HexToBytes(Trimmed(publicKeyHex));
  if (!key || key->size() != 32) return engine::Fail("the client's update key is not 64 hexadecimal digits");
  std::optional<std::string> raw;
  // Exactly 64 bytes are taken as a raw signature and left untrimmed, since its first or last byte
  // may happen to equal a white space character. 128 digits with a newline make 129 bytes and take
  // the hex path.
  if (signature.size() == 64) {
    raw = std::string(signature);
  } else {
    raw = HexToBytes(Trimmed(signature));
  }
  if (!raw || raw->size() != 64) return engine::Fail("its .sig file is not an Ed25519 signature");
  namespace crypto = engine::crypto;
  if (engine::Status valid = crypto::Ed25519Verify(crypto::AsBytes(*key), crypto::AsBytes(list), crypto::AsBytes(*raw));
      !valid) {
    return engine::Fail("its .sig file does not match it: " + valid.Error());
  }
  return {};
}
