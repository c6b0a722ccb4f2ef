// Template text from a bundle is outside input: parse it, and instantiate what parses.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/object_template.h"
#include "engine/core/reflection_builder.h"
#include "engine/core/scene.h"
#include "engine/log/log.h"

namespace {

struct Link {
  std::string name;
  engine::Ref<engine::Object> obj;
};

// Its fields cover a number, references to an object and to a component, and a list of structs
// that hold references, so that input text can reach each of these kinds.
class Linker : public engine::Behaviour {
 public:
  float weight = 0;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<Linker> peer;
  std::vector<Link> links;
};

}  // namespace

namespace {
const engine::TypeInfo& Reflect(engine::TypeTag<Link>) {
  static const engine::TypeInfo& type =
      engine::TypeBuilder<Link>("fuzz.Link").Field("name", &Link::name).Field("obj", &Link::obj).Register();
  return type;
}
const engine::TypeInfo& Reflect(engine::TypeTag<Linker>) {
  static const engine::TypeInfo& type = engine::TypeBuilder<Linker>("fuzz.Linker")
                                            .Base<engine::Behaviour>()
                                            .Field("weight", &Linker::weight)
                                            .Field("target", &Linker::target)
                                            .Field("peer", &Linker::peer)
                                            .Field("links", &Linker::links)
                                            .Register();
  return type;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs once per process, on the first input. The types must be registered before text is parsed,
  // or a template naming fuzz.Linker would be refused as unknown.
  static bool ready = [] {
    engine::Log::SetTerminalOutput(false);
    engine::RegisterTypes<Link, Linker>();
    engine::Engine::Reset();
    return true;
  }();
  (void)ready;
  // The input has no terminating zero, so its length comes from size alone.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = engine::ObjectTemplate::ParseText(text);
  if (!parsed) return 0;
  auto made = engine::Instantiate(*parsed);
  // The scene carries over from one input to the next, so a finished copy is destroyed here; a
  // failed Instantiate has already undone its own.
  if (made) engine::DestroyImmediate(*made);
  engine::Engine::Step(0.02);
  return 0;
}
