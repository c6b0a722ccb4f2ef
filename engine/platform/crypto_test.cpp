/*
 * Holds the wrappers to published test vectors, to OpenSSL's own results and to round trips, then
 * checks that bad input gives an error with the expected text. Deterministic algorithms are
 * compared byte for byte. RSA encryption is padded with random bytes, so its output is checked by
 * decrypting it with a freshly generated key. Errors are matched on a part of the message, often
 * with the offending size, which shows that the intended check refused the input. Changing those
 * texts in the engine therefore breaks tests here.
 */
#include "engine/platform/crypto.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>

#include <fstream>

namespace engine::crypto {
namespace {

using ::testing::HasSubstr;

// Takes two digits at a time, so "0a1" gives the single byte 0x0a and drops the odd digit.
// std::stoi throws if a pair does not start with a hex digit.
Bytes FromHex(std::string_view hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

TEST(Md5, Rfc1321Suite) {
  struct Row { std::string_view input, digest; };
  const Row rows[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ToHex(Md5(AsBytes(row.input))), row.digest) << '"' << row.input << '"';
    Md5Hasher hasher;  // the same digest when the input arrives byte by byte
    for (char c : row.input) hasher.Update(AsBytes(std::string_view(&c, 1)));
    EXPECT_EQ(ToHex(hasher.Finish()), row.digest);
  }
}

TEST(Md5, FileAcrossReadChunksAndMissingFile) {
  // The process id keeps test processes that run at the same time from sharing a file.
  auto path = std::filesystem::temp_directory_path() / ("md5_test_" + std::to_string(::getpid()));
  // Larger than one read chunk, and not a multiple of it.
  std::string content((3 << 20) + 17, '\0');
  // The shifted term changes the pattern every 2048 bytes, so the content is not just one 256-byte
  // cycle. The size is three chunks of 1 MiB plus 17 bytes, which leaves a short last read.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 + (i >> 11));
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Md5File opens it.
  std::ofstream(path, std::ios::binary) << content;
  auto digest = Md5File(path);
  ASSERT_TRUE(digest) << digest.Error();
  EXPECT_EQ(*digest, Md5(AsBytes(content)));
  std::filesystem::remove(path);

  // The file has just been removed, so the same path now serves as the missing one.
  auto missing = Md5File(path);
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.Error(), HasSubstr(path.string()));
  EXPECT_THAT(missing.Error(), HasSubstr("No such file"));
}

TEST(Des, FipsAndNistEcbVectors) {
  struct Row { std::string_view key, plain, cipher; };
  const Row rows[] = {
      // FIPS 81 ECB example: "Now is the time for all "
      {"0123456789abcdef", "4e6f77206973207468652074696d6520666f7220616c6c20",
       "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53"},
      {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
      // NIST SP 800-17 variable plaintext and variable key tables, first rows.
      {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
      {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
  };
  // Each row runs in both directions, and decryption starts from the cipher text just produced.
  for (const Row& row : rows) {
    auto cipher = DesEcbEncrypt(FromHex(row.key), FromHex(row.plain));
    ASSERT_TRUE(cipher) << cipher.Error();
    EXPECT_EQ(ToHex(*cipher), row.cipher) << row.key;
    auto plain = DesEcbDecrypt(FromHex(row.key), *cipher);
    ASSERT_TRUE(plain) << plain.Error();
    EXPECT_EQ(ToHex(*plain), row.plain);
  }
}

TEST(Des, InPlaceAndBadSizes) {
  auto des = DesEcb::Create(FromHex("133457799bbcdff1"));
  ASSERT_TRUE(des);
  Bytes buffer = FromHex("0123456789abcdef0123456789abcdef");
  // Input and output are the same buffer. Its two blocks are equal, and ECB enciphers each block
  // on its own, so the expected text is one cipher block twice.
  ASSERT_TRUE(des->Encrypt(buffer, buffer));
  EXPECT_EQ(ToHex(buffer), "85e813540f0ab40585e813540f0ab405");

  EXPECT_THAT(DesEcb::Create(Bytes(7)).Error(), HasSubstr("8 bytes, got 7"));
  EXPECT_THAT(DesEcbEncrypt(Bytes(8), Bytes(12)).Error(), HasSubstr("multiple of 8 bytes, got 12"));
  // Holds 8 bytes where 16 are needed. The input is whole blocks, so the call gets past the first
  // check and fails on the output room.
  Bytes small(8);
  EXPECT_THAT(des->Decrypt(Bytes(16), small).Error(), HasSubstr("output room"));
}

// EVP's DES-ECB needs the legacy provider module; where it loads (as on Debian's libssl3) the
// low-level DES that the engine uses must agree with it block for block.
TEST(Des, AgreesWithTheLegacyProviderWhereItLoads) {
  // A separate library context confines the legacy provider to this test; loading it into the
  // default one would affect the other tests in the process.
  OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(context, "legacy");
  if (!legacy) {
    // GTEST_SKIP returns from the test, so the context has to be freed before it.
    OSSL_LIB_CTX_free(context);
    GTEST_SKIP() << "OpenSSL legacy provider not available here";
  }
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(context, "DES-ECB", nullptr);
  ASSERT_NE(cipher, nullptr);
  const Bytes key = FromHex("0e329232ea6d0d73");
  Bytes plain(64);
  // 37 is odd, so the 64 byte values all differ and no two blocks are alike; blocks handled in the
  // wrong order would show.
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 37);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ASSERT_EQ(EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), nullptr), 1);
  // DesEcb adds no padding, so EVP must not either. With it off, 64 bytes go in, 64 come out and
  // no final call is needed.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  Bytes expected(plain.size());
  int written = 0;
  ASSERT_EQ(EVP_EncryptUpdate(ctx, expected.data(), &written, plain.data(), static_cast<int>(plain.size())), 1);
  EXPECT_EQ(written, 64);
  // What was made from the context is freed first, then the provider is unloaded, and the context
  // goes last.
  EVP_CIPHER_CTX_free(ctx);
  EVP_CIPHER_free(cipher);
  OSSL_PROVIDER_unload(legacy);
  OSSL_LIB_CTX_free(context);
  EXPECT_EQ(*DesEcbEncrypt(key, plain), expected);
}

TEST(Aes256Ecb, Sp80038aVectorsWithPaddingBlock) {
  const Bytes key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const Bytes plain = FromHex(
      "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  const std::string cipherHex =
      "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
      "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7";
  auto cipher = Aes256EcbEncrypt(key, plain);
  ASSERT_TRUE(cipher) << cipher.Error();
  ASSERT_EQ(cipher->size(), 80u);  // whole input plus one full block of PKCS#7 padding
  // The published vector covers only the four data blocks. The fifth holds the enciphered padding
  // and is checked by the round trip below.
  EXPECT_EQ(ToHex(ByteView(*cipher).first(64)), cipherHex);
  auto back = Aes256EcbDecrypt(key, *cipher);
  ASSERT_TRUE(back) << back.Error();
  EXPECT_EQ(*back, plain);
}

TEST(Aes256Ecb, LengthsRoundTripAndFailures) {
  const Bytes key(32, 0x42);
  // The sizes sit on both sides of a block boundary: 0, 1 and 15 bytes give 16 bytes of cipher
  // text, while 16 and 17 give 32.
  for (size_t size : {0u, 1u, 15u, 16u, 17u}) {
    auto cipher = Aes256EcbEncrypt(key, Bytes(size, 0x07));
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), (size / 16 + 1) * 16) << size;
    EXPECT_EQ(*Aes256EcbDecrypt(key, *cipher), Bytes(size, 0x07));
  }
  auto cipher = Aes256EcbEncrypt(key, AsBytes("stored value"));
  Bytes wrongKey(32, 0x43);
  // The wrong key is noticed only because the padding it yields is invalid. Keys and text are
  // fixed, so the result is the same on each run; another choice of key could happen to produce
  // valid padding.
  EXPECT_THAT(Aes256EcbDecrypt(wrongKey, *cipher).Error(), HasSubstr("bad padding or wrong key"));
  Bytes tampered = *cipher;
  // The text fits in one block, so changing one bit of it scrambles all 16 decrypted bytes,
  // padding included.
  tampered.back() ^= 0x01;
  EXPECT_FALSE(Aes256EcbDecrypt(key, tampered));
  EXPECT_THAT(Aes256EcbDecrypt(key, Bytes(20)).Error(), HasSubstr("multiple of 16 bytes, got 20"));
  EXPECT_THAT(Aes256EcbDecrypt(key, Bytes()).Error(), HasSubstr("got 0"));
  EXPECT_THAT(Aes256EcbEncrypt(Bytes(16), Bytes(16)).Error(), HasSubstr("32 bytes, got 16"));
}

// Generates a key pair with OpenSSL, encrypts with our import of its public numbers, and
// decrypts with the private key: proves both the import and the PKCS#1 v1.5 type-2 padding.
class RsaTest : public ::testing::Test {
 protected:
  // A 1024-bit key is quick to generate and has a 128-byte modulus, the size that the expected
  // error text in BadInputsAreErrors relies on.
  void SetUp() override {
    m_key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(1024));
    ASSERT_NE(m_key, nullptr);
    // These start as null so that EVP_PKEY_get_bn_param allocates the numbers; the test then owns
    // them and frees them below.
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    ASSERT_EQ(EVP_PKEY_get_bn_param(m_key, OSSL_PKEY_PARAM_RSA_N, &n), 1);
    ASSERT_EQ(EVP_PKEY_get_bn_param(m_key, OSSL_PKEY_PARAM_RSA_E, &e), 1);
    // BN_num_bytes counts no leading zeros, so m_modulus is the shortest form of the number.
    m_modulus.resize(BN_num_bytes(n));
    m_exponent.resize(BN_num_bytes(e));
    BN_bn2bin(n, m_modulus.data());
    BN_bn2bin(e, m_exponent.data());
    BN_free(n);
    BN_free(e);
  }
  // Runs even when SetUp stops early; EVP_PKEY_free accepts the null that m_key then holds.
  void TearDown() override { EVP_PKEY_free(m_key); }

  // Uses OpenSSL directly with the generated key, so a mistake in the engine's import cannot
  // cancel itself out. size is first an upper bound and then the true length, to which the result
  // is cut.
  Bytes Decrypt(const Bytes& cipher) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(m_key, nullptr);
    EXPECT_EQ(EVP_PKEY_decrypt_init(ctx), 1);
    EXPECT_EQ(EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING), 1);
    size_t size = 0;
    EXPECT_EQ(EVP_PKEY_decrypt(ctx, nullptr, &size, cipher.data(), cipher.size()), 1);
    Bytes plain(size);
    EXPECT_EQ(EVP_PKEY_decrypt(ctx, plain.data(), &size, cipher.data(), cipher.size()), 1);
    plain.resize(size);
    EVP_PKEY_CTX_free(ctx);
    return plain;
  }

  // Owned by the fixture: created in SetUp and freed in TearDown for each test.
  EVP_PKEY* m_key = nullptr;
  Bytes m_modulus;
  Bytes m_exponent;
};

TEST_F(RsaTest, Pkcs1v15DecryptsWithThePrivateKey) {
  const Bytes sessionKey = FromHex("0123456789abcdef");
  // A DER INTEGER keeps a leading zero octet before a modulus with its top bit set.
  Bytes derModulus = m_modulus;
  // Makes 129 bytes of the same number. The cipher text must still have 128, which shows that the
  // leading zero is not counted in the key size.
  derModulus.insert(derModulus.begin(), 0x00);
  for (const Bytes* modulus : {&m_modulus, &derModulus}) {
    auto cipher = RsaPkcs1Encrypt(*modulus, m_exponent, sessionKey);
    ASSERT_TRUE(cipher) << cipher.Error();
    EXPECT_EQ(cipher->size(), m_modulus.size());
    EXPECT_EQ(Decrypt(*cipher), sessionKey);
  }
  // Random padding: the same input never gives the same block twice.
  EXPECT_NE(*RsaPkcs1Encrypt(m_modulus, m_exponent, sessionKey), *RsaPkcs1Encrypt(m_modulus, m_exponent, sessionKey));
  // The largest input that fits.
  Bytes largest(m_modulus.size() - 11, 0x5a);
  EXPECT_EQ(Decrypt(*RsaPkcs1Encrypt(m_modulus, m_exponent, largest)), largest);
}

TEST_F(RsaTest, BadInputsAreErrors) {
  // 128 - 10 = 118 bytes, one more than fits.
  EXPECT_THAT(RsaPkcs1Encrypt(m_modulus, m_exponent, Bytes(m_modulus.size() - 10)).Error(),
              HasSubstr("at most 117 bytes fit a 128 bytes modulus"));
  EXPECT_THAT(RsaPkcs1Encrypt(Bytes(), m_exponent, Bytes(1)).Error(), HasSubstr("modulus"));
  // 0x1000 is even, so it gets past the zero check and is refused as not odd.
  EXPECT_THAT(RsaPkcs1Encrypt(Bytes{0x10, 0x00}, m_exponent, Bytes(1)).Error(), HasSubstr("odd"));
  EXPECT_THAT(RsaPkcs1Encrypt(m_modulus, Bytes{0}, Bytes(1)).Error(), HasSubstr("exponent"));
}

TEST(Random, DistinctDrawsOfTheAskedSize) {
  auto a = RandomBytes(32);
  auto b = RandomBytes(32);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 32u);
  // Two equal draws of 32 random bytes have a chance of 1 in 2^256, so equality would mean a
  // broken generator.
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(RandomBytes(0)->empty());
}

TEST(Ed25519, Rfc8032Vectors) {
  struct Row { std::string_view secret, publicKey, message, signature; };
  const Row rows[] = {
      {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
       "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
       "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
      {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
       "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
       "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
      {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
       "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
       "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
  };
  // Ed25519 signatures use no random input, so the same seed and message give the same 64 bytes
  // and can be compared with the published ones.
  for (const Row& row : rows) {
    const Bytes secret = FromHex(row.secret);
    const Bytes message = FromHex(row.message);
    auto publicKey = Ed25519DerivePublicKey(secret);
    ASSERT_TRUE(publicKey) << publicKey.Error();
    EXPECT_EQ(ToHex(*publicKey), row.publicKey);
    auto signature = Ed25519Sign(secret, message);
    ASSERT_TRUE(signature) << signature.Error();
    EXPECT_EQ(ToHex(*signature), row.signature);
    EXPECT_TRUE(Ed25519Verify(*publicKey, message, *signature));

    Bytes forged = FromHex(row.signature);
    // Byte 10 lies in the first half of the signature, the encoded point R; the second half, the
    // number S, stays as it was.
    forged[10] ^= 0x01;
    EXPECT_THAT(Ed25519Verify(*publicKey, message, forged).Error(), HasSubstr("does not match"));
    Bytes otherMessage = message;
    // Even a zero byte at the end makes it a different message. In the first row this turns an
    // empty message into one of a single byte.
    otherMessage.push_back(0x00);
    EXPECT_FALSE(Ed25519Verify(*publicKey, otherMessage, *signature));
  }
}

TEST(Ed25519, BadSizesAreErrors) {
  EXPECT_THAT(Ed25519Sign(Bytes(31), Bytes()).Error(), HasSubstr("private key must be 32 bytes, got 31"));
  // The signature has the right 64 bytes because Ed25519Verify checks its size first; otherwise
  // the key's length would never be reached.
  EXPECT_THAT(Ed25519Verify(Bytes(33), Bytes(), Bytes(64)).Error(), HasSubstr("public key must be 32 bytes, got 33"));
  EXPECT_THAT(Ed25519Verify(Bytes(32), Bytes(), Bytes(63)).Error(), HasSubstr("signature must be 64 bytes, got 63"));
}

}  // namespace
}  // namespace engine::crypto
