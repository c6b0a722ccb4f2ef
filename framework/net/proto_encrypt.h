#pragma once
// The packet cipher: a session key exchange (an 8-byte DES key wrapped with the server's RSA
// public key) and per-packet single DES in ECB mode with a 0x80-then-zeros padding. The wire
// form is the server's; it is kept as it is.
//
// Not thread-safe: one object serves one sender. Every encrypting or decrypting call before
// Init/SetupDes throws std::logic_error (never an all-zero key); slices outside their arrays
// throw std::out_of_range.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/platform/crypto.h"
#include "framework/net/sproto/sp_stream.h"

class ProtoEncrypt {
 public:
  static constexpr size_t MAX_PACKET = 0xFFFF;  // the 16-bit length prefix

  ProtoEncrypt();

  // Client side of the key exchange with rsa_public_key (SubjectPublicKeyInfo DER), or the
  // built-in server key when empty. Returns the handshake blob: u16 big-endian L, then the
  // session key under RSA PKCS#1 v1.5 (L bytes).
  std::vector<uint8_t> Init(std::span<const uint8_t> rsa_public_key = {});
  // Installs an 8-byte session key (std::invalid_argument for another size).
  void SetupDes(std::span<const uint8_t> key);

  static int CalcPanddingDataLen(int n) { return n - n % 8 + 8; }

  // Pads and encrypts data[dataOffset, dataOffset + dataLen) into outBuff at outBuffOffset.
  // Returns the padded length, or -1 (nothing written) when outBuff lacks the room.
  int Encrypt(std::span<const uint8_t> data, int dataOffset, int dataLen, std::span<uint8_t> outBuff, int outBuffOffset);
  // The stream holds two reserved bytes then the payload. Pads it, encrypts into the kept
  // output buffer behind a u16 big-endian cipher length, points outBuff at that buffer and
  // returns the byte count to send. std::length_error when the frame would not fit the
  // 16-bit length.
  int EncryptProtoBeforeSend(SpStream& inputStream, const uint8_t*& outBuff);
  // All deciphered bytes, padding included (len a whole number of blocks).
  std::vector<uint8_t> Decrypt(std::span<const uint8_t> data, int offset, int len);
  // Deciphered and unpadded; a bad padding reads as an empty stream. Throws
  // std::invalid_argument "proto Encrypt : DecryptAsSpStream : len % 8 != 0 len=" + len first,
  // then for empty data "proto Encrypt : DecryptAsSpStream : data == null".
  SpStream DecryptAsSpStream(const uint8_t* data, size_t dataSize, int offset, int len);

  // The plain length of padded data: -1 for a bad padding or fewer than 8 bytes.
  static int CalcDataLen(std::span<const uint8_t> data, int dataLen);
  static int CalcDataLen(std::span<const uint8_t> data) { return CalcDataLen(data, static_cast<int>(data.size())); }
  static int SCalcDataLen(std::span<const uint8_t> data);

  static constexpr std::array<uint8_t, 8> kPandding = {0x80, 0, 0, 0, 0, 0, 0, 0};
  static const std::array<uint8_t, 96> kPublicKey;

  // Encrypts with RSADERParser::CreateEncoder(rsaKey), PKCS#1 v1.5.
  static std::vector<uint8_t> RsaEncrypt(std::span<const uint8_t> rsaKey, std::span<const uint8_t> data);
  static std::vector<uint8_t> DecodePublicKey(std::span<const uint8_t> data);

 private:
  // One direction of m_des over whole blocks; holds its own copy of the key schedule.
  struct DesTransform {
    engine::crypto::DesEcb des;
    bool encrypting;
    // Transforms in (whole blocks) into out; returns the byte count written.
    int TransformBlock(std::span<const uint8_t> in, std::span<uint8_t> out) const;
  };

  // Eight bytes from the system's secure random source.
  static std::array<uint8_t, 8> GenDesKey();
  // DES-ECB under m_des_key, no padding.
  engine::crypto::DesEcb CreateDES() const;
  const engine::crypto::DesEcb& Cipher() const;
  const DesTransform& Encryptor();
  const DesTransform& Decryptor();
  bool CheckOutBufferCapacity(int needCapacity);

  std::array<uint8_t, 8> m_des_key{};
  std::optional<engine::crypto::DesEcb> m_des;
  std::optional<DesTransform> m_des_encryptor, m_des_decryptor;
  std::vector<uint8_t> m_outBuffer;
  int m_outBuffer_Capacity;
};
