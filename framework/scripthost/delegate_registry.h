#pragma once
// The delegate signatures that may cross from the script into native code, keyed by the
// signature text of the binding assembly ("(float) -> float", "(SceneObject, int)"; the
// script's own classes read "script object"), and the delegate convertors, keyed by their
// target type ("TweenSetter<float>"). On a full CLR the compiler makes the script's lambdas of
// the right delegate type, so a convertor's target type is simply accepted as well.
// HotFixMgr::InitializeScriptRuntime fills it once per process. Main thread only.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class DelegateRegistry {
 public:
  enum class Kind { MethodAdaptor, FunctionAdaptor, Convertor };
  struct Entry {
    Kind kind;
    std::string signature;
    // Convertors: the target callback type.
    std::string target;
  };

  static DelegateRegistry& instance();

  // A second registration of the same key is ignored.
  void RegisterMethodDelegate(std::string signature);
  void RegisterFunctionDelegate(std::string signature);
  void RegisterDelegateConvertor(std::string target, std::string from);

  // Whether a delegate of typeName with signature may cross: a registered adaptor signature,
  // a registered convertor target of that signature, or the parameterless "()", which needs
  // no adaptor.
  bool Covers(std::string_view typeName, std::string_view signature) const;
  // The generic signature the convertor to target is made from; null when none is registered.
  const std::string* ConvertorFrom(std::string_view target) const;
  // Registrations in the order they were made.
  const std::vector<Entry>& Entries() const { return m_entries; }

 private:
  std::vector<Entry> m_entries;
  std::unordered_set<std::string> m_adaptors;
  std::unordered_map<std::string, std::string> m_convertors;
};
