/*
 * Defines a class that the header does not declare, so other files reach it through reflection
 * under the name "fixture.Gadget". The public registration call passes the class to the engine,
 * and Reflect describes it in a function-local static, which builds the type record once and
 * returns the same one afterwards.
 */
#include "tests/reflection/fixture_types.h"

#include "engine/core/reflection_builder.h"

namespace fixture {

class Gadget : public engine::Object {
 public:
  Gadget() : Object("gadget") {}
  int power = 1;
  std::string Describe() const { return Name() + " at power " + std::to_string(power); }
};

const engine::TypeInfo& Reflect(engine::TypeTag<Gadget>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<Gadget>("fixture.Gadget")
                                            .Base<engine::Object>()
                                            .Field("power", &Gadget::power)
                                            .Method("Describe", &Gadget::Describe)
                                            .Register();
  return type;
}

void RegisterFixtureTypes() { engine::RegisterTypes<Gadget>(); }

}  // namespace fixture
