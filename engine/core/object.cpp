/*
 * Gives a new object its id and its shared life token, and marks that token dead by destruction.
 */
#include "engine/core/object.h"

namespace engine {
namespace {
std::atomic<int> s_nextInstanceId{1};
}  // namespace

Object::Object(std::string name)
    : m_life(std::make_shared<detail::LifeToken>()),
      m_instanceId(s_nextInstanceId.fetch_add(1, std::memory_order_relaxed)),
      m_name(std::move(name)) {}

Object::~Object() { MarkDestroyed(); }

}  // namespace engine
