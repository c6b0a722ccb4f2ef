/*
 * Encrypts and decrypts whole byte arrays by handing them to the platform crypto layer under one
 * compiled-in key; nothing is kept between calls.
 */
#include "framework/resources/aes_encrypt.h"

#include <stdexcept>

#include "engine/platform/crypto.h"

std::vector<uint8_t> AESEncrypt::Encrypt(const std::vector<uint8_t>& toEncryptArray) {
  engine::Outcome<engine::crypto::Bytes> cipher =
      engine::crypto::Aes256EcbEncrypt(engine::crypto::AsBytes(KEY_TEXT), toEncryptArray);
  // Only a broken crypto library fails with a valid key.
  if (!cipher) throw std::runtime_error("AES encryption failed: " + cipher.Error());
  return std::move(cipher).Value();
}

// Bad input is an expected case here, so failure comes back in the Outcome, whereas Encrypt
// throws.
engine::Outcome<std::vector<uint8_t>> AESEncrypt::Decrypt(const std::vector<uint8_t>& toDecryptArray) {
  return engine::crypto::Aes256EcbDecrypt(engine::crypto::AsBytes(KEY_TEXT), toDecryptArray);
}
