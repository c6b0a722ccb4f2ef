using System.Runtime.CompilerServices;

namespace Ondrel.Engine.UI
{
    // A sprite (or, without one, a plain colour) in a rect.
    public sealed class Image : Graphic
    {
        public enum Type { Simple = 0, Sliced = 1 }

        internal Image(int id) : base(id) { }

        public Sprite sprite
        {
            get { int kind; int id = GetSprite(m_id, out kind); return (Sprite)NativeObjects.Wrap(id, kind); }
            set { SetSprite(m_id, IdOf(value)); }
        }
        // Sliced draws the sprite's borders unstretched.
        public Type type
        {
            get { return (Type)GetImageType(m_id); }
            set
            {
                if (value != Type.Simple && value != Type.Sliced)
                    throw new System.ArgumentOutOfRangeException("value", value, "Image.type has no such value");
                SetImageType(m_id, (int)value);
            }
        }
        // Simple images only: the sprite keeps its aspect inside the rect.
        public bool preserveAspect { get { return GetPreserveAspect(m_id); } set { SetPreserveAspect(m_id, value); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetSprite(int id, out int kind);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetSprite(int id, int spriteId);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetImageType(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetImageType(int id, int type);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool GetPreserveAspect(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetPreserveAspect(int id, bool value);
    }

    // A texture in a rect; a destroyed texture draws as none.
    public sealed class RawImage : Graphic
    {
        internal RawImage(int id) : base(id) { }

        public Texture2D texture
        {
            get { int kind; int id = GetTexture(m_id, out kind); return (Texture2D)NativeObjects.Wrap(id, kind); }
            set { SetTexture(m_id, IdOf(value)); }
        }
        // The part of the texture drawn, in 0..1 texture space with v up.
        public Rect uvRect
        {
            get { Rect r; GetUvRect(m_id, out r); return r; }
            set
            {
                if (!Finite.Is(value.x) || !Finite.Is(value.y) || !Finite.Is(value.width) || !Finite.Is(value.height))
                    throw new System.ArgumentException("RawImage.uvRect must be finite", "value");
                SetUvRect(m_id, ref value);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetTexture(int id, out int kind);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetTexture(int id, int textureId);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetUvRect(int id, out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetUvRect(int id, ref Rect value);
    }

    // A clickable control; `image` is its target graphic when that is an image.
    public sealed class Button : Selectable
    {
        // The button's clicks: a tap that goes down and up on an interactable button.
        public sealed class ButtonClickedEvent : UIEvent
        {
            internal ButtonClickedEvent(int button) : base(button, ControlEvents.BUTTON_CLICK) { }
        }

        internal Button(int id) : base(id) { }

        public Image image
        {
            get { int kind; int id = GetImage(m_id, out kind); return (Image)NativeObjects.Wrap(id, kind); }
            set { SetImage(m_id, IdOf(value)); }
        }
        public ButtonClickedEvent onClick { get { return new ButtonClickedEvent(m_id); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetImage(int id, out int kind);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetImage(int id, int imageId);
    }
}
