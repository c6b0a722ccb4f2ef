using System;
using System.Runtime.CompilerServices;

namespace Ondrel.Engine
{
    // Position, rotation and scale of a scene object, and its place in the hierarchy. A UI
    // object's transform is a RectTransform.
    public class Transform : Component
    {
        internal Transform(int id) : base(id) { }

        public Vector3 position { get { Vector3 v; GetVector(m_id, 0, out v); return v; } set { SetVector(m_id, 0, ref value); } }
        public Vector3 localPosition { get { Vector3 v; GetVector(m_id, 1, out v); return v; } set { SetVector(m_id, 1, ref value); } }
        public Vector3 localScale { get { Vector3 v; GetVector(m_id, 2, out v); return v; } set { SetVector(m_id, 2, ref value); } }

        // Setting it keeps the world pose, as SetParent(value, true) does.
        public Transform parent
        {
            get { int kind; int id = GetParent(m_id, out kind); return (Transform)NativeObjects.Wrap(id, kind); }
            set { SetParent(m_id, IdOf(value)); }
        }
        // Moves this object under parent (null: a root) as its last child. worldPositionStays
        // false keeps the local values, which is what a UI element placed by anchors wants.
        // A parent that is this transform or below it raises InvalidOperationException.
        public void SetParent(Transform parent, bool worldPositionStays = true)
        {
            SetParentKeeping(m_id, IdOf(parent), worldPositionStays);
        }

        public int childCount { get { return GetChildCount(m_id); } }
        // ArgumentOutOfRangeException outside 0 to childCount - 1.
        public Transform GetChild(int index)
        {
            int kind;
            int id = GetChildNative(m_id, index, out kind);
            if (id == 0) throw new ArgumentOutOfRangeException("index", index, "Transform.GetChild: no such child");
            return (Transform)NativeObjects.Wrap(id, kind);
        }

        // The place among its siblings (the scene's roots for a root object). The sibling order
        // is the drawing order of UI: later siblings draw, and take taps, on top.
        public int GetSiblingIndex() { return GetSiblingIndexNative(m_id); }
        // Clamped to the valid range.
        public void SetSiblingIndex(int index) { SetSiblingIndexNative(m_id, index); }
        public void SetAsFirstSibling() { SetSiblingIndexNative(m_id, 0); }
        public void SetAsLastSibling() { SetSiblingIndexNative(m_id, int.MaxValue); }

        // which: 0 position, 1 local position, 2 local scale.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetVector(int id, int which, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetVector(int id, int which, ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GetParent(int id, out int kind);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetParent(int id, int parentId);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetParentKeeping(int id, int parentId, bool worldPositionStays);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GetChildCount(int id);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GetChildNative(int id, int index, out int kind);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GetSiblingIndexNative(int id);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetSiblingIndexNative(int id, int index);
    }
}
