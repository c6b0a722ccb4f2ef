using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Ondrel.Engine;

// The countdown on a pooled effect instance that returns it to the pool.
public sealed class ParticleTimer : Component
{
    internal ParticleTimer(int id) : base(id) { }

    public int id { get { return (int)Get(m_id, 0); } set { Set(m_id, 0, value); } }
    // Lifetime in seconds of game time.
    public float LimitTime { get { return Get(m_id, 1); } set { Set(m_id, 1, value); } }
    public float m_runTime { get { return Get(m_id, 2); } set { Set(m_id, 2, value); } }
    public bool isAlreadyCall { get { return Get(m_id, 3) != 0; } set { Set(m_id, 3, value ? 1 : 0); } }
    // Runs once when the instance finishes, with its id and this timer; null clears it.
    public Action<int, ParticleTimer> onFinishedCallBack { set { SetCallback(m_id, value); } }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern float Get(int id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void Set(int id, int which, float value);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetCallback(int id, Action<int, ParticleTimer> callback);
}

// The effect pool: per catalogue id, the finished instances, oldest first.
public sealed class ParticleCache
{
    internal ParticleCache() { }

    // Ignored for a destroyed timer or one whose object is being destroyed.
    public void Add(int id, ParticleTimer timer) { AddNative(id, Ondrel.Engine.Object.IdOf(timer)); }
    // The oldest live pooled timer of the id, taken out of the pool; null when none.
    public ParticleTimer Get(int id) { int kind; return (ParticleTimer)NativeObjects.Wrap(GetNative(id, out kind), kind); }
    public void Remove(ParticleTimer timer) { RemoveNative(Ondrel.Engine.Object.IdOf(timer)); }
    // Destroys every pooled instance, oldest first.
    public void Clear() { ClearNative(); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void AddNative(int id, int timerId);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetNative(int id, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void RemoveNative(int timerId);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void ClearNative();
}

// Effects by catalogue id under the root object "ParticleRoot", pooled or timed.
public sealed class ParticleManager
{
    public static ParticleManager instance { get; } = new ParticleManager();

    public readonly ParticleCache m_particleCache = new ParticleCache();

    ParticleManager() { }

    // Null until the first play and after ClearCache.
    public Transform m_particleRoot { get { return (Transform)NativeObjects.Wrap(GetRoot(), NativeObjects.TRANSFORM); } }

    // The effect's scene object under the root (the caller places it); null after the
    // catalogue's logs. A duration of 0 or less leaves the instance to the caller.
    public SceneObject PlayParticle(int resId, float duration, bool cache) { return SceneObject.Wrap(PlayNative(resId, duration, cache)); }
    // Destroys the root with every effect under it.
    public void ClearCache() { ClearCacheNative(); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetRoot();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int PlayNative(int resId, float duration, bool cache);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void ClearCacheNative();
}

// Animation events call AniMsgStr with their text, which goes to each handler of aniEvent.
public sealed class AnimationEventTrigger : Component
{
    // Per trigger, the script's handlers with the native token of each.
    static readonly Dictionary<int, List<KeyValuePair<Action<string>, int>>> s_handlers =
        new Dictionary<int, List<KeyValuePair<Action<string>, int>>>();

    internal AnimationEventTrigger(int id) : base(id) { }

    public event Action<string> aniEvent
    {
        add
        {
            if (value == null) return;
            List<KeyValuePair<Action<string>, int>> list;
            if (!s_handlers.TryGetValue(m_id, out list)) s_handlers[m_id] = list = new List<KeyValuePair<Action<string>, int>>();
            list.Add(new KeyValuePair<Action<string>, int>(value, AddNative(m_id, value)));
        }
        remove
        {
            List<KeyValuePair<Action<string>, int>> list;
            if (value == null || !s_handlers.TryGetValue(m_id, out list)) return;
            int at = list.FindLastIndex(entry => entry.Key.Equals(value));
            if (at < 0) return;
            RemoveNative(list[at].Value);
            list.RemoveAt(at);
            if (list.Count == 0) s_handlers.Remove(m_id);
        }
    }

    // Handlers present now (native and script ones).
    public int handlerCount { get { return CountNative(m_id); } }

    public void AniMsgStr(string msg) { AniMsgStrNative(m_id, msg ?? ""); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int AddNative(int id, Action<string> handler);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void RemoveNative(int token);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int CountNative(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void AniMsgStrNative(int id, string msg);
}

// Starts its object's particle system when its trigger raises an animation event.
public sealed class EffPlayer : Component
{
    internal EffPlayer(int id) : base(id) { }

    // Set up in the template; read when the player is created.
    public AnimationEventTrigger aniEventTrigger
    {
        get { int kind; int id = GetTrigger(m_id, out kind); return (AnimationEventTrigger)NativeObjects.Wrap(id, kind); }
    }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetTrigger(int id, out int kind);
}

// Renders the game's cameras once into an off-screen target of the screen's size.
public static class ScreenCapture
{
    public static readonly string[] s_camNameList = { "Main Camera", "UICamera" };

    // The cameras found by Init, in the order found (as components: live ones only).
    public static List<Component> s_camList
    {
        get
        {
            var list = new List<Component>();
            int count = CameraCount();
            for (int i = 0; i < count; ++i)
            {
                int kind;
                int id = CameraAt(i, out kind);
                if (id != 0) list.Add((Component)NativeObjects.Wrap(id, kind));
            }
            return list;
        }
    }

    // Appends the camera of each named object; logs each that is missing. Not cleared first.
    public static void Init() { InitNative(); }
    // A new RGB24 texture of the screen's size that the caller owns (Object.Destroy frees it).
    public static Texture2D StartScreenCapture() { int kind; return (Texture2D)NativeObjects.Wrap(CaptureNative(out kind), kind); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void InitNative();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int CameraCount();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int CameraAt(int index, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int CaptureNative(out int kind);
}
