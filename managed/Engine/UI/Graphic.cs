using System;
using System.Runtime.CompilerServices;

namespace Ondrel.Engine.UI
{
    // What a canvas draws and raycasts. The colour tints it (alpha included); a graphic that is
    // not a raycast target lets taps through to whatever lies beneath.
    public class Graphic : Component
    {
        internal Graphic(int id) : base(id) { }

        public Color color
        {
            get { Color c; GetColor(m_id, out c); return c; }
            set
            {
                if (!Finite.Is(value.r) || !Finite.Is(value.g) || !Finite.Is(value.b) || !Finite.Is(value.a))
                    throw new ArgumentException("Graphic.color must be finite, not " + value, "value");
                SetColor(m_id, ref value);
            }
        }
        public bool raycastTarget { get { return GetRaycastTarget(m_id); } set { SetRaycastTarget(m_id, value); } }
        // Null when the graphic's object has a plain transform.
        public RectTransform rectTransform { get { return sceneObject.transform as RectTransform; } }

        // Sizes the rect to the content's own pixels (a sprite's, a texture's); text keeps its size.
        public void SetNativeSize() { SetNativeSizeNative(m_id); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetColor(int id, out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetColor(int id, ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetRaycastTarget(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetRaycastTarget(int id, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetNativeSizeNative(int id);
    }
}
