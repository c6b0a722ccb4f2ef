#pragma once
// Signed update lists: "update_list.json.sig" holds the Ed25519 signature of the list's exact
// bytes, as 128 hexadecimal digits (surrounding white space allowed) or 64 raw bytes.

#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/outcome.h"

// The key this client was built with (CMake FRAMEWORK_UPDATE_PUBLIC_KEY); empty when built to
// accept unsigned lists.
std::string BuiltInUpdatePublicKey();

// Ok only when signature is a valid signature of list (an update list or the script
// assembly) under the key (64 hex digits); errors do not name the file, the caller does.
[[nodiscard]] engine::Status VerifyUpdateSignature(std::string_view publicKeyHex, std::string_view list,
                                                   std::string_view signature);

// Hex text to bytes; nullopt when it is not an even count of hexadecimal digits.
std::optional<std::string> HexToBytes(std::string_view hex);
