#pragma once
// Ed25519 signing keys of a release site. A key file holds the 32-byte private seed as 64
// hexadecimal digits and a line feed (mode 0600); KEYFILE.pub holds the public key the same
// way, which is what a client build embeds.

#include <filesystem>
#include <string>

#include "engine/platform/crypto.h"
#include "engine/platform/outcome.h"

namespace update_publish {

struct SigningKey {
  engine::crypto::Bytes seed;
  engine::crypto::Ed25519PublicKey publicKey{};
};

// Writes KEYFILE and KEYFILE.pub; refuses to replace an existing key. Returns the public key
// in hexadecimal.
engine::Outcome<std::string> GenerateKey(const std::filesystem::path& keyFile);
engine::Outcome<SigningKey> LoadKey(const std::filesystem::path& keyFile);
// Writes the 64-byte detached signature of `file` to `file` + ".sig".
engine::Status SignFile(const SigningKey& key, const std::filesystem::path& file);

}  // namespace update_publish
