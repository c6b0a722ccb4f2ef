using System;
using System.Runtime.CompilerServices;

namespace Ondrel.Engine
{
    public enum TextureFormat { RGBA32 = 0, RGB24 = 1 }

    // Pixels, row 0 at the top. A texture made here (or handed over by a capture) belongs to the
    // script: Object.Destroy frees it at the end of the frame, and any later use raises
    // System.ObjectDisposedException. Textures of loaded assets are shared and cached.
    public sealed class Texture2D : Asset
    {
        internal Texture2D(int id) : base(id) { }

        // Cleared to transparent black (RGBA32) or opaque black (RGB24); both sides 1..16383.
        public Texture2D(int width, int height) : this(width, height, TextureFormat.RGBA32, false) { }
        public Texture2D(int width, int height, TextureFormat format, bool mipChain)
            : base(CreateNative(width, height, (int)format, mipChain))
        {
            NativeObjects.Adopt(this);
        }

        public int width { get { return GetSize(m_id, 0); } }
        public int height { get { return GetSize(m_id, 1); } }
        public TextureFormat format { get { return (TextureFormat)GetSize(m_id, 2); } }
        public bool mipChain { get { return GetSize(m_id, 3) != 0; } }

        // Clamped to the edges.
        public Color GetPixel(int x, int y) { Color c; GetPixelNative(m_id, x, y, out c); return c; }
        // False, with nothing written, outside the texture.
        public bool SetPixel(int x, int y, Color color) { return SetPixelNative(m_id, x, y, ref color); }
        // Row by row from (x, y); a block not wholly inside raises ArgumentException naming it.
        public Color[] GetPixels(int x, int y, int blockWidth, int blockHeight)
        {
            if (blockWidth < 0 || blockHeight < 0) throw new ArgumentException("negative block size");
            var floats = new float[(long)blockWidth * blockHeight * 4];
            string error = GetPixelsNative(m_id, x, y, blockWidth, blockHeight, floats);
            if (error != null) throw new ArgumentException(error);
            var colors = new Color[blockWidth * blockHeight];
            for (int i = 0; i < colors.Length; ++i)
                colors[i] = new Color(floats[4 * i], floats[4 * i + 1], floats[4 * i + 2], floats[4 * i + 3]);
            return colors;
        }
        // Copies `source` of the active read source (a render target, or the screen) to
        // (destX, destY); out of range on either side raises ArgumentException naming it.
        public void ReadPixels(Rect source, int destX, int destY)
        {
            string error = ReadPixelsNative(m_id, ref source, destX, destY);
            if (error != null) throw new ArgumentException(error);
        }
        public void Apply() { ApplyNative(m_id); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int CreateNative(int width, int height, int format, bool mipChain);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetSize(int id, int which);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetPixelNative(int id, int x, int y, out Color color);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool SetPixelNative(int id, int x, int y, ref Color color);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetPixelsNative(int id, int x, int y, int w, int h, float[] rgba);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string ReadPixelsNative(int id, ref Rect source, int destX, int destY);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ApplyNative(int id);
    }

    // A named rectangle of a texture (an atlas entry). Sprites are shared: one per atlas entry.
    public sealed class Sprite : Object
    {
        internal Sprite(int id) : base(id) { }

        // In texture pixels, y from the top.
        public Rect rect { get { Rect r; GetRect(m_id, out r); return r; } }
        public Texture2D texture { get { int kind; int id = GetTexture(m_id, out kind); return (Texture2D)NativeObjects.Wrap(id, kind); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetRect(int id, out Rect rect);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetTexture(int id, out int kind);
    }

    // A particle system: Play starts (or restarts) its emission.
    public sealed class ParticleSystem : Component
    {
        internal ParticleSystem(int id) : base(id) { }

        public bool isPlaying { get { return IsPlaying(m_id); } }
        public void Play() { PlayNative(m_id, true); }
        public void Stop() { PlayNative(m_id, false); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool IsPlaying(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void PlayNative(int id, bool play);
    }

    // Components of the binding classes by type, on a scene object.
    public static class ComponentLookup
    {
        // The first T on obj; null when it has none.
        public static T GetComponent<T>(this SceneObject obj) where T : Component
        {
            int kind;
            return (T)NativeObjects.Wrap(GetNative(IdOf(obj), typeof(T).Name, false, out kind), kind);
        }
        // A new T on obj.
        public static T AddComponent<T>(this SceneObject obj) where T : Component
        {
            int kind;
            return (T)NativeObjects.Wrap(GetNative(IdOf(obj), typeof(T).Name, true, out kind), kind);
        }

        static int IdOf(SceneObject obj)
        {
            if (obj == null) throw new ArgumentNullException("obj");
            return obj.GetInstanceID();
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetNative(int sceneObjectId, string typeName, bool add, out int kind);
    }
}
