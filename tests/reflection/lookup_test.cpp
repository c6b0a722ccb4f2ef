// Lookup by name in a program that never names the looked-up types: the engine's own types
// are there from the first lookup, a module's types after its registration call.

#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "tests/reflection/fixture_types.h"

namespace {

TEST(ReflectionLookup, EngineTypesNeedNoRegistrationCall) {
  for (const char* name : {"engine.Object", "engine.SceneObject", "engine.Component", "engine.Behaviour", "engine.Transform"}) {
    EXPECT_NE(engine::FindType(name), nullptr) << name;
  }
}

TEST(ReflectionLookup, ModuleTypesAfterTheirRegistrationCall) {
  fixture::RegisterFixtureTypes();
  auto type = engine::RequireType("fixture.Gadget");
  ASSERT_TRUE(type.Ok()) << type.Error();
  std::unique_ptr<engine::Object> gadget = (*type)->CreateObject();
  ASSERT_NE(gadget, nullptr);
  auto instance = engine::InstanceOf(*gadget);
  ASSERT_TRUE(instance.Ok());
  EXPECT_EQ(instance->type, *type);
  ASSERT_TRUE(engine::SetMember(*instance, "power", 9).Ok());
  EXPECT_EQ(engine::InvokeMethod(*instance, "Describe")->ToString(), "gadget at power 9");
}

}  // namespace
