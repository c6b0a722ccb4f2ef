/*
 * Lets native containers compare and hash script objects through the objects' own Equals and
 * GetHashCode. operator== takes its method from a table kept per class name, which is emptied when
 * the script generation changes, while Hash looks its method up on each call. Null instances are
 * settled natively wherever the left or hashed side is null.
 */
#include "framework/scripthost/iequatable_adapter.h"

#include <map>
#include <stdexcept>
#include <utility>

#include "framework/scripthost/script_host_domain.h"
#include "framework/scripthost/routine_adapter.h"
#include "framework/scripthost/script_values.h"

using engine::script::CallResult;
using engine::script::ScriptError;
using engine::script::ScriptMethod;
using engine::script::Value;

namespace {

// mEquals_0 of every class, per generation: class metadata of an unloaded generation is never
// looked at again.
const ScriptMethod& mEquals_0(const engine::script::ScriptType& type) {
  static std::map<std::string, ScriptMethod> s_lookups;
  static int s_generation = -1;
  int generation = ScriptHostGeneration();
  if (generation != s_generation) {
    s_lookups.clear();
    s_generation = generation;
  }
  std::string key = type.FullName();
  auto it = s_lookups.find(key);
  // A class without Equals is stored too, as an empty method, so the failed search is not
  // repeated. Inserting into a std::map does not move its elements, so a returned reference holds
  // until the next clear.
  if (it == s_lookups.end()) it = s_lookups.emplace(key, type.FindMethod("Equals", 1)).first;
  return it->second;
}

}  // namespace

IEquatableAdapter::Adapter::Adapter(engine::script::ManagedObject instance, engine::script::ScriptType type)
    : instance(std::move(instance)), m_type(std::move(type)) {}

bool IEquatableAdapter::Adapter::operator==(const Adapter& other) const {
  // A null left side equals only another null. A null right side is instead passed to the script's
  // Equals, which decides.
  if (!instance) return !other.instance;
  const ScriptMethod& equals = mEquals_0(m_type);
  if (!equals) throw std::logic_error(m_type.FullName() + " has no Equals with one parameter");
  const Value args[] = {other.instance};
  CallResult result = equals.Invoke(instance, args);
  // This test must come before ValueOrThrow, which would turn an argument of the wrong class into
  // an exception instead of "not equal".
  if (!result && result.Error()->kind == ScriptError::Kind::BadArguments) return false;
  return std::get<bool>(ValueOrThrow(result));
}

size_t IEquatableAdapter::Adapter::Hash() const {
  if (!instance) return 0;
  ScriptMethod hash = m_type.FindMethod("GetHashCode", 0);
  // Going through uint32_t prevents sign extension where size_t has 64 bits: a hash of -1 becomes
  // 4294967295 and not the largest size_t.
  return static_cast<size_t>(static_cast<uint32_t>(std::get<int32_t>(ValueOrThrow(hash.Invoke(instance, {})))));
}

std::string IEquatableAdapter::Adapter::ToString() const { return ScriptObjectText(instance, m_type); }
