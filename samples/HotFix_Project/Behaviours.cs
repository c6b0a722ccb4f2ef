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
