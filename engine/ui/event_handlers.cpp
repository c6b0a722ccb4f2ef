/*
 * Routes pointer events to components by asking, through dynamic_cast, which handler interfaces
 * each one implements. CanHandle tests one object, GetEventHandler climbs the parents with that
 * test, and Execute delivers to the matching components of a single object. ExecuteHierarchy joins
 * the last two, so an event goes to the nearest object able to take it and no further. No state is
 * kept between calls, and handlers may change the object while they run.
 */
#include "engine/ui/event_handlers.h"

#include <charconv>
#include <exception>
#include <vector>

#include "engine/log/log.h"

namespace engine::ui {

namespace {

// Calls the handler of `kind` if `component` has one; false when it has none.
bool Deliver(Component& component, PointerEventData& data, PointerEventKind kind) {
  // Each handler returns void, so the comma expression makes the call first and then yields true.
  switch (kind) {
    case PointerEventKind::PointerDown:
      if (auto* h = dynamic_cast<IPointerDownHandler*>(&component)) return h->OnPointerDown(data), true;
      return false;
    case PointerEventKind::PointerUp:
      if (auto* h = dynamic_cast<IPointerUpHandler*>(&component)) return h->OnPointerUp(data), true;
      return false;
    case PointerEventKind::PointerClick:
      if (auto* h = dynamic_cast<IPointerClickHandler*>(&component)) return h->OnPointerClick(data), true;
      return false;
    case PointerEventKind::InitializePotentialDrag:
      if (auto* h = dynamic_cast<IInitializePotentialDragHandler*>(&component)) return h->OnInitializePotentialDrag(data), true;
      return false;
    case PointerEventKind::BeginDrag:
      if (auto* h = dynamic_cast<IBeginDragHandler*>(&component)) return h->OnBeginDrag(data), true;
      return false;
    case PointerEventKind::Drag:
      if (auto* h = dynamic_cast<IDragHandler*>(&component)) return h->OnDrag(data), true;
      return false;
    case PointerEventKind::EndDrag:
      if (auto* h = dynamic_cast<IEndDragHandler*>(&component)) return h->OnEndDrag(data), true;
      return false;
    case PointerEventKind::Drop:
      if (auto* h = dynamic_cast<IDropHandler*>(&component)) return h->OnDrop(data), true;
      return false;
    case PointerEventKind::Scroll:
      if (auto* h = dynamic_cast<IScrollHandler*>(&component)) return h->OnScroll(data), true;
      return false;
  }
  // Reached only for a value outside the enum.
  return false;
}

// Answers without calling anything. Its pairs of kind and interface must match those in Deliver: a
// kind known only here would be reported as handled and then reach nobody.
bool Handles(const Component& component, PointerEventKind kind) {
  switch (kind) {
    case PointerEventKind::PointerDown: return dynamic_cast<const IPointerDownHandler*>(&component) != nullptr;
    case PointerEventKind::PointerUp: return dynamic_cast<const IPointerUpHandler*>(&component) != nullptr;
    case PointerEventKind::PointerClick: return dynamic_cast<const IPointerClickHandler*>(&component) != nullptr;
    case PointerEventKind::InitializePotentialDrag:
      return dynamic_cast<const IInitializePotentialDragHandler*>(&component) != nullptr;
    case PointerEventKind::BeginDrag: return dynamic_cast<const IBeginDragHandler*>(&component) != nullptr;
    case PointerEventKind::Drag: return dynamic_cast<const IDragHandler*>(&component) != nullptr;
    case PointerEventKind::EndDrag: return dynamic_cast<const IEndDragHandler*>(&component) != nullptr;
    case PointerEventKind::Drop: return dynamic_cast<const IDropHandler*>(&component) != nullptr;
    case PointerEventKind::Scroll: return dynamic_cast<const IScrollHandler*>(&component) != nullptr;
  }
  return false;
}

bool Receives(const Component& component) {
  // A component waiting to be destroyed is already treated as gone.
  if (!component.IsAlive() || component.IsDestroyPending()) return false;
  const auto* behaviour = dynamic_cast<const Behaviour*>(&component);
  // Components that are not behaviours have no enabled state to check, so being alive is enough
  // for them.
  return behaviour == nullptr || behaviour->IsActiveAndEnabled();
}

}  // namespace

// Short names for the log messages in Execute; an unknown value gives "?" rather than null, so the
// text can still be joined.
const char* PointerEventKindName(PointerEventKind kind) {
  switch (kind) {
    case PointerEventKind::PointerDown: return "down";
    case PointerEventKind::PointerUp: return "up";
    case PointerEventKind::PointerClick: return "click";
    case PointerEventKind::InitializePotentialDrag: return "potential-drag";
    case PointerEventKind::BeginDrag: return "begin-drag";
    case PointerEventKind::Drag: return "drag";
    case PointerEventKind::EndDrag: return "end-drag";
    case PointerEventKind::Drop: return "drop";
    case PointerEventKind::Scroll: return "scroll";
  }
  return "?";
}

bool ExecuteEvents::CanHandle(const SceneObject* object, PointerEventKind kind) {
  // The active check covers the parents too, so an object under an inactive parent handles
  // nothing.
  if (object == nullptr || !object->IsAlive() || !object->ActiveInHierarchy()) return false;
  for (int i = 0, n = object->ComponentCount(); i < n; ++i) {
    const Component* c = object->ComponentAt(i);
    if (Receives(*c) && Handles(*c, kind)) return true;
  }
  return false;
}

bool ExecuteEvents::Execute(SceneObject* target, PointerEventData& eventData, PointerEventKind kind) {
  if (!CanHandle(target, kind)) return false;
  // Handlers may add or destroy components: deliver to the ones present now, while alive.
  std::vector<Ref<Component>> handlers;
  // Collected in component order as Refs, which read as null once a component has been destroyed.
  // A component added by a handler is not in this list and waits for the next event.
  for (int i = 0, n = target->ComponentCount(); i < n; ++i)
    if (Component* c = target->ComponentAt(i); Receives(*c) && Handles(*c, kind)) handlers.emplace_back(c);
  for (const Ref<Component>& ref : handlers) {
    Component* c = ref.Get();
    // Checked again because an earlier handler in this same loop may have disabled or destroyed
    // this one.
    if (c == nullptr || !Receives(*c)) continue;
    // The try is inside the loop, so one throwing handler does not keep the event from the rest.
    try {
      // The result can be ignored, since only components that passed Handles for this kind were
      // collected.
      Deliver(*c, eventData, kind);
    } catch (const std::exception& e) {
      Log::Exception(std::string("pointer ") + PointerEventKindName(kind) + " handler threw: " + e.what(),
                     target->Path() + " (" + c->TypeName() + ")");
    } catch (...) {
      Log::Exception(std::string("pointer ") + PointerEventKindName(kind) + " handler threw",
                     target->Path() + " (" + c->TypeName() + ")");
    }
  }
  // True means that the target had a handler when the call began, even if that handler threw or
  // was skipped.
  return true;
}

SceneObject* ExecuteEvents::GetEventHandler(SceneObject* start, PointerEventKind kind) {
  // The search begins at the start object itself. A child without a handler, such as a label
  // inside a button, therefore passes the click up to the button.
  for (Transform* t = start ? start->GetTransform() : nullptr; t; t = t->Parent())
    if (CanHandle(t->GetSceneObject(), kind)) return t->GetSceneObject();
  return nullptr;
}

SceneObject* ExecuteEvents::ExecuteHierarchy(SceneObject* start, PointerEventData& eventData, PointerEventKind kind) {
  SceneObject* handler = GetEventHandler(start, kind);
  if (handler) Execute(handler, eventData, kind);
  // The object was chosen before delivery, so it is returned whatever its handlers did.
  return handler;
}

namespace {
// to_chars writes the shortest text that reads back as the same float, whatever the locale, so
// 0.1f gives "0.1". It adds no terminator, hence the string is built from the returned end
// pointer.
std::string Number(float value) {
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}
std::string Point(Vector2 p) { return "(" + Number(p.x) + ", " + Number(p.y) + ")"; }
}  // namespace

// Gives text such as "pointer 0 at (10, 20) press (10, 20)". The object paths follow only for Refs
// that still resolve, so a destroyed target is left out.
std::string PointerEventData::ToString() const {
  std::string text = "pointer " + std::to_string(pointerId) + " at " + Point(position) + " press " + Point(pressPosition);
  if (SceneObject* o = pointerPress.Get()) text += " press " + o->Path();
  if (SceneObject* o = pointerDrag.Get()) text += " drag " + o->Path();
  if (SceneObject* o = pointerCurrentRaycast.sceneObject.Get()) text += " over " + o->Path();
  return text;
}

}  // namespace engine::ui
