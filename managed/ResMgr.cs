using System;
using System.Runtime.CompilerServices;
using Ondrel.Engine;

// Typed access to cached assets by uri ("GUI/LoadPanel.prefab").
public sealed class ResMgr
{
    public static ResMgr Instance { get; } = new ResMgr();

    ResMgr() { }

    // The asset as T (Asset, TextAsset, TweenClip for ".anim" clips, Texture2D, or
    // SO.GameIconSO for icon tables); null with
    // "Instantiate Error, uri:" + uri logged when it cannot be loaded, null without a log when
    // it is of another kind.
    public T GetAssetCache<T>(string uri) where T : Asset
    {
        bool text = typeof(T) == typeof(TextAsset);
        if (!text && typeof(T) != typeof(Asset) && typeof(T) != typeof(TweenClip) &&
            typeof(T) != typeof(Texture2D) && typeof(T) != typeof(SO.GameIconSO))
            throw new NotSupportedException("assets of type " + typeof(T).Name);
        int kind;
        int id = GetAssetCacheNative(uri, text, out kind);
        return NativeObjects.Wrap(id, kind) as T;
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetAssetCacheNative(string uri, bool text, out int kind);
}
