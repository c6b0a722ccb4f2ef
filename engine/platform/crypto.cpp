/*
 * Wraps OpenSSL so that callers see plain byte vectors, digests and outcomes, never OpenSSL
 * objects. Most operations follow one path: check the sizes, import the key, set up a context,
 * run, then trim the output to the length really written. Owning pointers release the OpenSSL
 * objects on each early return. When a call fails, its reason is taken from OpenSSL's error queue,
 * which is per thread and must be emptied so that an old entry is not reported for a later
 * failure. DES alone uses the low-level API, with its key schedule kept inside the object.
 */
#include "engine/platform/crypto.h"

// Single DES is only in OpenSSL 3's legacy provider, a module (legacy.so) loaded at run time
// from the modules folder; loading it also changes what every other caller of the default
// library context gets. The low-level DES API is compiled into libcrypto itself, so it works
// on any machine that has libcrypto, whatever the provider configuration.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/core_names.h>
#include <openssl/des.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine::crypto {
namespace {

// The schedule is written through a cast into DesEcb's byte array, so a larger or more strictly
// aligned type would overrun or misalign it. This stops the build instead.
static_assert(sizeof(DES_key_schedule) == 128 && alignof(DES_key_schedule) <= 8,
              "DesEcb keeps the schedule in 128 aligned bytes");

// Takes OpenSSL's queued errors into one text and clears the queue.
std::string OpenSslReason() {
  std::string reason;
  // ERR_get_error removes the oldest entry and returns 0 once the queue is empty, so the text
  // lists the errors in the order they were raised.
  while (unsigned long code = ERR_get_error()) {
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    if (!reason.empty()) reason += "; ";
    reason += text;
  }
  return reason.empty() ? "unknown OpenSSL error" : reason;
}

// Call this on the failing thread before any other OpenSSL call, since it reads whatever that
// thread's queue holds at that moment.
Failure OpenSslFailure(std::string_view what) {
  return Fail(std::string(what) + ": " + OpenSslReason());
}

std::string SizeText(size_t size) { return std::to_string(size) + " bytes"; }

// Stateless deleters, so each owning pointer stays the size of a raw one while calling the free
// function that belongs to its type.
struct CipherCtxFree { void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); } };
struct MdCtxFree { void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); } };
struct PkeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
struct PkeyCtxFree { void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); } };
struct BnFree { void operator()(BIGNUM* p) const { BN_free(p); } };
struct ParamBldFree { void operator()(OSSL_PARAM_BLD* p) const { OSSL_PARAM_BLD_free(p); } };
struct ParamFree { void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); } };

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

}  // namespace

std::string ToHex(ByteView bytes) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text(bytes.size() * 2, '0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The high half comes first: 0xaf gives DIGITS[10] and DIGITS[15], the text "af".
    text[2 * i] = DIGITS[bytes[i] >> 4];
    text[2 * i + 1] = DIGITS[bytes[i] & 0x0f];
  }
  return text;
}

// ---- MD5 ----

struct Md5Hasher::State {
  // May be null when allocation fails; the Md5Hasher constructor checks it before use.
  MdCtx ctx{EVP_MD_CTX_new()};
};

// A constructor has no Outcome to return, so failure to get a context or the algorithm is thrown.
// Once constructed, a hasher is ready for Update.
Md5Hasher::Md5Hasher() : m_state(std::make_unique<State>()) {
  if (!m_state->ctx || EVP_DigestInit_ex(m_state->ctx.get(), EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 unavailable: " + OpenSslReason());
}
// Destructor and moves are defaulted here because unique_ptr needs the complete State to delete
// it, and the header only declares that type.
Md5Hasher::~Md5Hasher() = default;
// The source is left with a null m_state. Update and Finish dereference it, so a moved-from hasher
// may only be destroyed or assigned to.
Md5Hasher::Md5Hasher(Md5Hasher&&) noexcept = default;
Md5Hasher& Md5Hasher::operator=(Md5Hasher&&) noexcept = default;

void Md5Hasher::Update(ByteView data) { EVP_DigestUpdate(m_state->ctx.get(), data.data(), data.size()); }

Md5Digest Md5Hasher::Finish() {
  Md5Digest digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(m_state->ctx.get(), digest.data(), &length);
  // A finalised context takes no more data until it is initialised again; doing it here lets the
  // same hasher begin the next message.
  EVP_DigestInit_ex(m_state->ctx.get(), EVP_md5(), nullptr);
  return digest;
}

Md5Digest Md5(ByteView data) {
  Md5Digest digest{};
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr);
  return digest;
}

Outcome<Md5Digest> Md5File(const std::filesystem::path& path) {
  // O_CLOEXEC keeps the descriptor from being inherited by a program that another thread may start
  // during the read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail("cannot open " + path.string() + ": " + std::strerror(errno));
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // Large reads keep the syscall count negligible next to the hashing itself.
  constexpr size_t CHUNK = 1 << 20;
  // Plain new[] leaves the megabyte uninitialised, where make_unique would first fill it with
  // zeros that read overwrites anyway. It is also too much to put on a thread's stack.
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[CHUNK]);
  Md5Hasher hasher;
  for (;;) {
    // A read may return fewer bytes than asked for without being at the end, so only 0 ends the
    // loop and just the bytes received are hashed. A read interrupted by a signal is simply tried
    // again.
    ssize_t got = ::read(fd, buffer.get(), CHUNK);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      // The text is taken before close, which may itself change errno.
      std::string reason = std::strerror(errno);
      ::close(fd);
      return Fail("cannot read " + path.string() + ": " + reason);
    }
    hasher.Update({buffer.get(), static_cast<size_t>(got)});
  }
  ::close(fd);
  return hasher.Finish();
}

// ---- DES ----

Outcome<DesEcb> DesEcb::Create(ByteView key) {
  // The copy below reads exactly 8 bytes from the view, so the length has to be settled first.
  if (key.size() != KEY_SIZE) return Fail("DES key must be 8 bytes, got " + SizeText(key.size()));
  DesEcb des;
  DES_cblock block;
  std::memcpy(block, key.data(), KEY_SIZE);
  // The checked variant refuses keys with wrong parity or on the weak-key list; this one expands
  // whatever 8 bytes it gets.
  DES_set_key_unchecked(&block, reinterpret_cast<DES_key_schedule*>(des.m_schedule.data()));
  return des;
}

// Does the work of both Encrypt and Decrypt. Both size checks come before the first write, so a
// refused call leaves out untouched. Empty input passes them and succeeds without doing anything.
Status DesEcb::Transform(ByteView in, std::span<uint8_t> out, bool encrypt) const {
  if (in.size() % BLOCK_SIZE != 0)
    return Fail("DES-ECB data must be a multiple of 8 bytes, got " + SizeText(in.size()));
  if (out.size() < in.size())
    return Fail("DES-ECB output room is " + SizeText(out.size()) + ", needs " + SizeText(in.size()));
  // The DES API takes a non-const schedule although it only reads it, so the cast lets a const
  // DesEcb be used.
  auto* schedule = const_cast<DES_key_schedule*>(reinterpret_cast<const DES_key_schedule*>(m_schedule.data()));
  for (size_t offset = 0; offset < in.size(); offset += BLOCK_SIZE) {
    // Going through a local block lets in and out be the same memory and have any alignment.
    // Memory that overlaps with an offset does not work: an out starting 4 bytes after in would
    // overwrite input before it is read.
    DES_cblock block;
    std::memcpy(block, in.data() + offset, BLOCK_SIZE);
    DES_ecb_encrypt(&block, &block, schedule, encrypt ? DES_ENCRYPT : DES_DECRYPT);
    std::memcpy(out.data() + offset, block, BLOCK_SIZE);
  }
  return {};
}

Status DesEcb::Encrypt(ByteView in, std::span<uint8_t> out) const { return Transform(in, out, true); }
Status DesEcb::Decrypt(ByteView in, std::span<uint8_t> out) const { return Transform(in, out, false); }

namespace {
// Expands the key for this one call; for repeated use with one key, keep a DesEcb instead. The
// output has the input's length because nothing is padded, and a length that is not whole blocks
// comes back as Transform's error.
Outcome<Bytes> DesEcbOneShot(ByteView key, ByteView data, bool encrypt) {
  auto des = DesEcb::Create(key);
  if (!des) return Fail(des.Error());
  Bytes out(data.size());
  Status done = encrypt ? des->Encrypt(data, out) : des->Decrypt(data, out);
  if (!done) return Fail(done.Error());
  return out;
}
}  // namespace

Outcome<Bytes> DesEcbEncrypt(ByteView key, ByteView data) { return DesEcbOneShot(key, data, true); }
Outcome<Bytes> DesEcbDecrypt(ByteView key, ByteView data) { return DesEcbOneShot(key, data, false); }

// ---- RSA ----

Outcome<Bytes> RsaPkcs1Encrypt(ByteView modulus, ByteView exponent, ByteView data) {
  // BN_bin2bn reads big-endian bytes, so leading zeros disappear in the number, and an empty view
  // becomes zero.
  std::unique_ptr<BIGNUM, BnFree> n(BN_bin2bn(modulus.data(), static_cast<int>(modulus.size()), nullptr));
  std::unique_ptr<BIGNUM, BnFree> e(BN_bin2bn(exponent.data(), static_cast<int>(exponent.size()), nullptr));
  if (!n || !e) return OpenSslFailure("RSA key import");
  // A product of two odd primes is odd, so an even modulus cannot be a real key. An empty modulus
  // has become zero and also stops here.
  if (BN_is_zero(n.get()) || !BN_is_odd(n.get())) return Fail("RSA modulus must be odd and non-zero");
  if (BN_is_zero(e.get())) return Fail("RSA exponent must be non-zero");
  // Measured on the number, not on the view: a 129-byte modulus with a leading zero counts as 128
  // bytes and leaves room for 128 - 11 = 117 bytes of data.
  size_t keySize = static_cast<size_t>(BN_num_bytes(n.get()));
  // PKCS#1 v1.5 needs 11 bytes of padding: 00 02, at least eight non-zero bytes, 00.
  if (data.size() + 11 > keySize)
    return Fail("RSA PKCS#1 v1.5 input is " + SizeText(data.size()) + ", at most " +
                SizeText(keySize < 11 ? 0 : keySize - 11) + " fit a " + SizeText(keySize) + " modulus");

  std::unique_ptr<OSSL_PARAM_BLD, ParamBldFree> builder(OSSL_PARAM_BLD_new());
  if (!builder || OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
      OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1)
    return OpenSslFailure("RSA key import");
  // The builder holds only pointers to n and e until this call copies their values, so both must
  // still be alive here.
  std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(builder.get()));
  PkeyCtx importCtx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* raw = nullptr;
  if (!params || !importCtx || EVP_PKEY_fromdata_init(importCtx.get()) != 1 ||
      EVP_PKEY_fromdata(importCtx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
    return OpenSslFailure("RSA key import");
  // From here the key is owned and freed on each return below.
  Pkey key(raw);

  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    return OpenSslFailure("RSA encryption set-up");
  // The first call has no output buffer and only reports how much room is needed. The second call
  // encrypts and sets outSize to the length written.
  size_t outSize = 0;
  if (EVP_PKEY_encrypt(ctx.get(), nullptr, &outSize, data.data(), data.size()) != 1)
    return OpenSslFailure("RSA encryption");
  Bytes out(outSize);
  if (EVP_PKEY_encrypt(ctx.get(), out.data(), &outSize, data.data(), data.size()) != 1)
    return OpenSslFailure("RSA encryption");
  out.resize(outSize);
  return out;
}

// Imports the eight numbers as a key pair, then decrypts with the same two-step sizing as
// RsaPkcs1Encrypt. The block's length is checked after the import because the modulus size is
// taken from the imported key.
Outcome<Bytes> RsaPkcs1Decrypt(const RsaPrivateKey& key, ByteView data) {
  std::unique_ptr<OSSL_PARAM_BLD, ParamBldFree> builder(OSSL_PARAM_BLD_new());
  if (!builder) return OpenSslFailure("RSA key import");
  // Keeps the numbers alive beyond the loop, since the builder refers to them until
  // OSSL_PARAM_BLD_to_param has run. Growing the vector moves only the owning pointers, not the
  // numbers they point to.
  std::vector<std::unique_ptr<BIGNUM, BnFree>> numbers;
  const std::pair<const char*, ByteView> parts[] = {
      {OSSL_PKEY_PARAM_RSA_N, key.modulus},           {OSSL_PKEY_PARAM_RSA_E, key.publicExponent},
      {OSSL_PKEY_PARAM_RSA_D, key.privateExponent},   {OSSL_PKEY_PARAM_RSA_FACTOR1, key.prime1},
      {OSSL_PKEY_PARAM_RSA_FACTOR2, key.prime2},      {OSSL_PKEY_PARAM_RSA_EXPONENT1, key.exponent1},
      {OSSL_PKEY_PARAM_RSA_EXPONENT2, key.exponent2}, {OSSL_PKEY_PARAM_RSA_COEFFICIENT1, key.coefficient}};
  for (const auto& [name, bytes] : parts) {
    numbers.emplace_back(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
    if (!numbers.back() || OSSL_PARAM_BLD_push_BN(builder.get(), name, numbers.back().get()) != 1)
      return OpenSslFailure("RSA key import");
  }
  std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(builder.get()));
  PkeyCtx importCtx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* raw = nullptr;
  if (!params || !importCtx || EVP_PKEY_fromdata_init(importCtx.get()) != 1 ||
      EVP_PKEY_fromdata(importCtx.get(), &raw, EVP_PKEY_KEYPAIR, params.get()) != 1)
    return OpenSslFailure("RSA key import");
  Pkey pkey(raw);
  // A 1024-bit key needs exactly 128 bytes. Leading zeros in key.modulus do not count, but leading
  // zeros in the block do and must not be stripped.
  if (data.size() != static_cast<size_t>(EVP_PKEY_get_size(pkey.get())))
    return Fail("RSA block is " + SizeText(data.size()) + ", the key's modulus " +
                SizeText(static_cast<size_t>(EVP_PKEY_get_size(pkey.get()))));
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey.get(), nullptr));
  if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
    return OpenSslFailure("RSA decryption set-up");
  size_t outSize = 0;
  if (EVP_PKEY_decrypt(ctx.get(), nullptr, &outSize, data.data(), data.size()) != 1)
    return OpenSslFailure("RSA decryption");
  // The size reported so far is only an upper bound, because the length of the plain text is known
  // once the padding has been removed. The second call sets it, and the resize drops the rest.
  Bytes out(outSize);
  if (EVP_PKEY_decrypt(ctx.get(), out.data(), &outSize, data.data(), data.size()) != 1)
    return OpenSslFailure("RSA decryption");
  out.resize(outSize);
  return out;
}

// ---- AES ----

namespace {
// One routine for both directions, selected by the last argument of EVP_CipherInit_ex. EVP applies
// PKCS#7 by default, so padding is added and removed without further code here.
Outcome<Bytes> Aes256Ecb(ByteView key, ByteView data, bool encrypt) {
  if (key.size() != 32) return Fail("AES-256 key must be 32 bytes, got " + SizeText(key.size()));
  // Padding adds at least one byte, so valid cipher text is never empty. Encryption skips this
  // check because it accepts plain text of any length, including none.
  if (!encrypt && (data.empty() || data.size() % 16 != 0))
    return Fail("AES-256-ECB cipher text must be a non-zero multiple of 16 bytes, got " + SizeText(data.size()));
  // EVP counts in int. The margin of 32 keeps the input plus a 16-byte padding block, and so the
  // sum of the two written counts, within that range.
  if (data.size() > static_cast<size_t>(INT32_MAX) - 32) return Fail("AES-256-ECB input too large");
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1)
    return OpenSslFailure("AES-256-ECB set-up");
  // One extra block is the most that padding can add: 16 bytes of plain text become 32, while 15
  // become 16.
  Bytes out(data.size() + 16);
  int written = 0;
  int finalWritten = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) != 1)
    return OpenSslFailure("AES-256-ECB");
  // The final step writes after what the update produced. When encrypting it emits the padded last
  // block; when decrypting it checks the padding and strips it. For 80 bytes that hold 64 of plain
  // text, the update holds back the last block and writes 64, and this step adds 0.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &finalWritten) != 1) {
    // The message is our own, so the queued entry is dropped here; otherwise the next
    // OpenSslReason on this thread would include it.
    ERR_clear_error();
    return Fail("AES-256-ECB decryption failed: bad padding or wrong key");
  }
  out.resize(static_cast<size_t>(written + finalWritten));
  return out;
}
}  // namespace

Outcome<Bytes> Aes256EcbEncrypt(ByteView key, ByteView data) { return Aes256Ecb(key, data, true); }
Outcome<Bytes> Aes256EcbDecrypt(ByteView key, ByteView data) { return Aes256Ecb(key, data, false); }

// ---- Random ----

Outcome<Bytes> RandomBytes(size_t count) {
  Bytes out(count);
  if (count > static_cast<size_t>(INT32_MAX)) return Fail("random request too large: " + SizeText(count));
  // RAND_bytes takes an int count, hence the limit above. A count of 0 skips the call and gives an
  // empty vector.
  if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1) return OpenSslFailure("secure random");
  return out;
}

// ---- Ed25519 ----

namespace {
// Shared by deriving, signing and verifying. The length is checked first so that the error says
// which kind of key was wrong and how long it was.
Outcome<Pkey> Ed25519Key(ByteView raw, bool isPrivate) {
  if (raw.size() != 32)
    return Fail(std::string("Ed25519 ") + (isPrivate ? "private" : "public") + " key must be 32 bytes, got " +
                SizeText(raw.size()));
  EVP_PKEY* key = isPrivate ? EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size())
                            : EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size());
  if (!key) return OpenSslFailure("Ed25519 key import");
  return Pkey(key);
}
}  // namespace

Outcome<Ed25519PublicKey> Ed25519DerivePublicKey(ByteView privateKey) {
  auto key = Ed25519Key(privateKey, true);
  if (!key) return Fail(key.Error());
  Ed25519PublicKey out{};
  size_t size = out.size();
  // size goes in as the room available and comes back as the length written, so it must start at
  // 32.
  if (EVP_PKEY_get_raw_public_key(key->get(), out.data(), &size) != 1) return OpenSslFailure("Ed25519 public key");
  return out;
}

Outcome<Ed25519Signature> Ed25519Sign(ByteView privateKey, ByteView message) {
  auto key = Ed25519Key(privateKey, true);
  if (!key) return Fail(key.Error());
  MdCtx ctx(EVP_MD_CTX_new());
  Ed25519Signature signature{};
  size_t size = signature.size();
  // The digest argument must be null because Ed25519 does its own hashing. It also needs the whole
  // message at once, which is why the one-shot EVP_DigestSign is used and not a series of updates.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key->get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature.data(), &size, message.data(), message.size()) != 1)
    return OpenSslFailure("Ed25519 signing");
  return signature;
}

Status Ed25519Verify(ByteView publicKey, ByteView message, ByteView signature) {
  // Checked before the key, so when both sizes are wrong the signature is the one reported.
  if (signature.size() != 64) return Fail("Ed25519 signature must be 64 bytes, got " + SizeText(signature.size()));
  auto key = Ed25519Key(publicKey, false);
  if (!key) return Fail(key.Error());
  MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key->get()) != 1)
    return OpenSslFailure("Ed25519 verification set-up");
  int verdict = EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size());
  // A rejected signature can leave entries in the error queue; they are discarded so that a later
  // failure does not report them.
  ERR_clear_error();
  // Only 1 means valid. Both 0 and negative results end here, so an error inside OpenSSL is never
  // taken for a match.
  if (verdict != 1) return Fail("Ed25519 signature does not match the message and key");
  return {};
}

}  // namespace engine::crypto
