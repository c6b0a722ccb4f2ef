using System;
using System.Runtime.CompilerServices;
using Ondrel.Engine;
using Ondrel.Engine.UI;

// A scroll rect with an optional page mode: SetPageGrid lays its pages side by side, a drag
// ends on the previous, the same or the next page, and the content glides there.
public sealed class ScrollRectBase : ScrollRect
{
    internal ScrollRectBase(int id) : base(id) { }

    public bool UsePage { get { return GetFlag(m_id, 0); } }
    public bool UseDrag { get { return GetFlag(m_id, 1); } set { SetFlag(m_id, 1, value); } }
    public bool bDragging { get { return GetFlag(m_id, 2); } set { SetFlag(m_id, 2, value); } }
    public bool bSendFinish { get { return GetFlag(m_id, 3); } set { SetFlag(m_id, 3, value); } }
    public float SpeedCritical { get { return GetNumber(m_id, 0); } set { SetNumber(m_id, 0, value); } }
    public float Page_PerOne { get { return GetNumber(m_id, 1); } set { SetNumber(m_id, 1, value); } }
    public float AllWidth { get { return GetNumber(m_id, 2); } }
    public float scrollendpos { get { return GetNumber(m_id, 3); } }
    public int currentPage { get { return GetPage(m_id, 0); } }
    public int Page_Count { get { return GetPage(m_id, 1); } }

    // Page mode over grid's children.
    public void SetPageGrid(Transform grid, int count) { SetPageGridNative(m_id, IdOf(grid), count); }
    // Goes to page (clamped); nothing when it is already the current page.
    public void SetPage(int page, bool animate, Action onFinish) { SetPageNative(m_id, page, animate, onFinish); }
    public void SetPage(int page, bool animate) { SetPageNative(m_id, page, animate, null); }
    public static int GetNextPage(int currentindex, bool left) { return left ? currentindex - 1 : currentindex + 1; }
    public void SetDragPageEvent(Action<int> callback) { SetPageEvent(m_id, 0, callback); }
    public void SetEndDragItem(Action<int> callback) { SetPageEvent(m_id, 1, callback); }
    public void SetDragEvent(Action<PointerEventData> callback) { SetDragEventNative(m_id, callback); }
    public void UpdateScrollEndPos() { UpdateScrollEndPosNative(m_id); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetFlag(int id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetFlag(int id, int which, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetNumber(int id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetNumber(int id, int which, float value);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetPage(int id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetPageGridNative(int id, int gridId, int count);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetPageNative(int id, int page, bool animate, Delegate onFinish);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetPageEvent(int id, int which, Delegate callback);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetDragEventNative(int id, Delegate callback);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void UpdateScrollEndPosNative(int id);
}

// Shares one drag between a ScrollRectBase and the one it is nested in: the first movement of
// each drag decides which of the two takes it.
public sealed class MainUIScrollRectInsideCtrl : Component
{
    internal MainUIScrollRectInsideCtrl(int id) : base(id) { }

    public ScrollRectBase anotherScrollRect
    {
        get { int kind; int id = GetView(m_id, true, out kind); return (ScrollRectBase)NativeObjects.Wrap(id, kind); }
        set { SetOuter(m_id, IdOf(value)); }
    }
    public ScrollRectBase thisScrollRect
    {
        get { int kind; int id = GetView(m_id, false, out kind); return (ScrollRectBase)NativeObjects.Wrap(id, kind); }
    }
    public bool thisIsUpAndDown { get { return GetUpAndDown(m_id); } set { SetUpAndDown(m_id, value); } }
    public Action Event_OnClick { set { SetOnClick(m_id, value); } }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetView(int id, bool outer, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetOuter(int id, int outerId);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetUpAndDown(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetUpAndDown(int id, bool value);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetOnClick(int id, Delegate callback);
}

// The same for plain scroll rects; each drag step goes to the scroll rect of its direction.
public sealed class ScrollRectEx : Component
{
    internal ScrollRectEx(int id) : base(id) { }

    public ScrollRect anotherScrollRect
    {
        get { int kind; int id = GetView(m_id, true, out kind); return (ScrollRect)NativeObjects.Wrap(id, kind); }
        set { InitNative(m_id, IdOf(value)); }
    }
    public ScrollRect thisScrollRect
    {
        get { int kind; int id = GetView(m_id, false, out kind); return (ScrollRect)NativeObjects.Wrap(id, kind); }
    }
    // True when the outer scroll rect is the sideways one.
    public bool isHorizontal { get { return GetHorizontal(m_id); } set { SetHorizontal(m_id, value); } }
    public void Init(ScrollRect parentScroll) { InitNative(m_id, IdOf(parentScroll)); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetView(int id, bool outer, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void InitNative(int id, int outerId);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetHorizontal(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetHorizontal(int id, bool value);
}

// A horizontal pager over a plain scroll rect: snaps to the nearest page after a drag.
public sealed class PageView : Component
{
    internal PageView(int id) : base(id) { }

    public int currentPageIndex { get { return GetPage(m_id); } }
    public int pageCount { get { return GetPageCount(m_id); } }
    public float smooting { get { return GetNumber(m_id, 0); } set { SetNumber(m_id, 0, value); } }
    public float sensitivity { get { return GetNumber(m_id, 1); } set { SetNumber(m_id, 1, value); } }
    public Action<int> OnPageChanged { set { SetOnPageChanged(m_id, value); } }

    // Jumps to page index; outside the pages it only logs a warning.
    public void pageTo(int index) { pageToNative(m_id, index); }
    public void SetPageIndex(int index) { SetPageIndexNative(m_id, index); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void pageToNative(int id, int index);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetPageIndexNative(int id, int index);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetPage(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetPageCount(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetNumber(int id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetNumber(int id, int which, float value);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetOnPageChanged(int id, Delegate callback);
}
