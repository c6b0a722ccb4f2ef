using System.Runtime.CompilerServices;

namespace Ondrel.Engine
{
    // A component of a scene object.
    public class Component : Object
    {
        internal Component(int id) : base(id) { }

        public SceneObject sceneObject { get { return SceneObject.Wrap(GetSceneObject(m_id)); } }
        // The object's transform; a RectTransform on UI objects.
        public Transform transform { get { return sceneObject.transform; } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GetSceneObject(int id);
    }
}
