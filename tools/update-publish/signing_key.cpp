/*
 * Creates, loads and uses Ed25519 signing keys kept as hexadecimal text. Generation writes a
 * random seed and its public key to two files; loading reads just the seed and derives the public
 * key again, so the .pub file plays no part in signing. A signature covers the bytes on disk at
 * that moment, so signing has to follow the last write to a file.
 */
#include "tools/update-publish/signing_key.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/platform/atomic_file.h"

namespace update_publish {

namespace {
namespace crypto = engine::crypto;

// Line ends and spaces are trimmed from the end alone, which accepts the line feed GenerateKey
// writes; a leading space still counts as a character and fails the length or digit check.
engine::Outcome<crypto::Bytes> FromHex(std::string_view text, size_t bytes, const std::filesystem::path& source) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  if (text.size() != bytes * 2) return engine::Fail(source.string() + ": expected " + std::to_string(bytes * 2) + " hexadecimal digits");
  crypto::Bytes out(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
    const int high = digit(text[2 * i]);
    const int low = digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return engine::Fail(source.string() + ": not hexadecimal");
    // "7f" gives 7 * 16 + 15 = 127.
    out[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return out;
}

// O_EXCL so a second keygen never replaces the key a live site is signed with.
engine::Status WriteNewFile(const std::filesystem::path& path, const std::string& text, mode_t mode) {
  // The mode is given at creation, so a 0600 seed file is at no moment readable by other users, as
  // it could be with a later chmod.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return engine::Fail(path.string() + ": " + std::strerror(errno));
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) return engine::Fail(path.string() + ": write failed");
  return {};
}
}  // namespace

engine::Outcome<std::string> GenerateKey(const std::filesystem::path& keyFile) {
  const std::filesystem::path publicFile = keyFile.string() + ".pub";
  std::error_code error;
  // Either file alone blocks generation, so a new seed is not paired with a leftover .pub. This
  // check gives the clearer message; O_EXCL still decides if a file appears in between.
  if (std::filesystem::exists(keyFile, error) || std::filesystem::exists(publicFile, error)) {
    return engine::Fail(keyFile.string() + ": a key is already there; remove it first to make a new one");
  }
  auto seed = crypto::RandomBytes(32);
  if (!seed) return engine::Fail(seed.Error());
  auto publicKey = crypto::Ed25519DerivePublicKey(*seed);
  if (!publicKey) return engine::Fail(publicKey.Error());
  const std::string publicHex = crypto::ToHex(*publicKey);
  if (auto status = WriteNewFile(keyFile, crypto::ToHex(*seed) + "\n", 0600); !status) return engine::Fail(status.Error());
  if (auto status = WriteNewFile(publicFile, publicHex + "\n", 0644); !status) return engine::Fail(status.Error());
  return publicHex;
}

engine::Outcome<SigningKey> LoadKey(const std::filesystem::path& keyFile) {
  auto text = engine::ReadWholeFile(keyFile);
  if (!text) return engine::Fail(text.Error());
  auto seed = FromHex(*text, 32, keyFile);
  if (!seed) return engine::Fail(seed.Error());
  auto publicKey = crypto::Ed25519DerivePublicKey(*seed);
  if (!publicKey) return engine::Fail(keyFile.string() + ": " + publicKey.Error());
  return SigningKey{std::move(*seed), *publicKey};
}

engine::Status SignFile(const SigningKey& key, const std::filesystem::path& file) {
  auto bytes = engine::ReadWholeFile(file);
  if (!bytes) return engine::Fail(bytes.Error());
  auto signature = crypto::Ed25519Sign(key.seed, crypto::AsBytes(*bytes));
  if (!signature) return engine::Fail(file.string() + ": " + signature.Error());
  // The signature is stored as raw bytes, unlike the key files, which are hexadecimal.
  return engine::WriteFileAtomic(file.string() + ".sig", std::span<const uint8_t>(signature->data(), signature->size()));
}

}  // namespace update_publish
