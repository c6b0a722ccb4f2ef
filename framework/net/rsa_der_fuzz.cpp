/*
 * Feeds arbitrary bytes to the DER decoder and both key parsers, each in its own try so that one
 * rejection does not skip the rest.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/net/rsa_der_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  try {
    RSADERParser::DERDump(RSADERParser::DERDecode(bytes));
  } catch (const DerError&) {
  }
  try {
    RSADERParser::ParsePublicKey(bytes);
  } catch (const DerError&) {
  }
  try {
    RSADERParser::ParsePrivateKey(bytes);
  } catch (const DerError&) {
  }
  return 0;
}
