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
        FONT = 30, TEXT = 31, I18N_TEXT = 32, I18N_IMAGE = 33,
        TEXTURE2D = 40, SPRITE = 41, IMAGE = 42, RAW_IMAGE = 43, BUTTON = 44, PARTICLE_SYSTEM = 45, PARTICLE_TIMER = 46,
        EFF_PLAYER = 47, ANIMATION_EVENT_TRIGGER = 48, GAME_ICON_SO = 49,
        SCROLL_RECT_BASE = 60, MAIN_UI_SCROLL_RECT_INSIDE_CTRL = 61, SCROLL_RECT_EX = 62, PAGE_VIEW = 63, SCROLL_RECT = 65,
        VIEWS = 70,
        GUIDE_MASK_BHV = 80, EVENT_PERMEATE = 81, CIRCLE_SHADER_CONTROLLER = 82, EVENT_PENETRATE = 83, NEW_GUIDE = 84,
        TAP_COL_MGR = 85, CANVAS = 86,
        TOGGLE = 50, SLIDER = 51, INPUT_FIELD = 52, DROPDOWN = 53, UI_EVENT_LISTENER = 54, DRAG = 55, ROTARY_TABLE_PANEL = 56,
        CAMERA_COL = 57,
        RECT_TRANSFORM = 110, GRAPHIC = 111, SELECTABLE = 112;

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
            case TEXTURE2D: return new Texture2D(id);
            case SPRITE: return new Sprite(id);
            case IMAGE: return new Ondrel.Engine.UI.Image(id);
            case RAW_IMAGE: return new Ondrel.Engine.UI.RawImage(id);
            case BUTTON: return new Ondrel.Engine.UI.Button(id);
            case PARTICLE_SYSTEM: return new ParticleSystem(id);
            case PARTICLE_TIMER: return new ParticleTimer(id);
            case EFF_PLAYER: return new EffPlayer(id);
            case ANIMATION_EVENT_TRIGGER: return new AnimationEventTrigger(id);
            case GAME_ICON_SO: return new SO.GameIconSO(id);
            case SCROLL_RECT_BASE: return new ScrollRectBase(id);
            case MAIN_UI_SCROLL_RECT_INSIDE_CTRL: return new MainUIScrollRectInsideCtrl(id);
            case SCROLL_RECT_EX: return new ScrollRectEx(id);
            case PAGE_VIEW: return new PageView(id);
            case SCROLL_RECT: return new Ondrel.Engine.UI.ScrollRect(id);
            case VIEWS: return new Views(id);
            case GUIDE_MASK_BHV: return new GuideMaskBhv(id);
            case EVENT_PERMEATE: return new EventPermeate(id);
            case CIRCLE_SHADER_CONTROLLER: return new CircleShaderController(id);
            case EVENT_PENETRATE: return new EventPenetrate(id);
            case NEW_GUIDE: return new NewGuide(id);
            case TAP_COL_MGR: return new TapColMgr(id);
            case CANVAS: return new Ondrel.Engine.UI.Canvas(id);
            case TOGGLE: return new Ondrel.Engine.UI.Toggle(id);
            case SLIDER: return new Ondrel.Engine.UI.Slider(id);
            case INPUT_FIELD: return new Ondrel.Engine.UI.InputField(id);
            case DROPDOWN: return new Ondrel.Engine.UI.Dropdown(id);
            case UI_EVENT_LISTENER: return new UIEventListener(id);
            case DRAG: return new Drag(id);
            case ROTARY_TABLE_PANEL: return new RotaryTablePanel(id);
            case CAMERA_COL: return new CameraCol(id);
            case RECT_TRANSFORM: return new RectTransform(id);
            case GRAPHIC: return new Ondrel.Engine.UI.Graphic(id);
            case SELECTABLE: return new Ondrel.Engine.UI.Selectable(id);
            default: return new Object(id);
        }
    }

    // A proxy the script made itself (a new texture) becomes its object's one proxy.
    internal static void Adopt(Object proxy) { KeepProxy(proxy.m_id, proxy); }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern Object FindProxy(int id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void KeepProxy(int id, Object proxy);
}
