/*
 * Checks that a handle reads null from the moment its object is marked destroyed, even before the
 * memory is freed, and that a downcast follows the object's runtime type.
 */
#include "engine/core/ref.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine {
namespace {

struct Thing : Object {
  using Object::MarkDestroyed;
  Thing() : Object("thing") {}
};
struct OtherThing : Object {};

TEST(RefTest, NullAfterDestroyAndAfterFree) {
  auto owned = std::make_unique<Thing>();
  Ref<Thing> ref(owned.get());
  Ref<Object> base = ref;
  EXPECT_TRUE(ref);
  EXPECT_EQ(base, ref);
  owned->MarkDestroyed();
  EXPECT_TRUE(ref == nullptr) << "destroyed reads null before the memory goes";
  // Taken from an object already marked destroyed, so this handle is null from the start and stays
  // testable after the free.
  Ref<Thing> ref2(owned.get());
  owned.reset();
  EXPECT_TRUE(ref2 == nullptr);
  EXPECT_TRUE(base == nullptr);
}

TEST(RefTest, CheckedDowncastAndIds) {
  Thing a, b;
  EXPECT_NE(a.InstanceId(), b.InstanceId());
  Ref<Object> ref(&a);
  EXPECT_TRUE(ref.As<Thing>());
  EXPECT_FALSE(ref.As<OtherThing>());
  EXPECT_TRUE(Ref<Thing>() == nullptr);
}

}  // namespace
}  // namespace engine
