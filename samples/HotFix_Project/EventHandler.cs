using Ondrel.Engine;

namespace HotFix_Project
{
    // Events the framework sends to the script by name.
    public class EventHandler
    {
        public static void CallClickEvent(SceneObject clicked)
        {
            GameLogger.Log("[EventHandler]click " + clicked.name + " #" + clicked.GetInstanceID() +
                           " generation " + GameFacade.Generation);
            IdentityProbe.Clicked(clicked);
            SelfDestroyer.Clicked(clicked);
        }
        public static void CallSetCameraEvent(int moveLock, Vector2 diff, int phase)
        {
            GameLogger.Log("[EventHandler]camera lock " + moveLock + " diff " + diff + " phase " + phase);
        }
        public static void OnEndDrag(SceneObject element, SceneObject target, SceneObject originalParent)
        {
            GameLogger.Log("[EventHandler]drop " + element.name + " on " + target.name);
            UiProbe.Dropped(element, target, originalParent);
        }
        public static void CallTaskEvent(string parm)
        {
            if (string.IsNullOrEmpty(parm)) GameLogger.LogError("[EventHandler]empty task");
            else GameLogger.Log("[EventHandler]task " + parm + " generation " + GameFacade.Generation);
        }
    }
}
