/*
 * Decodes DER into a tree of DERNotation nodes, picks the RSA numbers out of public and private
 * key trees, and hands them to the engine's PKCS#1 encrypt and decrypt calls. DerReader walks the
 * bytes with one forward position and checks what remains before each read. Both key forms wrap
 * the RSA numbers in a primitive element whose content is DER again, so the parsers decode twice:
 * the outer structure, then the wrapped key. Hex text is turned into bytes and takes the same
 * path. Malformed input leaves as an exception, so no partly filled key is returned.
 */
#include "framework/net/rsa_der_parser.h"

#include "engine/platform/crypto.h"

namespace {

constexpr int MAX_DEPTH = 32;

class DerReader {
 public:
  explicit DerReader(std::span<const uint8_t> data) : m_data(data) {}
  size_t Position() const { return m_pos; }
  void Skip(size_t n) {
    Need(n);
    m_pos += n;
  }
  uint8_t Byte() {
    Need(1);
    return m_data[m_pos++];
  }
  // Copies the bytes, so a decoded tree owns its contents and does not refer to the input.
  std::vector<uint8_t> Take(size_t n) {
    Need(n);
    std::vector<uint8_t> out(m_data.begin() + static_cast<long>(m_pos), m_data.begin() + static_cast<long>(m_pos + n));
    m_pos += n;
    return out;
  }
  // A first byte under 0x80 is the length itself; 0x81 and 0x82 announce one or two length bytes,
  // high byte first, so 82 01 0A gives 266. The longest readable length is therefore 65535, and
  // any other first byte throws, the indefinite form 0x80 included.
  size_t Length() {
    uint8_t first = Byte();
    if (first < 0x80) return first;
    if (first == 0x81) return Byte();
    if (first == 0x82) {
      size_t high = Byte();
      return (high << 8) | Byte();
    }
    throw DerError("DERGetNLength Unexpected length");
  }

  RSADERParser::DERNotation Element(int depth) {
    if (depth > MAX_DEPTH) throw DerError("DERDecode: nesting deeper than " + std::to_string(MAX_DEPTH));
    RSADERParser::DERNotation notation;
    size_t at = m_pos;
    notation.tag = Byte();
    size_t length = Length();
    // Once this has passed, m_pos + length below stays within the data and cannot wrap.
    if (length > m_data.size() - m_pos)
      throw DerError("DERDecode: element at offset " + std::to_string(at) + " claims " + std::to_string(length) +
                     " bytes, " + std::to_string(m_data.size() - m_pos) + " remain");
    // Bit 0x20 marks a constructed element. SEQUENCE (0x30) has it; BIT STRING (0x03) and OCTET
    // STRING (0x04) do not, so a key wrapped in one of those stays raw bytes until it is decoded
    // separately.
    if ((notation.tag & 0x20) == 0) {
      notation.content = Take(length);
      return notation;
    }
    size_t end = m_pos + length;
    while (m_pos < end) notation.constructed.push_back(Element(depth + 1));
    // While being read, a child is bounded only by the whole data, so it can end beyond its
    // parent; the children must add up to exactly the parent's length.
    if (m_pos != end) throw DerError("DERDecode: a child of the element at offset " + std::to_string(at) + " runs past it");
    return notation;
  }

 private:
  void Need(size_t n) const {
    // m_pos never exceeds the size, so this subtraction cannot wrap, while m_pos + n could for a
    // huge n.
    if (n > m_data.size() - m_pos)
      throw DerError("DERDecode: truncated at offset " + std::to_string(m_pos) + " (" + std::to_string(n) + " more bytes needed)");
  }
  std::span<const uint8_t> m_data;
  size_t m_pos = 0;
};

// The reference points into parent, so the caller has to keep the decoded tree alive while using
// it.
const RSADERParser::DERNotation& Child(const RSADERParser::DERNotation& parent, size_t index, const char* what) {
  if (index >= parent.constructed.size())
    throw DerError(std::string(what) + ": expected at least " + std::to_string(index + 1) + " children, found " +
                   std::to_string(parent.constructed.size()));
  return parent.constructed[index];
}

}  // namespace

RSADERParser::DERNotation RSADERParser::DERDecode(std::span<const uint8_t> data, size_t offset) {
  DerReader reader(data);
  reader.Skip(offset);
  return reader.Element(0);
}

RSAParameters RSADERParser::ParsePublicKey(std::span<const uint8_t> der) {
  DERNotation root = DERDecode(der, 0);
  const DERNotation& bitString = Child(root, 1, "public key");
  if (bitString.content.empty()) throw DerError("public key: empty BIT STRING");
  // Offset 1 skips the leading byte of a BIT STRING, which counts its unused bits.
  DERNotation rsaKey = DERDecode(bitString.content, 1);
  RSAParameters key;
  key.Modulus = Child(rsaKey, 0, "RSA public key").content;
  key.Exponent = Child(rsaKey, 1, "RSA public key").content;
  return key;
}

RSAParameters RSADERParser::ParsePublicKey(std::string_view hex) { return ParsePublicKey(HexStringToBytes(hex)); }

RSAParameters RSADERParser::ParsePrivateKey(std::span<const uint8_t> der) {
  DERNotation root = DERDecode(der, 0);
  DERNotation rsaKey = DERDecode(Child(root, 2, "private key").content, 0);
  RSAParameters key;
  std::vector<uint8_t>* fields[] = {&key.Modulus, &key.Exponent, &key.D, &key.P, &key.Q, &key.DP, &key.DQ, &key.InverseQ};
  // Child 0 is the version, so i + 1 takes the modulus from child 1 and InverseQ from child 8. The
  // order of fields above must stay that of the key structure.
  for (size_t i = 0; i < 8; ++i) *fields[i] = Child(rsaKey, i + 1, "RSA private key").content;
  return key;
}

RSAParameters RSADERParser::ParsePrivateKey(std::string_view hex) { return ParsePrivateKey(HexStringToBytes(hex)); }

std::vector<uint8_t> RSADERParser::HexStringToBytes(std::string_view text) {
  std::string padded(text);
  if (padded.size() % 2 != 0) padded += ' ';
  auto digit = [&](size_t i) -> uint8_t {
    char c = padded[i];
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    throw std::invalid_argument("HexStringToBytes: not a hex digit at position " + std::to_string(i));
  };
  std::vector<uint8_t> bytes(padded.size() / 2);
  // "4F" gives 4 << 4 | 15 = 79.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(digit(2 * i) << 4 | digit(2 * i + 1));
  return bytes;
}

std::string RSADERParser::BytesToHexString(std::span<const uint8_t> bytes) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    text += DIGITS[b >> 4];
    text += DIGITS[b & 15];
  }
  return text;
}

// Tags print in decimal and children by recursion: an INTEGER holding 05 gives {tag:2,content:05}.
std::string RSADERParser::DERDump(const DERNotation& notation) {
  std::string text = "{tag:" + std::to_string(notation.tag);
  if (!notation.content.empty()) {
    text += ",content:" + BytesToHexString(notation.content);
  } else {
    text += ",constructed:[";
    for (size_t i = 0; i < notation.constructed.size(); ++i) {
      if (i > 0) text += ",";
      text += DERDump(notation.constructed[i]);
    }
    text += "]";
  }
  return text + "}";
}

std::vector<uint8_t> RsaCipher::Encrypt(std::span<const uint8_t> data) const {
  auto sealed = engine::crypto::RsaPkcs1Encrypt(m_parameters.Modulus, m_parameters.Exponent, data);
  if (!sealed) throw std::runtime_error("RsaCipher: " + sealed.Error());
  return std::move(sealed).Value();
}

std::vector<uint8_t> RsaCipher::Decrypt(std::span<const uint8_t> data) const {
  // HasPrivateKey looks at D alone; ParsePrivateKey fills it together with the other private
  // fields.
  if (!HasPrivateKey()) throw std::logic_error("RsaCipher: decrypting needs a private key (CreateDecoder)");
  const RSAParameters& p = m_parameters;
  auto opened = engine::crypto::RsaPkcs1Decrypt({p.Modulus, p.Exponent, p.D, p.P, p.Q, p.DP, p.DQ, p.InverseQ}, data);
  if (!opened) throw std::runtime_error("RsaCipher: " + opened.Error());
  return std::move(opened).Value();
}
