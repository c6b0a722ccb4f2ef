using System;
using System.Collections;
using Ondrel.Engine;

namespace HotFix_Project
{
    // The game's entry: the host calls these static methods by name.
    public static class GameFacade
    {
#if GENERATION2
        public const int Generation = 2;
#else
        public const int Generation = 1;
#endif
        // Set by tests and the debug console to prove a failing frame does not stop the next.
        public static bool FailInUpdate;

        static int s_updates;
        static SceneObject s_player;

        public static void Init()
        {
            GameLogger.LogGreen("[GameFacade]Init generation " + Generation);
            s_player = SceneObject.Create("Player");
            NetHello.Start();
            Routines.Start(FinishInit());
        }

        // Init's work spans frames; the host forwards nothing until it reports completion.
        static IEnumerator FinishInit()
        {
            yield return null;
            yield return new WaitForSeconds(0.05f);
            s_player.transform.position = new Vector3(1, 2, 3);
            GameLogger.Log("[GameFacade]Init complete at frame " + Time.frameCount);
            HotFixMgr.Instance.OnCompleteHotFix();
        }

        public static void Update()
        {
            s_updates++;
            if (FailInUpdate) Player.Stumble(s_updates);
            GameLogger.Log("[GameFacade]Update " + s_updates);
        }

        public static void LateUpdate() { }

        public static void OnApplicationFocus(bool focus) { GameLogger.Log("[GameFacade]OnApplicationFocus " + focus); }
        public static void OnApplicationPause(bool pause) { GameLogger.Log("[GameFacade]OnApplicationPause " + pause); }
        public static void OnApplicationQuit() { GameLogger.LogYellow("[GameFacade]OnApplicationQuit after " + s_updates + " updates"); }
        public static void OnDestroy() { GameLogger.Log("[GameFacade]OnDestroy"); }

        public static void SetFailInUpdate(bool fail) { FailInUpdate = fail; }
        // A script may report its Init done more than once.
        public static void ReportInitAgain() { HotFixMgr.Instance.OnCompleteHotFix(); }
        public static string PlayerPosition() { return s_player == null ? "none" : s_player.transform.position.ToString(); }
        // The facade has no FixedUpdate: the host's physics hook simply does nothing.
    }

    static class Player
    {
        public static void Stumble(int frame)
        {
            throw new InvalidOperationException("player stumbled in frame " + frame);
        }
    }
}
