/*
 * Prepares an OpenSSL context for verifying a server and keeps the process-wide settings that go
 * with it. PrepareTlsContext loads the extra CA, sets the name or address the certificate must
 * match and installs Verify, which OpenSSL calls during the handshake. For a failure, Verify asks
 * the registered check, whose consent counts for anything but a name mismatch. The settings sit
 * behind one mutex and are handed out as copies.
 */
#include "engine/net/tls_verify.h"

#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <mutex>

#include "engine/net/web_options.h"

namespace engine::net {

namespace {
// Never destroyed: the web thread reads them during any handshake, also at exit.
struct Settings {
  std::mutex mutex;
  std::string extraCaFile;
  WebSettings::CertificateCheck check;
};

Settings& Current() {
  static Settings* s_settings = new Settings();
  return *s_settings;
}

// The buffer fits the larger result, a 16-byte IPv6 address; IPv4 needs 4. The parsed bytes are
// not used.
bool IsAddress(const std::string& host) {
  unsigned char buffer[16];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

std::string SubjectOf(X509* certificate) {
  if (!certificate) return {};
  // X509_NAME_oneline cuts a longer subject to this size and terminates it.
  char line[512];
  X509_NAME_oneline(X509_get_subject_name(certificate), line, sizeof line);
  return line;
}

int Verify(int preverifyOk, X509_STORE_CTX* store) {
  if (preverifyOk) return 1;
  // Works on a copy, so the mutex is not held while the check runs.
  WebSettings::CertificateCheck check = WebSettings::GetCertificateCheck();
  if (!check) return 0;
  const int error = X509_STORE_CTX_get_error(store);
  CertificateProblem problem;
  const char* host = X509_VERIFY_PARAM_get0_host(X509_STORE_CTX_get0_param(store), 0);
  problem.host = host ? host : "";
  problem.depth = X509_STORE_CTX_get_error_depth(store);
  problem.errorCode = error;
  problem.errorText = X509_verify_cert_error_string(error);
  problem.subject = SubjectOf(X509_STORE_CTX_get_current_cert(store));
  problem.nameMismatch = error == X509_V_ERR_HOSTNAME_MISMATCH || error == X509_V_ERR_IP_ADDRESS_MISMATCH;
  bool accepted = false;
  try {
    accepted = check(problem);
  } catch (...) {
    accepted = false;  // a throwing check must not unwind through OpenSSL
  }
  // The mismatch is tested after the call, so the check still sees it but cannot override it.
  if (!accepted || problem.nameMismatch) return 0;
  // Without this the verify result read after the handshake would still name the accepted failure.
  X509_STORE_CTX_set_error(store, X509_V_OK);
  return 1;
}
}  // namespace

void WebSettings::SetExtraCaFile(std::string path) {
  std::lock_guard lock(Current().mutex);
  Current().extraCaFile = std::move(path);
}

std::string WebSettings::ExtraCaFile() {
  std::lock_guard lock(Current().mutex);
  return Current().extraCaFile;
}

void WebSettings::SetCertificateCheck(CertificateCheck check) {
  std::lock_guard lock(Current().mutex);
  Current().check = std::move(check);
}

WebSettings::CertificateCheck WebSettings::GetCertificateCheck() {
  std::lock_guard lock(Current().mutex);
  return Current().check;
}

namespace detail {

std::string PrepareTlsContext(void* sslContext, const std::string& host, const std::string& extraCaFile) {
  auto* context = static_cast<SSL_CTX*>(sslContext);
  if (!extraCaFile.empty()) {
    // curl adds the system bundle to this same store after the callback, so both are trusted.
    if (X509_STORE_load_file(SSL_CTX_get_cert_store(context), extraCaFile.c_str()) != 1) {
      return "cannot load CA file " + extraCaFile;
    }
  }
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(context);
  if (!host.empty()) {
    // Certificates list addresses separately from DNS names, so an address needs the IP
    // comparison.
    if (IsAddress(host)) {
      X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    } else {
      // A wildcard must fill its whole label: "*" matches, "f*" does not.
      X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
      X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
    }
  }
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, &Verify);
  return {};
}

}  // namespace detail
}  // namespace engine::net
