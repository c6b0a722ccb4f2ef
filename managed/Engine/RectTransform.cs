using System;
using System.Runtime.CompilerServices;

namespace Ondrel.Engine
{
    // A transform laid out as a rectangle inside its parent's: anchors are fractions of the
    // parent rect, the size delta is added to the anchored span, and the anchored position is
    // the pivot's offset from the anchors. Every change re-places this rect and those below it
    // at once. Vectors must be finite (ArgumentException otherwise).
    public sealed class RectTransform : Transform
    {
        public enum Axis { Horizontal = 0, Vertical = 1 }
        public enum Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 }

        const int ANCHORED_POSITION = 0, SIZE_DELTA = 1, ANCHOR_MIN = 2, ANCHOR_MAX = 3, PIVOT = 4, OFFSET_MIN = 5, OFFSET_MAX = 6;

        internal RectTransform(int id) : base(id) { }

        public Vector2 anchoredPosition { get { return Get(ANCHORED_POSITION); } set { Set(ANCHORED_POSITION, value, "anchoredPosition"); } }
        public Vector2 sizeDelta { get { return Get(SIZE_DELTA); } set { Set(SIZE_DELTA, value, "sizeDelta"); } }
        public Vector2 anchorMin { get { return Get(ANCHOR_MIN); } set { Set(ANCHOR_MIN, value, "anchorMin"); } }
        public Vector2 anchorMax { get { return Get(ANCHOR_MAX); } set { Set(ANCHOR_MAX, value, "anchorMax"); } }
        public Vector2 pivot { get { return Get(PIVOT); } set { Set(PIVOT, value, "pivot"); } }
        // The lower-left and upper-right corners relative to the anchors.
        public Vector2 offsetMin { get { return Get(OFFSET_MIN); } set { Set(OFFSET_MIN, value, "offsetMin"); } }
        public Vector2 offsetMax { get { return Get(OFFSET_MAX); } set { Set(OFFSET_MAX, value, "offsetMax"); } }

        // In this rect's own space: (0, 0) is the pivot, x and y the lower-left corner.
        public Rect rect { get { Rect r; GetRect(m_id, out r); return r; } }

        // The size along one axis; the anchors stay and the size delta takes up the change.
        public void SetSizeWithCurrentAnchors(Axis axis, float size)
        {
            CheckAxis(axis);
            if (!Finite.Is(size)) throw new ArgumentException("RectTransform size must be finite, not " + size, "size");
            SetSize(m_id, (int)axis, size);
        }
        // Anchors the rect to one edge of the parent, inset from it, size long along that edge's axis.
        public void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
        {
            if (edge < Edge.Left || edge > Edge.Bottom) throw new ArgumentOutOfRangeException("edge", edge, "no such edge");
            if (!Finite.Is(inset) || !Finite.Is(size))
                throw new ArgumentException("RectTransform inset and size must be finite, not " + inset + " and " + size);
            SetInsetAndSize(m_id, (int)edge, inset, size);
        }
        // Bottom-left, top-left, top-right, bottom-right in world space, into four elements.
        public void GetWorldCorners(Vector3[] fourCornersArray)
        {
            if (fourCornersArray == null || fourCornersArray.Length < 4)
                throw new ArgumentException("GetWorldCorners needs an array of at least four elements", "fourCornersArray");
            for (int i = 0; i < 4; ++i) GetWorldCorner(m_id, i, out fourCornersArray[i]);
        }

        Vector2 Get(int which) { Vector2 v; GetVector2(m_id, which, out v); return v; }
        void Set(int which, Vector2 value, string member)
        {
            if (!Finite.Is(value))
                throw new ArgumentException("RectTransform." + member + " must be finite, not " + value, "value");
            SetVector2(m_id, which, ref value);
        }
        static void CheckAxis(Axis axis)
        {
            if (axis != Axis.Horizontal && axis != Axis.Vertical) throw new ArgumentOutOfRangeException("axis", axis, "no such axis");
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetVector2(int id, int which, out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetVector2(int id, int which, ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetRect(int id, out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetSize(int id, int axis, float size);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetInsetAndSize(int id, int edge, float inset, float size);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetWorldCorner(int id, int index, out Vector3 corner);
    }
}
