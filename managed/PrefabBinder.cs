using System.Runtime.CompilerServices;
using Ondrel.Engine;

// The named references of a panel, set up in its template.
public sealed class PrefabBinder : Component
{
    internal PrefabBinder(int id) : base(id) { }

    // The PrefabBinder of obj; null when it has none.
    public static PrefabBinder Of(SceneObject obj)
    {
        int kind;
        return (PrefabBinder)NativeObjects.Wrap(OfNative(IdOf(obj), out kind), kind);
    }

    // Null for an empty, absent or repeated name, or a destroyed object.
    public Object GetObj(string name) { return Get(name, "Object"); }
    // Also null, with "PrefabBinder GetObj name = " + name in the log, when the object is not a T.
    public T GetObj<T>(string name) where T : Object { return Get(name, typeof(T).Name) as T; }

    Object Get(string name, string typeName)
    {
        int kind;
        int id = GetObjNative(m_id, name, typeName, out kind);
        return NativeObjects.Wrap(id, kind);
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int OfNative(int sceneObjectId, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetObjNative(int id, string name, string typeName, out int kind);
}
