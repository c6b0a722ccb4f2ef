/*
 * Lets script code read, set and drive the scrolling and paging views. A view arrives as an
 * integer id and is resolved by ScriptObjects::Get on each call, so no function here keeps a
 * pointer to it. Related fields share one getter and one setter, chosen by a number such as which
 * or axis; these numbers are a contract with the script and must change on both sides together.
 * Callbacks run the other way: a managed delegate is wrapped in a std::function, handed to the
 * view, and its failures are logged.
 */
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/script/internal_call.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "framework/core/game_logger.h"
#include "framework/scripthost/hot_fix_mgr.h"
#include "framework/scripthost/script_bindings.h"
#include "framework/scripthost/script_delegates.h"
#include "framework/scripthost/script_objects.h"
#include "framework/ui/paging/main_ui_scroll_rect_inside_ctrl.h"
#include "framework/ui/paging/page_view.h"
#include "framework/ui/paging/scroll_rect_base.h"
#include "framework/ui/paging/scroll_rect_ex.h"

using engine::script::RegisterInternalCall;
using engine::script::ScriptDelegate;
using engine::script::Value;
using engine::ui::ScrollRect;

namespace {

// A script callback as a native one. The view calls it from its own hooks, so a script
// failure is logged here, naming the callback, and the view goes on.
template <class... Args>
std::function<void(Args...)> FromScript(MonoObject* callback, const char* what) {
  ScriptDelegate script = AdaptScriptDelegate(callback);
  // An empty delegate gives an empty std::function, not a wrapper around nothing, so whoever holds
  // it can test whether a callback is set.
  if (!script) return {};
  // The delegate is captured by value and so lives as long as the returned function. The name is
  // captured only as a pointer, so pass a string literal or other text that outlives the callback.
  return [script, what](Args... args) {
    try {
      // Each argument becomes one script value: FromScript<int32_t> called with 3 passes a list
      // holding 3, and FromScript<> passes an empty list.
      CallOrThrow(script, {Value(args)...});
    } catch (const std::exception& e) {
      GameLogger::LogError(std::string(what) + " failed: " + e.what());
    }
  };
}

// Laid out as the script's Ondrel.Engine.UI.PointerEventData.
struct ScriptPointerEvent {
  // The order and types of these fields matter, because mono_value_box copies the raw bytes into
  // the managed value. A field added, moved or resized here needs the same change in the script's
  // struct, or the script reads wrong numbers.
  int32_t pointerId;
  engine::Vector2 position, delta, pressPosition;
};

// Needs a script host with a loaded domain. It is called inside the try block of the drag
// callback, so a missing PointerEventData class ends up in the log and is not thrown into the
// view.
Value BoxPointerEvent(const engine::ui::PointerEventData& event) {
  const engine::script::Domain& domain = *HotFixMgr::Instance()->appdomain;
  auto type = domain.FindType("Ondrel.Engine.UI.PointerEventData");
  if (!type) throw std::logic_error(type.Error());
  ScriptPointerEvent copy{event.pointerId, event.position, event.delta, event.pressPosition};
  // Boxing copies the struct into a managed object, so the local copy may go out of scope on
  // return.
  return engine::script::ManagedObject::Hold(mono_value_box(domain.Raw(), type->Raw(), &copy), domain.Life());
}

// Id 0 means "no object" and is never looked up. CtrlSetOuter and ExInit use this for a view that
// may be absent; the other functions call ScriptObjects::Get directly because they need an object.
template <class T>
T* ObjectOrNull(int32_t id) {
  return id == 0 ? nullptr : ScriptObjects::Get<T>(id);
}

// --- Ondrel.Engine.UI.ScrollRect

float ScrollGetNormalized(int32_t id, int32_t axis) {
  return GuardEngineCall([&] {
    auto* scroll = ScriptObjects::Get<ScrollRect>(id);
    // Axis 0 is horizontal and any other number is vertical; unlike the flag functions, this one
    // refuses no value. ScrollSetNormalized follows the same rule.
    return axis == 0 ? scroll->HorizontalNormalizedPosition() : scroll->VerticalNormalizedPosition();
  });
}

void ScrollSetNormalized(int32_t id, int32_t axis, float value) {
  GuardEngineCall([&] {
    auto* scroll = ScriptObjects::Get<ScrollRect>(id);
    axis == 0 ? scroll->SetHorizontalNormalizedPosition(value) : scroll->SetVerticalNormalizedPosition(value);
  });
}

void ScrollStopMovement(int32_t id) {
  GuardEngineCall([&] { ScriptObjects::Get<ScrollRect>(id)->StopMovement(); });
}

// --- ScrollRectBase

MonoBoolean BaseGetFlag(int32_t id, int32_t which) {
  // The stated return type converts each flag to Mono's byte-sized boolean. The numbers are shared
  // with BaseSetFlag, which has no case 0, so UsePage can be read but not set through these
  // bindings.
  return GuardEngineCall([&]() -> MonoBoolean {
    auto* view = ScriptObjects::Get<ScrollRectBase>(id);
    switch (which) {
      case 0: return view->UsePage;
      case 1: return view->UseDrag();
      case 2: return view->bDragging();
      case 3: return view->bSendFinish();
      default: throw std::invalid_argument("no ScrollRectBase flag " + std::to_string(which));
    }
  });
}

void BaseSetFlag(int32_t id, int32_t which, MonoBoolean value) {
  GuardEngineCall([&] {
    auto* view = ScriptObjects::Get<ScrollRectBase>(id);
    // The flags are changed through the view's setter methods and not by writing fields, so
    // whatever those setters do also happens for script calls. An unknown number, or 0, throws
    // before anything is changed.
    switch (which) {
      case 1: view->SetUseDrag(value); break;
      case 2: view->SetbDragging(value); break;
      case 3: view->SetbSendFinish(value); break;
      default: throw std::invalid_argument("no settable ScrollRectBase flag " + std::to_string(which));
    }
  });
}

// Returning a reference lets one switch serve both reading and writing, so the two cannot disagree
// about the numbering. It throws on an unknown number and therefore has to be called inside a
// guard, as both callers do.
float& BaseNumber(ScrollRectBase* view, int32_t which) {
  switch (which) {
    case 0: return view->SpeedCritical;
    case 1: return view->Page_PerOne;
    case 2: return view->AllWidth;
    case 3: return view->scrollendpos;
    default: throw std::invalid_argument("no ScrollRectBase number " + std::to_string(which));
  }
}

float BaseGetNumber(int32_t id, int32_t which) {
  // The lambda's deduced return type is a plain float, so the value is copied out and no reference
  // into the view escapes the guard.
  return GuardEngineCall([&] { return BaseNumber(ScriptObjects::Get<ScrollRectBase>(id), which); });
}

void BaseSetNumber(int32_t id, int32_t which, float value) {
  // The assignment goes straight into the view's field, with no range check or notification on the
  // way. For example, which 2 with value 1500 sets AllWidth to 1500.
  GuardEngineCall([&] { BaseNumber(ScriptObjects::Get<ScrollRectBase>(id), which) = value; });
}

int32_t BaseGetPage(int32_t id, int32_t which) {
  return GuardEngineCall([&] {
    auto* view = ScriptObjects::Get<ScrollRectBase>(id);
    // Which 0 gives the current page and any other number gives the page count, without an error
    // for unknown numbers.
    return which == 0 ? view->currentPage : view->Page_Count;
  });
}

void BaseSetPageGrid(int32_t id, int32_t gridId, int32_t count) {
  GuardEngineCall([&] {
    auto* view = ScriptObjects::Get<ScrollRectBase>(id);
    // The grid is required here, so its id is not passed through ObjectOrNull. Both ids are
    // resolved before SetPageGrid runs, so an id that fails to resolve leaves the view untouched.
    view->SetPageGrid(*ScriptObjects::Get<engine::ui::RectTransform>(gridId), count);
  });
}

void BaseSetPage(int32_t id, int32_t page, MonoBoolean animate, MonoObject* onFinish) {
  GuardEngineCall([&] {
    auto* view = ScriptObjects::Get<ScrollRectBase>(id);
    // The finish callback takes no arguments. Since FromScript catches its errors, a failing
    // script callback is logged under this name and does not interrupt the view's page change.
    view->SetPage(page, animate, FromScript<>(onFinish, "ScrollRectBase.SetPage finish callback"));
  });
}

void BaseSetPageEvent(int32_t id, int32_t which, MonoObject* callback) {
  GuardEngineCall([&] {
    auto* view = ScriptObjects::Get<ScrollRectBase>(id);
    // Which 0 sets the page-drag callback and any other number sets the end-of-drag one. Both
    // receive a single integer.
    if (which == 0) {
      view->SetDragPageEvent(FromScript<int32_t>(callback, "ScrollRectBase.DragPage"));
    } else {
      view->SetEndDragItem(FromScript<int32_t>(callback, "ScrollRectBase.EndDragItem"));
    }
  });
}

// Repeats the pattern of FromScript by hand, because a native PointerEventData has to be boxed by
// BoxPointerEvent before the script can receive it. An empty delegate removes the handler by
// setting an empty function.
void BaseSetDragEvent(int32_t id, MonoObject* callback) {
  GuardEngineCall([&] {
    auto* view = ScriptObjects::Get<ScrollRectBase>(id);
    ScriptDelegate script = AdaptScriptDelegate(callback);
    if (!script) return view->SetDragEvent({});
    view->SetDragEvent([script](engine::ui::PointerEventData& event) {
      try {
        // Boxing happens inside the try block, so its errors are logged like those of the callback
        // itself. The script works on a copy, so changes it makes to the event do not reach the
        // native one.
        CallOrThrow(script, {BoxPointerEvent(event)});
      } catch (const std::exception& e) {
        GameLogger::LogError(std::string("ScrollRectBase.Drag failed: ") + e.what());
      }
    });
  });
}

void BaseUpdateScrollEndPos(int32_t id) {
  GuardEngineCall([&] { ScriptObjects::Get<ScrollRectBase>(id)->UpdateScrollEndPos(); });
}

// --- MainUIScrollRectInsideCtrl

int32_t CtrlGetView(int32_t id, MonoBoolean outer, int32_t* kind) {
  return GuardEngineCall([&] {
    auto* router = ScriptObjects::Get<MainUIScrollRectInsideCtrl>(id);
    // A nonzero outer selects anotherScrollRect and 0 selects thisScrollRect. ExGetView uses the
    // same convention for ScrollRectEx.
    return HandToScript((outer ? router->anotherScrollRect : router->thisScrollRect).Get(), kind);
  });
}

// An outer id of 0 clears the link to the outer view.
void CtrlSetOuter(int32_t id, int32_t outerId) {
  GuardEngineCall([&] { ScriptObjects::Get<MainUIScrollRectInsideCtrl>(id)->anotherScrollRect = ObjectOrNull<ScrollRectBase>(outerId); });
}

MonoBoolean CtrlGetUpAndDown(int32_t id) {
  return GuardEngineCall([&]() -> MonoBoolean { return ScriptObjects::Get<MainUIScrollRectInsideCtrl>(id)->thisIsUpAndDown; });
}

void CtrlSetUpAndDown(int32_t id, MonoBoolean value) {
  GuardEngineCall([&] { ScriptObjects::Get<MainUIScrollRectInsideCtrl>(id)->thisIsUpAndDown = value; });
}

// Assigning replaces the callback set before, so only the latest one is called. An empty delegate
// leaves Event_OnClick empty.
void CtrlSetOnClick(int32_t id, MonoObject* callback) {
  GuardEngineCall([&] {
    ScriptObjects::Get<MainUIScrollRectInsideCtrl>(id)->Event_OnClick =
        FromScript<>(callback, "MainUIScrollRectInsideCtrl.Event_OnClick");
  });
}

// --- ScrollRectEx

int32_t ExGetView(int32_t id, MonoBoolean outer, int32_t* kind) {
  return GuardEngineCall([&] {
    auto* router = ScriptObjects::Get<ScrollRectEx>(id);
    return HandToScript((outer ? router->anotherScrollRect : router->thisScrollRect).Get(), kind);
  });
}

// The outer view is looked up as a plain ScrollRect here, whereas CtrlSetOuter asks for a
// ScrollRectBase. Id 0 calls Init with a null pointer, so the call is still made.
void ExInit(int32_t id, int32_t outerId) {
  GuardEngineCall([&] { ScriptObjects::Get<ScrollRectEx>(id)->Init(ObjectOrNull<ScrollRect>(outerId)); });
}

MonoBoolean ExGetHorizontal(int32_t id) {
  return GuardEngineCall([&]() -> MonoBoolean { return ScriptObjects::Get<ScrollRectEx>(id)->isHorizontal; });
}

void ExSetHorizontal(int32_t id, MonoBoolean value) {
  GuardEngineCall([&] { ScriptObjects::Get<ScrollRectEx>(id)->isHorizontal = value; });
}

// --- PageView

void PageViewPageTo(int32_t id, int32_t index) {
  // The index is passed on as given, here and in PageViewSetPageIndex; nothing in these bindings
  // checks it against the page count.
  GuardEngineCall([&] { ScriptObjects::Get<PageView>(id)->pageTo(index); });
}

void PageViewSetPageIndex(int32_t id, int32_t index) {
  GuardEngineCall([&] { ScriptObjects::Get<PageView>(id)->SetPageIndex(index); });
}

int32_t PageViewGetPage(int32_t id) {
  return GuardEngineCall([&] { return ScriptObjects::Get<PageView>(id)->currentPageIndex; });
}

int32_t PageViewGetPageCount(int32_t id) {
  // The page count is the number of entries in posList, so it is 0 while that list is empty. The
  // cast narrows size_t to the 32-bit integer the script expects.
  return GuardEngineCall([&] { return static_cast<int32_t>(ScriptObjects::Get<PageView>(id)->posList.size()); });
}

// Works like BaseNumber: one switch yields a reference for both the getter and the setter, and an
// unknown number throws inside the caller's guard.
float& PageViewNumber(PageView* view, int32_t which) {
  switch (which) {
    case 0: return view->smooting;
    case 1: return view->sensitivity;
    default: throw std::invalid_argument("no PageView number " + std::to_string(which));
  }
}

float PageViewGetNumber(int32_t id, int32_t which) {
  return GuardEngineCall([&] { return PageViewNumber(ScriptObjects::Get<PageView>(id), which); });
}

void PageViewSetNumber(int32_t id, int32_t which, float value) {
  // Writes directly into the field, so the new value applies from the view's next read of it.
  GuardEngineCall([&] { PageViewNumber(ScriptObjects::Get<PageView>(id), which) = value; });
}

void PageViewSetOnPageChanged(int32_t id, MonoObject* callback) {
  // The callback receives one integer and replaces any earlier one. Its errors are logged under
  // this name, so a failing script handler does not stop the view.
  GuardEngineCall([&] { ScriptObjects::Get<PageView>(id)->OnPageChanged = FromScript<int32_t>(callback, "PageView.OnPageChanged"); });
}

void Register(const char* name, const void* function) { RegisterInternalCall(name, function); }

}  // namespace

// Each name must equal the managed class and method exactly. ScrollRect carries the
// Ondrel.Engine.UI namespace, while ScrollRectBase, ScrollRectEx, MainUIScrollRectInsideCtrl and
// PageView are named without one. The cast pointers carry no signature, so a changed parameter
// list here must be matched in the script's declaration by hand. A new binding needs both its
// function above and a line in this list.
void RegisterPagingBindings() {
  Register("Ondrel.Engine.UI.ScrollRect::GetNormalized", reinterpret_cast<const void*>(&ScrollGetNormalized));
  Register("Ondrel.Engine.UI.ScrollRect::SetNormalized", reinterpret_cast<const void*>(&ScrollSetNormalized));
  Register("Ondrel.Engine.UI.ScrollRect::StopMovementNative", reinterpret_cast<const void*>(&ScrollStopMovement));
  Register("ScrollRectBase::GetFlag", reinterpret_cast<const void*>(&BaseGetFlag));
  Register("ScrollRectBase::SetFlag", reinterpret_cast<const void*>(&BaseSetFlag));
  Register("ScrollRectBase::GetNumber", reinterpret_cast<const void*>(&BaseGetNumber));
  Register("ScrollRectBase::SetNumber", reinterpret_cast<const void*>(&BaseSetNumber));
  Register("ScrollRectBase::GetPage", reinterpret_cast<const void*>(&BaseGetPage));
  Register("ScrollRectBase::SetPageGridNative", reinterpret_cast<const void*>(&BaseSetPageGrid));
  Register("ScrollRectBase::SetPageNative", reinterpret_cast<const void*>(&BaseSetPage));
  Register("ScrollRectBase::SetPageEvent", reinterpret_cast<const void*>(&BaseSetPageEvent));
  Register("ScrollRectBase::SetDragEventNative", reinterpret_cast<const void*>(&BaseSetDragEvent));
  Register("ScrollRectBase::UpdateScrollEndPosNative", reinterpret_cast<const void*>(&BaseUpdateScrollEndPos));
  Register("MainUIScrollRectInsideCtrl::GetView", reinterpret_cast<const void*>(&CtrlGetView));
  Register("MainUIScrollRectInsideCtrl::SetOuter", reinterpret_cast<const void*>(&CtrlSetOuter));
  Register("MainUIScrollRectInsideCtrl::GetUpAndDown", reinterpret_cast<const void*>(&CtrlGetUpAndDown));
  Register("MainUIScrollRectInsideCtrl::SetUpAndDown", reinterpret_cast<const void*>(&CtrlSetUpAndDown));
  Register("MainUIScrollRectInsideCtrl::SetOnClick", reinterpret_cast<const void*>(&CtrlSetOnClick));
  Register("ScrollRectEx::GetView", reinterpret_cast<const void*>(&ExGetView));
  Register("ScrollRectEx::InitNative", reinterpret_cast<const void*>(&ExInit));
  Register("ScrollRectEx::GetHorizontal", reinterpret_cast<const void*>(&ExGetHorizontal));
  Register("ScrollRectEx::SetHorizontal", reinterpret_cast<const void*>(&ExSetHorizontal));
  Register("PageView::pageToNative", reinterpret_cast<const void*>(&PageViewPageTo));
  Register("PageView::SetPageIndexNative", reinterpret_cast<const void*>(&PageViewSetPageIndex));
  Register("PageView::GetPage", reinterpret_cast<const void*>(&PageViewGetPage));
  Register("PageView::GetPageCount", reinterpret_cast<const void*>(&PageViewGetPageCount));
  Register("PageView::GetNumber", reinterpret_cast<const void*>(&PageViewGetNumber));
  Register("PageView::SetNumber", reinterpret_cast<const void*>(&PageViewSetNumber));
  Register("PageView::SetOnPageChanged", reinterpret_cast<const void*>(&PageViewSetOnPageChanged));
}
