using System.Runtime.CompilerServices;

namespace Ondrel.Engine
{
    // A component of a scene object.
    public class Component : Object
    {
        internal Component(int id) : base(id) { }

        public SceneObject sceneObject { get { return SceneObject.Wrap(GetSceneObject(m_id)); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GetSceneObject(int id);
    }
}
