using System.Runtime.CompilerServices;

namespace Ondrel.Engine.UI
{
    // A canvas of the engine's UI: the root a guide mask measures its hole in.
    public sealed class Canvas : Component
    {
        internal Canvas(int id) : base(id) { }

        // The canvas on obj, or null.
        public static Canvas Of(SceneObject obj) { int kind; return (Canvas)NativeObjects.Wrap(OfNative(IdOf(obj), out kind), kind); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int OfNative(int sceneObjectId, out int kind);
    }
}
