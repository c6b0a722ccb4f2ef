using System.Runtime.CompilerServices;
using Ondrel.Engine;

// The one live component of T, as the native ComponentInstance<T> claims it; null when there
// is none.
public class ComponentInstance<T> : Component where T : ComponentInstance<T>
{
    internal ComponentInstance(int id) : base(id) { }

    public static T instance
    {
        get
        {
            int kind;
            int id = ComponentInstances.Find(typeof(T).Name, out kind);
            return NativeObjects.Wrap(id, kind) as T;
        }
    }
}

static class ComponentInstances
{
    [MethodImpl(MethodImplOptions.InternalCall)]
    internal static extern int Find(string typeName, out int kind);
}
