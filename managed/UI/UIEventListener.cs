using System;
using System.Runtime.CompilerServices;
using Ondrel.Engine;
using Ondrel.Engine.UI;

// Forwards its scene object's press, release, click and drag events to the callbacks set here;
// with none set the object still takes those events from the objects behind it.
public sealed class UIEventListener : Component
{
    const int BEGIN_DRAG = 0, DRAG = 1, END_DRAG = 2, POINTER_CLICK = 3, POINTER_DOWN = 4, POINTER_UP = 5;

    internal UIEventListener(int id) : base(id) { }

    // The listener of obj, added when it has none.
    public static UIEventListener Get(SceneObject obj)
    {
        int kind;
        return (UIEventListener)NativeObjects.Wrap(GetNative(IdOf(obj), out kind), kind);
    }

    public Action<PointerEventData> EBeginDrag { set { Set(BEGIN_DRAG, value); } }
    public Action<PointerEventData> EOnDrag { set { Set(DRAG, value); } }
    public Action<PointerEventData> EOnEndDrag { set { Set(END_DRAG, value); } }
    public Action<PointerEventData> EOnPointerClick { set { Set(POINTER_CLICK, value); } }
    public Action<PointerEventData> EOnPointerDown { set { Set(POINTER_DOWN, value); } }
    public Action<PointerEventData> EOnPointerUp { set { Set(POINTER_UP, value); } }

    // The event crosses as a parameterless call that reads the event being delivered.
    void Set(int slot, Action<PointerEventData> callback)
    {
        Action forward = null;
        if (callback != null) forward = () => callback(CurrentEvent());
        SetCallback(m_id, slot, forward);
    }

    // The event being delivered right now.
    static PointerEventData CurrentEvent()
    {
        PointerEventData e;
        CurrentEventNative(out e.pointerId, out e.position, out e.delta, out e.pressPosition);
        return e;
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void CurrentEventNative(out int pointerId, out Vector2 position, out Vector2 delta, out Vector2 pressPosition);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetNative(int sceneObjectId, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetCallback(int id, int slot, Action callback);
}
