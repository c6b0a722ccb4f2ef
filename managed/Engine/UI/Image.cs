using System.Runtime.CompilerServices;

namespace Ondrel.Engine.UI
{
    // A sprite (or, without one, a plain colour) in a rect.
    public sealed class Image : Component
    {
        internal Image(int id) : base(id) { }

        public Sprite sprite
        {
            get { int kind; int id = GetSprite(m_id, out kind); return (Sprite)NativeObjects.Wrap(id, kind); }
            set { SetSprite(m_id, IdOf(value)); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetSprite(int id, out int kind);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetSprite(int id, int spriteId);
    }

    // A texture in a rect; a destroyed texture draws as none.
    public sealed class RawImage : Component
    {
        internal RawImage(int id) : base(id) { }

        public Texture2D texture
        {
            get { int kind; int id = GetTexture(m_id, out kind); return (Texture2D)NativeObjects.Wrap(id, kind); }
            set { SetTexture(m_id, IdOf(value)); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetTexture(int id, out int kind);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetTexture(int id, int textureId);
    }

    // A clickable control; `image` is its target graphic when that is an image.
    public sealed class Button : Component
    {
        internal Button(int id) : base(id) { }

        public Image image
        {
            get { int kind; int id = GetImage(m_id, out kind); return (Image)NativeObjects.Wrap(id, kind); }
            set { SetImage(m_id, IdOf(value)); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetImage(int id, out int kind);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetImage(int id, int imageId);
    }
}
