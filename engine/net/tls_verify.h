#pragma once
// TLS set-up of each connection: the extra CA beside the system store, the host name checked by
// OpenSSL too (so a check sees the mismatch), and the process-wide certificate check.

#include <string>

namespace engine::net::detail {

// `sslContext` is an OpenSSL SSL_CTX* about to connect to `host`. Returns an error text, empty
// on success.
std::string PrepareTlsContext(void* sslContext, const std::string& host, const std::string& extraCaFile);

}  // namespace engine::net::detail
