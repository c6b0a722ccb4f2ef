using System.Runtime.CompilerServices;
using Ondrel.Engine;
using Ondrel.Engine.UI;

// Scene references the script sets once its UI exists.
public static class GlobalObjs
{
    // The canvas the guide masks measure their targets in.
    public static Canvas s_canvas
    {
        get { int kind; return (Canvas)NativeObjects.Wrap(GetCanvas(out kind), kind); }
        set { SetCanvas(Object.IdOf(value)); }
    }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetCanvas(out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetCanvas(int canvasId);
}

// A dimming mask that shrinks a round hole onto its target and lets presses through to it.
public sealed class GuideMaskBhv : Component
{
    internal GuideMaskBhv(int id) : base(id) { }

    public static GuideMaskBhv Of(SceneObject obj) { int kind; return (GuideMaskBhv)NativeObjects.Wrap(OfNative(IdOf(obj), out kind), kind); }

    public SceneObject target { get { int kind; return (SceneObject)NativeObjects.Wrap(GetTarget(m_id, out kind), kind); } }
    // The radius the hole shrinks to, and its radius now, in canvas units.
    public float diameter { get { return GetRadius(m_id, 0); } }
    public float current { get { return GetRadius(m_id, 1); } }

    // Points the mask at newTarget, or at the stored target when null.
    public void DoGuide(SceneObject newTarget = null) { DoGuideNative(m_id, IdOf(newTarget)); }

    public static Vector2 WordToCanvasPos(Canvas canvas, Vector3 world) { Vector2 v; WorldToCanvas(IdOf(canvas), ref world, out v); return v; }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int OfNative(int sceneObjectId, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void DoGuideNative(int id, int targetId);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetTarget(int id, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetRadius(int id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void WorldToCanvas(int canvasId, ref Vector3 world, out Vector2 local);
}

// Hands the presses a guide mask catches on to its target when the target is under the pointer.
public sealed class EventPermeate : Component
{
    internal EventPermeate(int id) : base(id) { }

    public static EventPermeate Of(SceneObject obj) { int kind; return (EventPermeate)NativeObjects.Wrap(OfNative(IdOf(obj), out kind), kind); }

    public SceneObject target { get { int kind; return (SceneObject)NativeObjects.Wrap(GetTarget(m_id, out kind), kind); } }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int OfNative(int sceneObjectId, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetTarget(int id, out int kind);
}
