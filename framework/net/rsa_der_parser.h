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

class RSADERParser {
 public:
  struct DERNotation {
    uint8_t tag = 0;                       // the whole identifier octet
    std::vector<uint8_t> content;          // a primitive element's content
    std::vector<DERNotation> constructed;  // a constructed element's children
  };

  // Decodes one element after skipping offset bytes. Throws DerError for truncated data, an
  // unsupported length form ("DERGetNLength Failure length") or nesting deeper than 32.
  static DERNotation DERDecode(std::span<const uint8_t> data, size_t offset = 0);

  // Throws DerError when the structure lacks the expected children.
  static RSAParameters ParsePublicKey(std::span<const uint8_t> der);
  static RSAParameters ParsePublicKey(std::string_view hex);
  static RSAParameters ParsePrivateKey(std::span<const uint8_t> der);
  static RSAParameters ParsePrivateKey(std::string_view hex);

  // Pairs of hex digits; an odd-length text gets a space appended first, so its last digit is
  // refused like any other non-hex character (std::invalid_argument naming the position).
  static std::vector<uint8_t> HexStringToBytes(std::string_view text);
  // Upper-case, no separators.
  static std::string BytesToHexString(std::span<const uint8_t> bytes);
  static std::string DERDump(const DERNotation& notation);
};
