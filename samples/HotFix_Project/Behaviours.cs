using Ondrel.Engine;

namespace HotFix_Project
{
    // A script behaviour carried by a scene object through the native adapter component.
    public class Spinner
    {
        int m_updates;

        public Spinner() { GameLogger.Log("[Spinner]ctor"); }
        public void Awake() { GameLogger.Log("[Spinner]Awake"); }
        public void Start() { GameLogger.Log("[Spinner]Start"); }
        public void Update() { m_updates++; GameLogger.Log("[Spinner]Update " + m_updates); }
        public void FixedUpdate() { GameLogger.Log("[Spinner]FixedUpdate"); }
        public void OnDestory() { GameLogger.Log("[Spinner]OnDestory after " + m_updates); }
        // Not the adapter's destruction method: never called.
        public void OnDestroy() { GameLogger.Log("[Spinner]OnDestroy"); }
    }

    public class Ticker
    {
        public Ticker() { GameLogger.Log("[Ticker]ctor"); }
        public void Update() { GameLogger.Log("[Ticker]Update"); }
    }

    // Numbers its instances, so a scene object's hooks show which instance they reach.
    public class Numbered
    {
        static int s_made;
        readonly int m_number = ++s_made;
        int m_updates;

        public static void Reset() { s_made = 0; }

        public Numbered() { GameLogger.Log("[Numbered]ctor " + m_number); }
        public void Update() { m_updates++; GameLogger.Log("[Numbered]" + m_number + " Update " + m_updates); }
        public void OnDestory() { GameLogger.Log("[Numbered]" + m_number + " OnDestory"); }
    }

    // Destroys its own scene object from the hook that Arm names ("Click": when the object is
    // tapped), as many times as asked, and counts OnDestory and what runs after it.
    public class SelfDestroyer
    {
        static string s_objectName, s_hook;
        static int s_times;
        static SelfDestroyer s_latest;
        static int s_onDestoryCalls, s_hooksAfterOnDestory, s_onDestoryInsideDestroyingHook;

        readonly SceneObject m_self;
        bool m_gone;

        public static void Arm(string objectName, string hook, int times)
        {
            s_objectName = objectName;
            s_hook = hook;
            s_times = times;
            s_onDestoryCalls = s_hooksAfterOnDestory = s_onDestoryInsideDestroyingHook = 0;
        }

        // OnDestory calls, hooks after OnDestory, OnDestory calls made inside the hook that
        // destroyed; separated by "|".
        public static string Report()
        {
            return s_onDestoryCalls + "|" + s_hooksAfterOnDestory + "|" + s_onDestoryInsideDestroyingHook;
        }

        // From the tapped-object callback (EventHandler.CallClickEvent).
        public static void Clicked(SceneObject clicked)
        {
            if (s_latest != null && ReferenceEquals(clicked, s_latest.m_self)) s_latest.Hook("Click");
        }

        public SelfDestroyer()
        {
            m_self = SceneObject.Find(s_objectName);
            s_latest = this;
        }

        public void Awake() { Hook("Awake"); }
        public void Start() { Hook("Start"); }
        public void Update() { Hook("Update"); }
        public void FixedUpdate() { Hook("FixedUpdate"); }
        public void OnDestory()
        {
            Hook("OnDestory");
            s_onDestoryCalls++;
            m_gone = true;
        }

        void Hook(string name)
        {
            if (m_gone) s_hooksAfterOnDestory++;
            if (name != s_hook) return;
            int before = s_onDestoryCalls;
            for (int i = 0; i < s_times; i++) Object.Destroy(m_self);
            if (s_onDestoryCalls != before) s_onDestoryInsideDestroyingHook++;
        }
    }

    // Class names a template may carry by mistake: neither can be instantiated.
    public abstract class AbstractBehaviour
    {
        public void Awake() { GameLogger.Log("[AbstractBehaviour]Awake"); }
    }

    public interface IBehaviour
    {
        void Awake();
    }
}
