using System.Runtime.CompilerServices;
using Ondrel.Engine;
using Ondrel.Engine.UI;

// A row of "sprite2atlas.bytes": a sprite name and the catalogue id of its atlas.
public sealed class SpriteCfgItem
{
    public string name;
    public int resId;
}

// The sprite table.
public sealed class SpriteCfg
{
    internal SpriteCfg() { }

    public void Init() { SpriteManager.NativeInit(); }
    // Null, without a log, for a name the table lacks or before Init.
    public SpriteCfgItem GetCfg(string name)
    {
        int resId;
        if (!NativeGetCfg(name, out resId)) return null;
        return new SpriteCfgItem { name = name, resId = resId };
    }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool NativeGetCfg(string name, out int resId);
}

// Sprites by name through their atlases; each atlas entry is one shared sprite.
public sealed class SpriteManager
{
    public static SpriteManager instance { get; } = new SpriteManager();

    public readonly SpriteCfg m_cfg = new SpriteCfg();

    SpriteManager() { }

    // Loads "sprite2atlas.bytes".
    public void Init() { NativeInit(); }
    // Null after "SpriteManager GetSprite Error, ..." naming the sprite.
    public Sprite GetSprite(string spriteName)
    {
        int kind;
        return (Sprite)NativeObjects.Wrap(NativeGetSprite(spriteName, out kind), kind);
    }
    // The image's sprite becomes GetSprite's answer, null included.
    public void SetSprite(Image image, string spriteName) { NativeSetSprite(0, Object.IdOf(image), spriteName); }
    // The same on the button's target image; an error and nothing else when it has none.
    public void SetSprite(Button button, string spriteName) { NativeSetSprite(1, Object.IdOf(button), spriteName); }
    // The raw image gets a new texture holding a copy of the sprite's pixels.
    public void SetSprite(RawImage rawImage, string spriteName) { NativeSetSprite(2, Object.IdOf(rawImage), spriteName); }

    [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void NativeInit();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int NativeGetSprite(string spriteName, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeSetSprite(int target, int id, string spriteName);
}

namespace SO
{
    // Icon names to sprites, with a default for names that are not listed: a data object
    // (".asset") loaded through ResMgr.GetAssetCache<GameIconSO>.
    public sealed class GameIconSO : Asset
    {
        public sealed class Item
        {
            public string name;
            public Sprite sprite;
        }

        internal GameIconSO(int id) : base(id) { }

        public Sprite defaultIcon { get { int kind; int id = GetDefault(m_id, out kind); return (Sprite)NativeObjects.Wrap(id, kind); } }
        public Item[] items
        {
            get
            {
                var list = new Item[GetItemCount(m_id)];
                for (int i = 0; i < list.Length; ++i)
                {
                    int kind;
                    int sprite = GetItemSprite(m_id, i, out kind);
                    list[i] = new Item { name = GetItemName(m_id, i), sprite = (Sprite)NativeObjects.Wrap(sprite, kind) };
                }
                return list;
            }
        }

        // A listed name's sprite; otherwise "Icon Missing: " + key in the log and defaultIcon.
        public Sprite Find(string key) { int kind; int id = FindNative(m_id, key, out kind); return (Sprite)NativeObjects.Wrap(id, kind); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetDefault(int id, out int kind);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetItemCount(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetItemSprite(int id, int index, out int kind);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetItemName(int id, int index);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int FindNative(int id, string key, out int kind);
    }
}
