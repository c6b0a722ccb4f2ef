/*
 * Fills the DelegateRegistry with the callback shapes the script may hand to native code. Adaptors
 * list bare signatures, with a result type for functions and none for methods, and convertors tie
 * a named delegate type to one of those signatures. Lookup compares whole strings, so the spacing
 * and type spelling used here are significant.
 */
#include "framework/scripthost/delegate_registry.h"
#include "framework/scripthost/script_bindings.h"

// The script contract's callback signatures. "()" needs no adaptor; the JSON mapper needs no
// redirections on a CLR (the script maps its own classes through reflection), so nothing
// stands between convertor 3 and adaptor 6.
void RegisterScriptDelegates() {
  DelegateRegistry& r = DelegateRegistry::instance();
  r.RegisterMethodDelegate("(SceneObject)");
  r.RegisterFunctionDelegate("(FoodItem) -> bool");
  // The second argument repeats the adaptor text just above. Each convertor in this table names
  // either a signature already registered or "()".
  r.RegisterDelegateConvertor("Predicate<FoodItem>", "(FoodItem) -> bool");
  r.RegisterFunctionDelegate("(int) -> bool");
  r.RegisterMethodDelegate("(float)");
  r.RegisterDelegateConvertor("TweenSetter<float>", "(float)");
  r.RegisterFunctionDelegate("() -> float");
  r.RegisterDelegateConvertor("TweenGetter<float>", "() -> float");
  // Generic arguments are part of the key, so this signature and the KeyValuePair<int, int> one
  // further down are separate entries.
  r.RegisterFunctionDelegate("(KeyValuePair<int, script object>) -> int");
  r.RegisterFunctionDelegate("(KeyValuePair<int, script object>) -> script object");
  r.RegisterFunctionDelegate("(script object) -> bool");
  r.RegisterDelegateConvertor("Predicate<script object>", "(script object) -> bool");
  r.RegisterFunctionDelegate("(script object) -> int");
  r.RegisterFunctionDelegate("(SceneObject) -> bool");
  r.RegisterDelegateConvertor("Predicate<SceneObject>", "(SceneObject) -> bool");
  // The source is "()", which Covers accepts before any lookup, so no adaptor line goes with it.
  r.RegisterDelegateConvertor("UIAction", "()");
  r.RegisterMethodDelegate("(SceneObject, int)");
  r.RegisterMethodDelegate("(int)");
  r.RegisterMethodDelegate("(bool)");
  r.RegisterDelegateConvertor("UIAction<bool>", "(bool)");
  r.RegisterDelegateConvertor("TweenCallback", "()");
  r.RegisterDelegateConvertor("UIAction<int>", "(int)");
  r.RegisterMethodDelegate("(Vector2)");
  r.RegisterDelegateConvertor("UIAction<Vector2>", "(Vector2)");
  r.RegisterFunctionDelegate("() -> bool");
  r.RegisterMethodDelegate("(Transform)");
  r.RegisterDelegateConvertor("TransformCallback", "(Transform)");
  // No convertor follows, so this signature is accepted through the adaptor set under any delegate
  // type name.
  r.RegisterFunctionDelegate("(Vector2, Camera) -> bool");
  r.RegisterMethodDelegate("(object)");
  r.RegisterMethodDelegate("(PointerEventData)");
  r.RegisterFunctionDelegate("() -> Vector3");
  r.RegisterDelegateConvertor("TweenGetter<Vector3>", "() -> Vector3");
  r.RegisterMethodDelegate("(Vector3)");
  r.RegisterDelegateConvertor("TweenSetter<Vector3>", "(Vector3)");
  r.RegisterFunctionDelegate("(KeyValuePair<int, int>, KeyValuePair<int, int>) -> int");
  r.RegisterDelegateConvertor("Comparison<KeyValuePair<int, int>>",
                              "(KeyValuePair<int, int>, KeyValuePair<int, int>) -> int");
  r.RegisterFunctionDelegate("(KeyValuePair<int, int>) -> int");
  // Reuses the "(int) -> bool" adaptor registered near the top, so no second adaptor line is
  // needed.
  r.RegisterDelegateConvertor("Predicate<int>", "(int) -> bool");
  // The script's own curve in property bridges.
  r.RegisterFunctionDelegate("(float) -> float");
}
