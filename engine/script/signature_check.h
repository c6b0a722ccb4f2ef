#pragma once
// Checks of the signature blobs an assembly image carries (method, field, property, local and
// type signatures, generic instantiations), as the ECMA-335 standard encodes them. The runtime
// parses a signature when it resolves a member and asserts on one it cannot read, so a blob
// index that lands on other bytes must fail the load instead. Any thread; no runtime needed.

#include <cstdint>
#include <span>

#include "engine/script/metadata_check.h"

namespace engine::script {

// Every signature column of `layout` parses inside its blob and names existing type rows. The
// error names the table, row and column.
Status CheckSignatures(std::span<const uint8_t> image, const MetadataLayout& layout);

}  // namespace engine::script
