using System.Runtime.CompilerServices;

namespace Ondrel.Engine.UI
{
    // The engine's scroll rect: a content moved inside a viewport by drags, with its scroll
    // position normalised per axis (0 at the left or bottom, 1 at the right or top).
    public class ScrollRect : Component
    {
        internal ScrollRect(int id) : base(id) { }

        public float horizontalNormalizedPosition { get { return GetNormalized(m_id, 0); } set { SetNormalized(m_id, 0, value); } }
        public float verticalNormalizedPosition { get { return GetNormalized(m_id, 1); } set { SetNormalized(m_id, 1, value); } }
        public void StopMovement() { StopMovementNative(m_id); }
        // Hears the normalised position whenever the content moves.
        public UIEvent<Vector2> onValueChanged { get { return new UIEvent<Vector2>(m_id, ControlEvents.SCROLL_RECT); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetNormalized(int id, int axis);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetNormalized(int id, int axis, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void StopMovementNative(int id);
    }
}
