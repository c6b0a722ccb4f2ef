using System.Runtime.CompilerServices;

namespace Ondrel.Engine
{
    // A scene object: the engine's node that carries a transform and components.
    public sealed class SceneObject : Object
    {
        internal SceneObject(int id) : base(id) { }

        public static SceneObject Create(string name) { return Wrap(CreateNative(name)); }
        // By name or "Root/Child/Name" path; null when there is none.
        public static SceneObject Find(string nameOrPath) { return Wrap(FindNative(nameOrPath)); }

        public Transform transform { get { int kind; int id = GetTransform(m_id, out kind); return (Transform)NativeObjects.Wrap(id, kind); } }
        public bool activeSelf { get { return GetActive(m_id); } }
        // Active itself and under active parents: what takes part in frames, drawing and taps.
        public bool activeInHierarchy { get { return GetActiveInHierarchy(m_id); } }
        public void SetActive(bool value) { SetActiveNative(m_id, value); }

        internal static SceneObject Wrap(int id) { return (SceneObject)NativeObjects.Wrap(id, NativeObjects.SCENE_OBJECT); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int CreateNative(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int FindNative(string nameOrPath);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GetTransform(int id, out int kind);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetActive(int id);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool GetActiveInHierarchy(int id);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetActiveNative(int id, bool value);
    }
}
