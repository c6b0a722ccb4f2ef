#include "framework/net/sproto/sp_field_names.h"

#include <mutex>
#include <set>

namespace {

// Far beyond any real game's schemas, yet bounded when endless distinct schemas are imported.
constexpr size_t BUDGET_BYTES = 8 * 1024 * 1024;

struct Registry {
  std::mutex mutex;
  std::set<std::vector<std::string>> lists;  // nodes never move, so their addresses are stable
  size_t bytes = 0;
};

size_t FootprintOf(const std::vector<std::string>& names) {
  size_t bytes = sizeof(std::vector<std::string>) + 64;
  for (const std::string& name : names) bytes += sizeof(std::string) + name.size();
  return bytes;
}

}  // namespace

std::shared_ptr<const std::vector<std::string>> SpInternFieldNames(std::vector<std::string> names) {
  static auto* registry = new Registry();
  std::lock_guard lock(registry->mutex);
  auto it = registry->lists.find(names);
  if (it == registry->lists.end()) {
    size_t bytes = FootprintOf(names);
    if (registry->bytes + bytes > BUDGET_BYTES) return std::make_shared<const std::vector<std::string>>(std::move(names));
    registry->bytes += bytes;
    it = registry->lists.insert(std::move(names)).first;
  }
  // Aliases no owner: the registry keeps the list alive.
  return std::shared_ptr<const std::vector<std::string>>(std::shared_ptr<const void>(), &*it);
}
