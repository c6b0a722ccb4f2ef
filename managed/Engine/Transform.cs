using System.Runtime.CompilerServices;

namespace Ondrel.Engine
{
    // Position, rotation and scale of a scene object, and its place in the hierarchy.
    public sealed class Transform : Component
    {
        internal Transform(int id) : base(id) { }

        public Vector3 position { get { Vector3 v; GetVector(m_id, 0, out v); return v; } set { SetVector(m_id, 0, ref value); } }
        public Vector3 localPosition { get { Vector3 v; GetVector(m_id, 1, out v); return v; } set { SetVector(m_id, 1, ref value); } }
        public Vector3 localScale { get { Vector3 v; GetVector(m_id, 2, out v); return v; } set { SetVector(m_id, 2, ref value); } }

        public Transform parent
        {
            get { return (Transform)NativeObjects.Wrap(GetParent(m_id), NativeObjects.TRANSFORM); }
            set { SetParent(m_id, IdOf(value)); }
        }

        public int childCount { get { return GetChildCount(m_id); } }

        // which: 0 position, 1 local position, 2 local scale.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetVector(int id, int which, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetVector(int id, int which, ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GetParent(int id);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetParent(int id, int parentId);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GetChildCount(int id);
    }
}
