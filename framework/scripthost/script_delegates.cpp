/*
 * Checks script delegates as they enter native code, holds them and calls them. The managed class
 * BindingDelegates describes a delegate as a type name and a signature, and DelegateRegistry says
 * whether that pair is covered. UncoveredScriptDelegates puts the same question for the whole
 * loaded script at once, so gaps can show before a call hits them.
 */
#include "framework/scripthost/script_delegates.h"

#include <stdexcept>

#include "engine/script/internal_call.h"
#include "framework/scripthost/delegate_registry.h"
#include "framework/scripthost/script_host_domain.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_values.h"

using engine::script::ManagedObject;
using engine::script::Value;

namespace {

constexpr const char* DESCRIBER = "BindingDelegates";

engine::script::Domain& HostDomain() {
  engine::script::Domain* domain = ScriptHostDomain();
  if (domain == nullptr) throw std::logic_error("script delegate without a script domain");
  return *domain;
}

// Splits at the first tab: "Func<float, float>", a tab and "(float) -> float" become the type name
// and the signature. A line without a tab is all type name, with an empty signature.
DelegateDescription ParseLine(std::string_view line) {
  auto tab = line.find('\t');
  if (tab == std::string_view::npos) return {std::string(line), {}};
  return {std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))};
}

}  // namespace

DelegateDescription DescribeScriptDelegate(MonoObject* obj) {
  engine::script::Domain& domain = HostDomain();
  const Value args[] = {ManagedObject::Hold(obj, domain.Life())};
  return ParseLine(std::get<std::string>(ValueOrThrow(domain.InvokeStatic(DESCRIBER, "Describe", args))));
}

// Null returns before the domain is needed, so clearing a callback works without one. The managed
// describe call happens at each handover, not when the delegate is invoked.
engine::script::ScriptDelegate AdaptScriptDelegate(MonoObject* obj) {
  if (obj == nullptr) return {};
  DelegateDescription description = DescribeScriptDelegate(obj);
  if (!DelegateRegistry::instance().Covers(description.typeName, description.signature)) {
    throw std::invalid_argument("no delegate adaptor registered for " + description.signature + " (" +
                                description.typeName + ")");
  }
  return engine::script::ScriptDelegate(obj, HostDomain().Life());
}

std::vector<DelegateDescription> UncoveredScriptDelegates() {
  Value listed = ValueOrThrow(HostDomain().InvokeStatic(DESCRIBER, "UsedByScript"));
  // A view into the string inside listed, which must therefore outlive the loop.
  std::string_view text = std::get<std::string>(listed);
  std::vector<DelegateDescription> uncovered;
  while (!text.empty()) {
    auto end = text.find('\n');
    DelegateDescription d = ParseLine(text.substr(0, end));
    if (!DelegateRegistry::instance().Covers(d.typeName, d.signature)) uncovered.push_back(std::move(d));
    // Drops the line and its newline. For two lines "A" and "B", the first pass removes two
    // characters and the last, finding no newline, removes the rest.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return uncovered;
}

Value CallOrThrow(const engine::script::ScriptDelegate& d, std::vector<Value> args) {
  return ValueOrThrow(d.Invoke(args));
}

namespace {

// A null string tells the script that no convertor is registered for the target type.
MonoString* ConvertorFrom(MonoString* target) {
  return engine::script::GuardInternalCall([&]() -> MonoString* {
    const std::string* from = DelegateRegistry::instance().ConvertorFrom(engine::script::ToUtf8(target));
    return from == nullptr ? nullptr : engine::script::NewManagedString(*from);
  });
}

}  // namespace

void RegisterDelegateBindings() {
  engine::script::RegisterInternalCall("DelegateConvertor::ConvertorFrom", reinterpret_cast<const void*>(&ConvertorFrom));
}
