#pragma once
// Version texts of the update list ("1.0.0.3"): decimal parts separated by ".", each fitting
// 32 bits. Missing parts count as 0 on both sides, as the client compares them.

#include <optional>
#include <string_view>

namespace update_publish {

bool IsVersion(std::string_view text);
// -1, 0 or 1; empty when either side is not a version.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);

}  // namespace update_publish
