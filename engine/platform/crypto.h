#pragma once
// Cryptographic primitives on OpenSSL 3: MD5, DES-ECB, RSA PKCS#1 v1.5 encryption,
// AES-256-ECB with PKCS#7, secure random bytes and Ed25519 signatures.
// Every operation checks its sizes and returns the reason instead of failing inside OpenSSL.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/outcome.h"

namespace engine::crypto {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;
using Md5Digest = std::array<uint8_t, 16>;

inline ByteView AsBytes(std::string_view text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }

// Lower-case hexadecimal, two digits a byte, no separators.
std::string ToHex(ByteView bytes);

// ---- MD5 ----

Md5Digest Md5(ByteView data);
// Streams the file in large reads; the error names the path and the system's reason.
Outcome<Md5Digest> Md5File(const std::filesystem::path& path);

// Incremental MD5 for data that arrives in pieces (downloads).
class Md5Hasher {
 public:
  Md5Hasher();
  ~Md5Hasher();
  Md5Hasher(Md5Hasher&&) noexcept;
  Md5Hasher& operator=(Md5Hasher&&) noexcept;

  void Update(ByteView data);
  // Returns the digest and starts over.
  Md5Digest Finish();

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// ---- DES (single DES, ECB, no padding) ----

// A DES key schedule made once and reused, so steady encryption allocates nothing.
// Weak and parity-less keys are accepted: session keys are plain random bytes.
class DesEcb {
 public:
  static constexpr size_t KEY_SIZE = 8;
  static constexpr size_t BLOCK_SIZE = 8;

  // key must be 8 bytes.
  [[nodiscard]] static Outcome<DesEcb> Create(ByteView key);

  // in must be a whole number of blocks; out at least as long as in (may be the same memory).
  Status Encrypt(ByteView in, std::span<uint8_t> out) const;
  Status Decrypt(ByteView in, std::span<uint8_t> out) const;

 private:
  DesEcb() = default;
  Status Transform(ByteView in, std::span<uint8_t> out, bool encrypt) const;
  // Opaque DES_key_schedule (128 bytes), kept here so the header needs no OpenSSL include.
  alignas(8) std::array<uint8_t, 128> m_schedule{};
};

Outcome<Bytes> DesEcbEncrypt(ByteView key, ByteView data);
Outcome<Bytes> DesEcbDecrypt(ByteView key, ByteView data);

// ---- RSA ----

// Encrypts with PKCS#1 v1.5 padding (block type 2) under the public key (modulus, exponent),
// both big-endian; leading zero octets are allowed. data may be at most modulus size - 11 bytes.
// The result is exactly the modulus size long.
Outcome<Bytes> RsaPkcs1Encrypt(ByteView modulus, ByteView exponent, ByteView data);

// An RSA private key by its CRT parameters, all big-endian (leading zero octets allowed).
struct RsaPrivateKey {
  ByteView modulus, publicExponent, privateExponent, prime1, prime2, exponent1, exponent2, coefficient;
};

// Decrypts one block enciphered with PKCS#1 v1.5 padding (block type 2) under the key's public
// half; fails for a block of another size or a padding that does not check.
Outcome<Bytes> RsaPkcs1Decrypt(const RsaPrivateKey& key, ByteView data);

// ---- AES-256 (ECB, PKCS#7) ----

// key must be 32 bytes. The cipher text is the input rounded up to the next whole block
// (a full block of padding when it is already whole).
Outcome<Bytes> Aes256EcbEncrypt(ByteView key, ByteView data);
// Fails when data is not whole blocks or the padding is wrong. ECB has no integrity check, so a
// wrong key is caught only through the padding (all but about 1 in 256 wrong keys).
Outcome<Bytes> Aes256EcbDecrypt(ByteView key, ByteView data);

// ---- Random ----

// Bytes from the operating system's secure generator.
Outcome<Bytes> RandomBytes(size_t count);

// ---- Ed25519 ----

using Ed25519PublicKey = std::array<uint8_t, 32>;
using Ed25519Signature = std::array<uint8_t, 64>;

// privateKey is the 32-byte seed of RFC 8032.
Outcome<Ed25519PublicKey> Ed25519DerivePublicKey(ByteView privateKey);
Outcome<Ed25519Signature> Ed25519Sign(ByteView privateKey, ByteView message);
// Ok only when signature is a valid signature of message under publicKey.
Status Ed25519Verify(ByteView publicKey, ByteView message, ByteView signature);

}  // namespace engine::crypto
