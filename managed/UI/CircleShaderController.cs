using System.Runtime.CompilerServices;
using Ondrel.Engine;
using Ondrel.Engine.UI;

// A guide mask that walks through a list of image targets, letting the pointer through inside
// the current one.
public sealed class CircleShaderController : Component
{
    internal CircleShaderController(int id) : base(id) { }

    public static CircleShaderController Of(SceneObject obj)
    {
        int kind;
        return (CircleShaderController)NativeObjects.Wrap(OfNative(IdOf(obj), out kind), kind);
    }

    public Image Target { get { int kind; return (Image)NativeObjects.Wrap(GetTarget(m_id, out kind), kind); } }
    // The next target's index.
    public int currentIndex { get { return GetCurrentIndex(m_id); } }
    public Image[] Targets
    {
        set
        {
            int[] ids = new int[value == null ? 0 : value.Length];
            for (int i = 0; i < ids.Length; ++i) ids[i] = IdOf(value[i]);
            SetTargets(m_id, ids);
        }
    }

    // Moves the mask to the next image of Targets, wrapping after the last.
    public void ChangeTarget() { ChangeTargetNative(m_id); }

    public static Vector2 WorldToCanvasPos(Canvas canvas, Vector3 world) { Vector2 v; WorldToCanvas(IdOf(canvas), ref world, out v); return v; }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int OfNative(int sceneObjectId, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void ChangeTargetNative(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetCurrentIndex(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetTarget(int id, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetTargets(int id, int[] imageIds);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void WorldToCanvas(int canvasId, ref Vector3 world, out Vector2 local);
}

// The raycast filter of a guide mask: where the mask catches the pointer.
public sealed class EventPenetrate : Component
{
    // A filter the native side runs: it catches everywhere except inside its image.
    public sealed class Filter
    {
        internal readonly Image image;
        internal Filter(Image image) { this.image = image; }
    }

    internal EventPenetrate(int id) : base(id) { }

    public static EventPenetrate Of(SceneObject obj) { int kind; return (EventPenetrate)NativeObjects.Wrap(OfNative(IdOf(obj), out kind), kind); }

    // Null unsets the filter: the mask then catches everywhere.
    public void SetTargetFilter(Filter filter) { SetImageFilter(m_id, filter != null, filter == null ? 0 : IdOf(filter.image)); }
    public static Filter ImageFilter(Image image) { return new Filter(image); }
    // Whether the mask catches the pointer at a UI screen point.
    public bool IsRaycastLocationValid(Vector2 screenPoint) { return IsValidNative(m_id, ref screenPoint); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int OfNative(int sceneObjectId, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetImageFilter(int id, bool hasFilter, int imageId);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool IsValidNative(int id, ref Vector2 screenPoint);
}
