/*
 * Tests the packet cipher with fixed keys, then the key exchange, then the DER parser beneath it.
 * In the exchange tests one ProtoEncrypt acts as the client, its wrapped key is opened with the
 * private key file at DEV_SERVER_KEY, and a second ProtoEncrypt given that key through SetupDes
 * plays the server. Those tests need the file to match the built-in public key.
 */
#include "framework/net/proto_encrypt.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <memory>

#include "framework/net/rsa_der_parser.h"

namespace {

std::vector<uint8_t> Hex(std::string_view text) { return RSADERParser::HexStringToBytes(text); }

ProtoEncrypt WithKey(std::string_view hexKey) {
  ProtoEncrypt cipher;
  cipher.SetupDes(Hex(hexKey));
  return cipher;
}

TEST(ProtoEncryptTest, PaddedLengths) {
  // A length that is already a multiple of 8 still gains a whole block, as 0 to 8 and 8 to 16
  // show, so there is room for the marker in each case.
  for (auto [n, padded] : {std::pair{0, 8}, {7, 8}, {8, 16}, {9, 16}, {15, 16}}) EXPECT_EQ(ProtoEncrypt::CalcPanddingDataLen(n), padded) << n;
}

TEST(ProtoEncryptTest, DesKnownAnswerThroughEncrypt) {
  // FIPS 81 / NIST: key 0123456789ABCDEF, "Now is t" -> 3FA40E8A984D4815.
  ProtoEncrypt cipher = WithKey("0123456789ABCDEF");
  std::vector<uint8_t> plain = {'N', 'o', 'w', ' ', 'i', 's', ' ', 't'};
  std::vector<uint8_t> out(16);
  ASSERT_EQ(cipher.Encrypt(plain, 0, 8, out, 0), 16);
  // Only the first block is compared with the published answer; the second holds the padding. ECB
  // enciphers each block by itself, so the padding can't affect the first.
  EXPECT_EQ(RSADERParser::BytesToHexString(std::span(out).first(8)), "3FA40E8A984D4815");
  std::vector<uint8_t> back = cipher.Decrypt(out, 0, 16);
  EXPECT_EQ(RSADERParser::BytesToHexString(std::span(back).subspan(8)), "8000000000000000");
}

TEST(ProtoEncryptTest, EightBytePayloadGoesOutAsSixteenCipherBytes) {
  ProtoEncrypt cipher = WithKey("133457799BBCDFF1");
  SpStream stream(64);
  // The two leading zeros stand for the reserved bytes, which the cipher length replaces in the
  // output.
  stream.Write(std::span<const uint8_t>(std::vector<uint8_t>{0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  const uint8_t* out = nullptr;
  int sent = cipher.EncryptProtoBeforeSend(stream, out);
  ASSERT_EQ(sent, 18);
  EXPECT_EQ(out[0], 0x00);
  // 0x10 is the 16 cipher bytes; with the two-byte prefix that makes the 18 sent. Offset 2 in the
  // calls below skips the prefix.
  EXPECT_EQ(out[1], 0x10);
  SpStream plain = cipher.DecryptAsSpStream(out, 18, 2, 16);
  EXPECT_EQ(RSADERParser::BytesToHexString(plain.Content()), "0102030405060708");
  std::vector<uint8_t> raw = cipher.Decrypt(std::span<const uint8_t>(out, 18), 2, 16);
  EXPECT_EQ(RSADERParser::BytesToHexString(std::span(raw).subspan(8)), "8000000000000000");
}

TEST(ProtoEncryptTest, ArgumentErrorsAndBadPadding) {
  ProtoEncrypt cipher = WithKey("0123456789ABCDEF");
  // Both the length and the null pointer are wrong here, and both checks throw the same type, so
  // the message has to be compared to tell which came first.
  try {
    cipher.DecryptAsSpStream(nullptr, 0, 0, 12);
    FAIL() << "expected the length error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "proto Encrypt : DecryptAsSpStream : len % 8 != 0 len=12") << "length is checked first";
  }
  // A length of 8 passes the first check, which leaves the null pointer as the cause.
  EXPECT_THROW(cipher.DecryptAsSpStream(nullptr, 0, 0, 8), std::invalid_argument);

  struct Case {
    const char* plainHex;
  } badPaddings[] = {{"0102030405060700"}, {"0000000000000000"}, {"0102030405068001"}};
  for (const auto& c : badPaddings) {
    std::vector<uint8_t> plain = Hex(c.plainHex);
    // Encrypt the raw block without padding by going through a padded block's first half.
    std::vector<uint8_t> padded(16);
    ASSERT_EQ(cipher.Encrypt(plain, 0, 8, padded, 0), 16);
    // Deciphering just the first 8 of 16 bytes leaves out the valid padding block, so the chosen
    // plain block is itself read as padding.
    SpStream out = cipher.DecryptAsSpStream(padded.data(), padded.size(), 0, 8);
    EXPECT_EQ(out.Content().size(), 0u) << c.plainHex;
  }

  std::vector<uint8_t> data(10), small(15, 0xAA);
  // Ten bytes pad to 16, one more than the output holds. The 0xAA filling shows that the refusal
  // comes before any copying.
  EXPECT_EQ(cipher.Encrypt(data, 0, 10, small, 0), -1);
  EXPECT_EQ(small, std::vector<uint8_t>(15, 0xAA)) << "nothing written";
  // Only 6 bytes follow offset 4, so the slice is rejected before the output's room is considered.
  EXPECT_THROW(cipher.Encrypt(data, 4, 10, small, 0), std::out_of_range);
  EXPECT_THROW(cipher.Encrypt(data, -1, 2, small, 0), std::out_of_range);
  EXPECT_THROW(cipher.Decrypt(data, 8, 8), std::out_of_range);
}

TEST(ProtoEncryptTest, NoKeyNoCipherAndOverLongPacketsAreRefused) {
  ProtoEncrypt fresh;
  std::vector<uint8_t> data(8), out(16);
  EXPECT_THROW(fresh.Encrypt(data, 0, 8, out, 0), std::logic_error) << "never an all-zero key";
  SpStream stream(16);
  const uint8_t* sent = nullptr;
  EXPECT_THROW(fresh.EncryptProtoBeforeSend(stream, sent), std::logic_error);

  ProtoEncrypt cipher = WithKey("0123456789ABCDEF");
  SpStream big(70000);
  // Two of these bytes are reserved, so the payload is 65533 and pads to 65536, one over the
  // 16-bit limit. The stream has room to spare, so the frame length is what fails.
  big.Write(std::span<const uint8_t>(std::vector<uint8_t>(65535, 1)));
  EXPECT_THROW(cipher.EncryptProtoBeforeSend(big, sent), std::length_error);
}

struct PkeyFree {
  // Lets unique_ptr release the key even when an ASSERT leaves the test early.
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

TEST(ProtoEncryptTest, HandshakeUnwrapsWithTheDevServersPrivateKey) {
  ProtoEncrypt cipher;
  std::vector<uint8_t> blob = cipher.Init();
  ASSERT_GE(blob.size(), 2u);
  size_t length = static_cast<size_t>(blob[0] << 8 | blob[1]);
  // RSA output is as long as the modulus: 512 bits are 64 bytes.
  ASSERT_EQ(length, 64u) << "a 512-bit server key";
  ASSERT_EQ(blob.size(), length + 2);

  std::FILE* file = std::fopen(DEV_SERVER_KEY, "r");
  ASSERT_NE(file, nullptr) << DEV_SERVER_KEY;
  std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_PrivateKey(file, nullptr, nullptr, nullptr));
  std::fclose(file);
  ASSERT_NE(key, nullptr);
  std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> ctx(EVP_PKEY_CTX_new(key.get(), nullptr), EVP_PKEY_CTX_free);
  ASSERT_EQ(EVP_PKEY_decrypt_init(ctx.get()), 1);
  ASSERT_EQ(EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING), 1);
  std::vector<uint8_t> sessionKey(64);
  // Goes in as the buffer's capacity and comes back as the number of bytes recovered, here 8.
  size_t keyLength = sessionKey.size();
  ASSERT_EQ(EVP_PKEY_decrypt(ctx.get(), sessionKey.data(), &keyLength, blob.data() + 2, length), 1);
  ASSERT_EQ(keyLength, 8u);
  // Drops the unused rest of the buffer, since SetupDes accepts exactly 8 bytes.
  sessionKey.resize(8);

  // The server, holding that key, reads what the client sends.
  ProtoEncrypt server;
  server.SetupDes(sessionKey);
  SpStream stream(32);
  stream.Write(std::span<const uint8_t>(std::vector<uint8_t>{0, 0, 'h', 'i'}));
  const uint8_t* out = nullptr;
  int sent = cipher.EncryptProtoBeforeSend(stream, out);
  // The two letters pad to one block, so 10 bytes are sent and sent - 2 leaves 8 to decipher. 6869
  // is "hi" in hex.
  EXPECT_EQ(RSADERParser::BytesToHexString(server.DecryptAsSpStream(out, static_cast<size_t>(sent), 2, sent - 2).Content()), "6869");
}

// The dev server's PKCS#8 key, read as DER from its PEM text.
std::vector<uint8_t> DevServerPrivateKeyDer() {
  std::FILE* file = std::fopen(DEV_SERVER_KEY, "r");
  if (!file) throw std::runtime_error(DEV_SERVER_KEY);
  std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_PrivateKey(file, nullptr, nullptr, nullptr));
  std::fclose(file);
  std::unique_ptr<PKCS8_PRIV_KEY_INFO, void (*)(PKCS8_PRIV_KEY_INFO*)> info(EVP_PKEY2PKCS8(key.get()),
                                                                           PKCS8_PRIV_KEY_INFO_free);
  // Starting from null makes OpenSSL allocate the output itself, so the bytes are copied into a
  // vector and the buffer goes back through OPENSSL_free.
  unsigned char* der = nullptr;
  int size = i2d_PKCS8_PRIV_KEY_INFO(info.get(), &der);
  std::vector<uint8_t> bytes(der, der + size);
  OPENSSL_free(der);
  return bytes;
}

// The server side of the exchange through the parser's own ciphers: the decoder made from the
// private key unwraps the client's session key, from DER bytes and from hex text alike.
TEST(RSADERParserTest, TheDecoderUnwrapsWhatTheEncoderWraps) {
  ProtoEncrypt client;
  std::vector<uint8_t> blob = client.Init();
  std::vector<uint8_t> der = DevServerPrivateKeyDer();
  RsaCipher decoder = RSADERParser::CreateDecoder(der);
  ASSERT_TRUE(decoder.HasPrivateKey());
  // Skips the two-byte length; the decoder expects the RSA block alone.
  std::vector<uint8_t> sessionKey = decoder.Decrypt(std::span<const uint8_t>(blob).subspan(2));
  ASSERT_EQ(sessionKey.size(), 8u);
  EXPECT_EQ(RSADERParser::CreateDecoder(RSADERParser::BytesToHexString(der)).Decrypt(std::span<const uint8_t>(blob).subspan(2)),
            sessionKey);

  ProtoEncrypt server;
  server.SetupDes(sessionKey);
  std::vector<uint8_t> plain = {'s', 'a', 'y', 'h', 'e', 'l', 'l', 'o'}, sealed(16);
  ASSERT_EQ(client.Encrypt(plain, 0, 8, sealed, 0), 16);
  EXPECT_EQ(server.DecryptAsSpStream(sealed.data(), sealed.size(), 0, 16).Content().size(), 8u);

  RsaCipher encoder = RSADERParser::CreateEncoder(ProtoEncrypt::DecodePublicKey(ProtoEncrypt::kPublicKey));
  EXPECT_FALSE(encoder.HasPrivateKey());
  // A round trip from the built-in public key to the file's private key shows that the two are a
  // pair.
  EXPECT_EQ(decoder.Decrypt(encoder.Encrypt(plain)), plain);
  EXPECT_THROW(encoder.Decrypt(blob), std::logic_error);
  std::vector<uint8_t> tampered(blob.begin() + 2, blob.end());
  tampered[10] ^= 0x40;
  EXPECT_THROW(decoder.Decrypt(tampered), std::runtime_error);
  // PKCS#1 v1.5 padding takes at least 11 bytes, so a 64-byte block carries at most 53.
  EXPECT_THROW(encoder.Encrypt(std::vector<uint8_t>(60, 1)), std::runtime_error) << "too long for a 512-bit key";
}

TEST(RSADERParserTest, LengthForms) {
  struct Case {
    const char* hex;
    size_t contentSize;
  } cases[] = {{"047F", 0x7f}, {"048180", 128}, {"04820100", 256}};
  for (const auto& c : cases) {
    std::vector<uint8_t> der = Hex(c.hex);
    der.resize(der.size() + c.contentSize, 0xAB);
    EXPECT_EQ(RSADERParser::DERDecode(der).content.size(), c.contentSize) << c.hex;
  }
  // 83 announces three length bytes and 80 the indefinite form; the parser takes neither.
  for (const char* bad : {"0483010000", "0480"}) {
    try {
      RSADERParser::DERDecode(Hex(bad));
      FAIL() << bad;
    } catch (const DerError& e) {
      EXPECT_STREQ(e.what(), "DERGetNLength Unexpected length") << bad;
    }
  }
}

TEST(RSADERParserTest, MalformedKeysAreRejectedNotOverread) {
  const char* cases[] = {
      "",                          // nothing
      "30",                        // tag without length
      "3005020101",                // sequence claims 5, has 3
      "300602010102",              // child runs past its parent
      "3003020101",                // a root with one child
      "30080201010303000000",      // BIT STRING whose inner sequence is malformed
      "3006030400300102",          // inner sequence with one child
  };
  for (const char* hex : cases) EXPECT_THROW(RSADERParser::ParsePublicKey(std::string_view(hex)), DerError) << hex;
  std::vector<uint8_t> deep;
  for (int i = 0; i < 100; ++i) deep.insert(deep.end(), {0x30, 0x02});
  EXPECT_THROW(RSADERParser::DERDecode(deep), DerError) << "nesting is bounded";
}

TEST(RSADERParserTest, BuiltInKeyParsesAndDumps) {
  std::vector<uint8_t> der = ProtoEncrypt::DecodePublicKey(ProtoEncrypt::kPublicKey);
  // The 96 enciphered bytes less two of padding.
  EXPECT_EQ(der.size(), 94u);
  RSAParameters key = RSADERParser::ParsePublicKey(der);
  // A DER integer is signed, so a 64-byte modulus with its top bit set gets a zero in front to
  // stay positive.
  EXPECT_EQ(key.Modulus.size(), 65u) << "the leading zero octet is kept";
  EXPECT_EQ(RSADERParser::BytesToHexString(key.Exponent), "010001");
  // The outer 30 05 holds 02 01 07 and 05 00. Tags print in decimal, so 0x30 is 48, and an element
  // without content prints as an empty constructed list.
  EXPECT_EQ(RSADERParser::DERDump(RSADERParser::DERDecode(Hex("30050201070500"))),
            "{tag:48,constructed:[{tag:2,content:07},{tag:5,constructed:[]}]}");
}

}  // namespace
