using System.Runtime.CompilerServices;
using Ondrel.Engine;

// The one proxy of each engine object, made from an id and the kind the native side reports
// (its most derived class that has a binding class). The native side remembers each proxy
// weakly, so the same object handed over twice is the same reference while the script holds
// it, and a proxy the script dropped is collected. Proxies carry nothing but the id (their
// classes cannot be extended outside this assembly), so a remade one loses no state.
static class NativeObjects
{
    // The kinds, as ScriptObjects::KindOf numbers them.
    internal const int SCENE_OBJECT = 1, TRANSFORM = 2, FOOD_ITEM = 3, PREFAB_BINDER = 4, ENUMERATOR_TOOL = 5,
        COMPONENT = 6, OBJECT = 7, TEXT_ASSET = 8, ASSET = 9, TWEEN_CLIP = 10, AUDIO_CHANNEL_ITEM = 20, AUDIO_CLIP = 21,
        FONT = 30, TEXT = 31, I18N_TEXT = 32, I18N_IMAGE = 33;

    internal static Object Wrap(int id, int kind)
    {
        if (id == 0) return null;
        Object proxy = FindProxy(id);
        if (proxy != null) return proxy;
        proxy = Make(id, kind);
        KeepProxy(id, proxy);
        return proxy;
    }

    static Object Make(int id, int kind)
    {
        switch (kind)
        {
            case SCENE_OBJECT: return new SceneObject(id);
            case TRANSFORM: return new Transform(id);
            case FOOD_ITEM: return new FoodItem(id);
            case PREFAB_BINDER: return new PrefabBinder(id);
            case ENUMERATOR_TOOL: return new IEnumeratorTool(id);
            case COMPONENT: return new Component(id);
            case TEXT_ASSET: return new TextAsset(id);
            case ASSET: return new Asset(id);
            case AUDIO_CHANNEL_ITEM: return new AudioChannelItem(id);
            case AUDIO_CLIP: return new AudioClip(id);
            case TWEEN_CLIP: return new TweenClip(id);
            case FONT: return new Font(id);
            case TEXT: return new Ondrel.Engine.UI.Text(id);
            case I18N_TEXT: return new I18NText(id);
            case I18N_IMAGE: return new I18NImage(id);
            default: return new Object(id);
        }
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Object FindProxy(int id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void KeepProxy(int id, Object proxy);
}
