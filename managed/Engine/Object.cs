using System.Runtime.CompilerServices;

namespace Ondrel.Engine
{
    // An engine object crosses as its instance id, looked up natively on every use; a
    // destroyed one raises System.ObjectDisposedException.
    public class Object
    {
        internal readonly int m_id;

        internal Object(int id) { m_id = id; }

        public int GetInstanceID() { return m_id; }
        public string name { get { return GetName(m_id); } set { SetName(m_id, value); } }
        public bool IsAlive { get { return IsAliveNative(m_id); } }

        // At the end of the frame. An asset the caches share (anything loaded) raises
        // InvalidOperationException: only textures the script made or was handed can go.
        public static void Destroy(Object obj) { if (obj != null) DestroyNative(obj.m_id); }

        public override string ToString() { return IsAlive ? name : "null"; }

        internal static int IdOf(Object obj) { return obj == null ? 0 : obj.m_id; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string GetName(int id);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetName(int id, string value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool IsAliveNative(int id);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void DestroyNative(int id);
    }
}
