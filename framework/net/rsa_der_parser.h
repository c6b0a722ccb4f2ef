#pragma once
// A small DER reader for RSA keys: SubjectPublicKeyInfo public keys and PKCS#8 private keys.
// Every length is checked against the data, so a hostile key blob fails with an error instead
// of reading past its end.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A malformed DER element; the message says what and where.
class DerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RSAParameters {
  std::vector<uint8_t> Modulus, Exponent;
  // Private keys only.
  std::vector<uint8_t> D, P, Q, DP, DQ, InverseQ;
};

// An RSA cipher over imported parameters, with PKCS#1 v1.5 padding as the key exchange uses.
class RsaCipher {
 public:
  explicit RsaCipher(RSAParameters parameters) : m_parameters(std::move(parameters)) {}

  const RSAParameters& Parameters() const { return m_parameters; }
  bool HasPrivateKey() const { return !m_parameters.D.empty(); }
  // Encrypts under the public parameters; std::runtime_error for data too long for the key.
  std::vector<uint8_t> Encrypt(std::span<const uint8_t> data) const;
  // Needs the private parameters (std::logic_error without them); std::runtime_error for a
  // block that does not decrypt.
  std::vector<uint8_t> Decrypt(std::span<const uint8_t> data) const;

 private:
  RSAParameters m_parameters;
};

class RSADERParser {
 public:
  struct DERNotation {
    uint8_t tag = 0;                       // the whole identifier octet
    std::vector<uint8_t> content;          // a primitive element's content
    std::vector<DERNotation> constructed;  // a constructed element's children
  };

  // Decodes one element after skipping offset bytes. Throws DerError for truncated data, an
  // unsupported length form ("DERGetNLength Unexpected length") or nesting deeper than 32.
  static DERNotation DERDecode(std::span<const uint8_t> data, size_t offset = 0);

  // Throws DerError when the structure lacks the expected children.
  static RSAParameters ParsePublicKey(std::span<const uint8_t> der);
  static RSAParameters ParsePublicKey(std::string_view hex);
  static RSAParameters ParsePrivateKey(std::span<const uint8_t> der);
  static RSAParameters ParsePrivateKey(std::string_view hex);
  // A cipher with the parsed public (encoder) or private (decoder) parameters.
  static RsaCipher CreateEncoder(std::span<const uint8_t> der) { return RsaCipher(ParsePublicKey(der)); }
  static RsaCipher CreateEncoder(std::string_view hex) { return RsaCipher(ParsePublicKey(hex)); }
  static RsaCipher CreateDecoder(std::span<const uint8_t> der) { return RsaCipher(ParsePrivateKey(der)); }
  static RsaCipher CreateDecoder(std::string_view hex) { return RsaCipher(ParsePrivateKey(hex)); }

  // Pairs of hex digits; an odd-length text gets a space appended first, so its last digit is
  // refused like any other non-hex character (std::invalid_argument naming the position).
  static std::vector<uint8_t> HexStringToBytes(std::string_view text);
  // Upper-case, no separators.
  static std::string BytesToHexString(std::span<const uint8_t> bytes);
  static std::string DERDump(const DERNotation& notation);
};
