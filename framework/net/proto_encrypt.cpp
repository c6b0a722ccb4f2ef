/*
 * Sets up a session key and runs packets through DES with it. Init deciphers the RSA key, draws a
 * random session key, installs it through SetupDes and returns it wrapped for the server; SetupDes
 * alone installs a known key. One of the two must come before any packet call. Sending pads the
 * stream in place and encrypts into m_outBuffer, which each send reuses; receiving deciphers into
 * a new array and cuts the padding off. Failures of the crypto library become exceptions through
 * Must.
 */
#include "framework/net/proto_encrypt.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "framework/net/rsa_der_parser.h"

namespace {

// Deciphers the built-in key blob. The blob and this key belong to the dev game server's key
// pair (samples/keys/dev_game_server.pem); a production build replaces both together.
constexpr std::array<uint8_t, 8> BUILTIN_BLOB_KEY = {'M', 'o', 'r', 'a', 'v', 'n', 'e', '1'};

void CheckSlice(size_t size, int offset, int length, const char* what) {
  // Testing offset against size first keeps the subtraction from wrapping, and subtracting avoids
  // an overflowing sum. For size 10, offset 4 and length 10, only 6 bytes remain, so it throws. An
  // offset equal to size passes with length 0.
  if (offset < 0 || length < 0 || static_cast<size_t>(offset) > size || static_cast<size_t>(length) > size - static_cast<size_t>(offset))
    throw std::out_of_range(std::string("ProtoEncrypt: ") + what + " slice offset " + std::to_string(offset) +
                            ", length " + std::to_string(length) + " is outside " + std::to_string(size) + " bytes");
}

template <class T>
T Must(engine::Outcome<T> outcome) {
  if (!outcome) throw std::runtime_error("ProtoEncrypt: " + outcome.Error());
  return std::move(outcome).Value();
}

void Must(const engine::Status& status) {
  if (!status) throw std::runtime_error("ProtoEncrypt: " + status.Error());
}

}  // namespace

const std::array<uint8_t, 96> ProtoEncrypt::kPublicKey = {
    0x99, 0xf8, 0xf3, 0xd1, 0x5e, 0x59, 0x24, 0xbb, 0xb5, 0x93, 0xf1, 0xab, 0x78, 0x96, 0x36, 0xaf,
    0x82, 0x66, 0x74, 0x29, 0xad, 0xcb, 0xaa, 0xd2, 0xeb, 0xc2, 0x53, 0x43, 0x9c, 0xa4, 0x92, 0x93,
    0xb7, 0x0e, 0xb0, 0xf3, 0xfa, 0x85, 0xbe, 0xee, 0x05, 0xe4, 0x02, 0x10, 0xf1, 0xc6, 0x04, 0x33,
    0x3b, 0xbd, 0x83, 0x25, 0x80, 0x82, 0xef, 0x00, 0x0d, 0x60, 0xd9, 0x2e, 0x7c, 0x0e, 0x72, 0x48,
    0x05, 0x9e, 0x76, 0x49, 0x9a, 0x62, 0x01, 0xaa, 0x85, 0x24, 0x8e, 0x33, 0x25, 0x34, 0x2a, 0x33,
    0xff, 0x78, 0x19, 0x39, 0x31, 0x83, 0x97, 0xf8, 0x7c, 0x9f, 0x78, 0x3a, 0xa9, 0xb2, 0x45, 0x57,
};

ProtoEncrypt::ProtoEncrypt() : m_outBuffer(1024), m_outBuffer_Capacity(1024) {}

std::vector<uint8_t> ProtoEncrypt::Init(std::span<const uint8_t> rsa_public_key) {
  // A key passed in takes the same path as the built-in one: DecodePublicKey deciphers it, so it
  // needs whole 8-byte blocks.
  std::vector<uint8_t> key = DecodePublicKey(rsa_public_key.empty() ? std::span<const uint8_t>(kPublicKey) : rsa_public_key);
  std::array<uint8_t, 8> sessionKey = GenDesKey();
  // The key is installed before it is wrapped, so a failing RsaEncrypt leaves the new session key
  // in place.
  SetupDes(sessionKey);
  std::vector<uint8_t> wrapped = RsaEncrypt(key, sessionKey);
  std::vector<uint8_t> blob;
  blob.reserve(wrapped.size() + 2);
  // High byte first: a 64-byte wrapped key gets the prefix 00 40.
  blob.push_back(static_cast<uint8_t>(wrapped.size() >> 8));
  blob.push_back(static_cast<uint8_t>(wrapped.size()));
  blob.insert(blob.end(), wrapped.begin(), wrapped.end());
  return blob;
}

void ProtoEncrypt::SetupDes(std::span<const uint8_t> key) {
  if (key.size() != m_des_key.size())
    throw std::invalid_argument("ProtoEncrypt: a DES key has 8 bytes, not " + std::to_string(key.size()));
  // The key bytes must be in place before CreateDES, which reads m_des_key. Both transforms are
  // then replaced together, since each holds its own copy of the cipher and would otherwise go on
  // using the previous key.
  std::copy(key.begin(), key.end(), m_des_key.begin());
  m_des = CreateDES();
  m_des_encryptor = DesTransform{*m_des, true};
  m_des_decryptor = DesTransform{*m_des, false};
}

std::array<uint8_t, 8> ProtoEncrypt::GenDesKey() {
  std::vector<uint8_t> random = Must(engine::crypto::RandomBytes(8));
  std::array<uint8_t, 8> key{};
  std::copy(random.begin(), random.end(), key.begin());
  return key;
}

engine::crypto::DesEcb ProtoEncrypt::CreateDES() const { return Must(engine::crypto::DesEcb::Create(m_des_key)); }

const engine::crypto::DesEcb& ProtoEncrypt::Cipher() const {
  if (!m_des) throw std::logic_error("ProtoEncrypt: no session key yet (call Init or SetupDes first)");
  return *m_des;
}

const ProtoEncrypt::DesTransform& ProtoEncrypt::Encryptor() {
  // SetupDes normally fills this already. Without a key, Cipher throws here, which is how an
  // encrypting call made too early fails.
  if (!m_des_encryptor) m_des_encryptor = DesTransform{Cipher(), true};
  return *m_des_encryptor;
}

const ProtoEncrypt::DesTransform& ProtoEncrypt::Decryptor() {
  if (!m_des_decryptor) m_des_decryptor = DesTransform{Cipher(), false};
  return *m_des_decryptor;
}

int ProtoEncrypt::DesTransform::TransformBlock(std::span<const uint8_t> in, std::span<uint8_t> out) const {
  // Input and output may be the same span; Encrypt relies on that to work in place.
  Must(encrypting ? des.Encrypt(in, out) : des.Decrypt(in, out));
  return static_cast<int>(in.size());
}

std::vector<uint8_t> ProtoEncrypt::RsaEncrypt(std::span<const uint8_t> rsaKey, std::span<const uint8_t> data) {
  return RSADERParser::CreateEncoder(rsaKey).Encrypt(data);
}

std::vector<uint8_t> ProtoEncrypt::DecodePublicKey(std::span<const uint8_t> data) {
  if (data.size() % 8 != 0)
    throw std::invalid_argument("ProtoEncrypt: an enciphered key has whole 8-byte blocks, not " + std::to_string(data.size()) + " bytes");
  std::vector<uint8_t> plain = Must(engine::crypto::DesEcbDecrypt(BUILTIN_BLOB_KEY, data));
  // Cuts the padding off: the built-in 96 bytes end in 80 00 and shrink to 94. Data without valid
  // padding keeps its full length.
  plain.resize(static_cast<size_t>(SCalcDataLen(plain)));
  return plain;
}

int ProtoEncrypt::Encrypt(std::span<const uint8_t> data, int dataOffset, int dataLen, std::span<uint8_t> outBuff, int outBuffOffset) {
  CheckSlice(data.size(), dataOffset, dataLen, "input");
  // Length 0 checks the offset alone; too little room is reported by -1 below instead of an
  // exception.
  CheckSlice(outBuff.size(), outBuffOffset, 0, "output");
  const DesTransform& encryptor = Encryptor();
  int padded = CalcPanddingDataLen(dataLen);
  if (outBuff.size() - static_cast<size_t>(outBuffOffset) < static_cast<size_t>(padded)) return -1;
  std::span<uint8_t> out = outBuff.subspan(static_cast<size_t>(outBuffOffset), static_cast<size_t>(padded));
  std::copy_n(data.begin() + dataOffset, dataLen, out.begin());
  // The padding is 1 to 8 bytes, so kPandding is long enough. Ten data bytes give 16 in total,
  // with 80 and five zeros added; eight data bytes also give 16, with a whole block of padding.
  std::copy_n(kPandding.begin(), padded - dataLen, out.begin() + dataLen);
  return encryptor.TransformBlock(out, out);
}

int ProtoEncrypt::EncryptProtoBeforeSend(SpStream& inputStream, const uint8_t*& outBuff) {
  // Fetched first, so a missing key throws before the stream is changed.
  const DesTransform& encryptor = Encryptor();
  // Leaves out the two reserved bytes. A tail of 10 at offset 0 means a payload of 8, padded to
  // 16, and 18 bytes to send.
  int n = inputStream.Tail() - inputStream.Offset() - 2;
  if (n < 0) throw std::invalid_argument("ProtoEncrypt: the stream lacks its two reserved bytes");
  int padded = CalcPanddingDataLen(n);
  // The largest multiple of 8 that fits is 65528, so the longest payload is 65527 bytes. The check
  // comes before the padding is written, so a refused stream stays as it was.
  if (static_cast<size_t>(padded) > MAX_PACKET)
    throw std::length_error("ProtoEncrypt: a payload of " + std::to_string(n) + " bytes does not fit the 16-bit frame length");
  // Writing starts at the position, so it must stand at the tail or the padding would overwrite
  // payload. The padding goes into the caller's own stream.
  inputStream.SetPosition(inputStream.Tail());
  inputStream.Write(std::span<const uint8_t>(kPandding.data(), static_cast<size_t>(padded - n)));
  if (inputStream.Content().size() != static_cast<size_t>(padded + 2))
    throw std::runtime_error("ProtoEncrypt: cannot append the padding to the stream");
  // Must precede the span into m_outBuffer below, because growing can move the buffer. For the
  // same reason the pointer handed out is good only until the next send.
  CheckOutBufferCapacity(padded + 2);
  std::span<const uint8_t> plain = inputStream.Content().subspan(2, static_cast<size_t>(padded));
  int written = encryptor.TransformBlock(plain, std::span<uint8_t>(m_outBuffer).subspan(2, static_cast<size_t>(padded)));
  m_outBuffer[0] = static_cast<uint8_t>(written >> 8);
  m_outBuffer[1] = static_cast<uint8_t>(written);
  outBuff = m_outBuffer.data();
  return written + 2;
}

std::vector<uint8_t> ProtoEncrypt::Decrypt(std::span<const uint8_t> data, int offset, int len) {
  CheckSlice(data.size(), offset, len, "input");
  std::vector<uint8_t> plain(static_cast<size_t>(len));
  // A fresh decryptor each call.
  DesTransform{Cipher(), false}.TransformBlock(data.subspan(static_cast<size_t>(offset), static_cast<size_t>(len)), plain);
  return plain;
}

SpStream ProtoEncrypt::DecryptAsSpStream(const uint8_t* data, size_t dataSize, int offset, int len) {
  if (len % 8 != 0) throw std::invalid_argument("proto Encrypt : DecryptAsSpStream : len % 8 != 0 len=" + std::to_string(len));
  if (data == nullptr) throw std::invalid_argument("proto Encrypt : DecryptAsSpStream : data == null");
  CheckSlice(dataSize, offset, len, "input");
  std::vector<uint8_t> plain(static_cast<size_t>(len));
  int transformed = Decryptor().TransformBlock(std::span<const uint8_t>(data + offset, static_cast<size_t>(len)), plain);
  int plainLength = CalcDataLen(plain, transformed);
  // Bad padding gives a tail of 0 and so an empty stream. Otherwise the tail hides the padding,
  // which stays in the array behind it: 16 deciphered bytes from an 8-byte payload get a tail of
  // 8.
  int tail = plainLength < 0 ? 0 : plainLength;
  return SpStream(std::move(plain), 0, len, tail);
}

int ProtoEncrypt::CalcDataLen(std::span<const uint8_t> data, int dataLen) {
  if (dataLen < 8 || static_cast<size_t>(dataLen) > data.size()) return -1;
  // Scans the last block backwards, past zeros, to the 0x80 marker, whose index is the plain
  // length. Sixteen bytes with the marker at index 8 give 8; a block ending in 07 00 stops at 07
  // and gives -1, as do eight zeros.
  for (int i = dataLen - 1; i >= dataLen - 8; --i) {
    if (data[static_cast<size_t>(i)] == 0) continue;
    return data[static_cast<size_t>(i)] == 0x80 ? i : -1;
  }
  return -1;
}

int ProtoEncrypt::SCalcDataLen(std::span<const uint8_t> data) {
  int length = CalcDataLen(data);
  return length < 0 ? static_cast<int>(data.size()) : length;
}

bool ProtoEncrypt::CheckOutBufferCapacity(int needCapacity) {
  if (m_outBuffer_Capacity < needCapacity) {
    // Growing discards the old contents, which the next packet overwrites anyway. The buffer does
    // not shrink again.
    m_outBuffer.assign(static_cast<size_t>(needCapacity), 0);
    m_outBuffer_Capacity = needCapacity;
  }
  return true;
}
