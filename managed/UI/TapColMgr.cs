using System.Runtime.CompilerServices;
using Ondrel.Engine;

// The world touch router: taps on 2D colliders reach EventHandler.CallClickEvent, drags that
// begin off the UI reach EventHandler.CallSetCameraEvent.
public sealed class TapColMgr : Component
{
    internal TapColMgr(int id) : base(id) { }

    public static TapColMgr Instance { get { int kind; return (TapColMgr)NativeObjects.Wrap(InstanceNative(out kind), kind); } }

    // 0 none, 1 horizontal, 2 vertical.
    public int moveLock { get { return GetMoveLock(m_id); } }
    // Screen pixels, origin bottom-left.
    public Vector2 startPos { get { Vector2 v; GetVector(m_id, 0, out v); return v; } }
    public Vector2 endPos { get { Vector2 v; GetVector(m_id, 1, out v); return v; } }
    public Vector2 diff { get { Vector2 v; GetVector(m_id, 2, out v); return v; } }

    // Whether the pointer is over the main or the dialogue canvas's UI.
    public bool IsClickUI() { return IsClickUINative(m_id); }
    // The object's click component, if it has one, sends its click to the script.
    public void ClickAction(SceneObject obj) { ClickActionNative(m_id, IdOf(obj)); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int InstanceNative(out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool IsClickUINative(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void ClickActionNative(int id, int objectId);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetMoveLock(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetVector(int id, int which, out Vector2 value);
}
