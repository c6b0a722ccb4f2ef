// A game script built against an assembly that the client does not ship: its Init runs only
// if the host loads it without resolving that reference.
namespace HotFix_Project
{
    public static class GameFacade
    {
        public static void Init()
        {
            GameLogger.Log("[StaleScript]Init");
            Prepare();
        }

        static void Prepare()
        {
            Missing.Toolkit.Prepare();
            HotFixMgr.Instance.OnCompleteHotFix();
        }

        public static void Update() { GameLogger.Log("[StaleScript]Update"); }
    }
}
