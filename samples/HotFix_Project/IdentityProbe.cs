using System;
using System.Runtime.CompilerServices;
using Ondrel.Engine;

namespace HotFix_Project
{
    // Keeps a crate's engine objects and checks that each later hand-over is the very same
    // reference.
    public static class IdentityProbe
    {
        static SceneObject s_crate;
        static Transform s_crateTransform;
        static FoodItem s_food;
        static SceneObject s_clicked;
        static WeakReference s_dropped;

        public static void Keep(SceneObject crate)
        {
            s_crate = crate;
            s_crateTransform = crate.transform;
            s_food = FoodItem.Of(crate);
        }

        // Whether obj is the crate kept before.
        public static bool IsKept(SceneObject obj) { return ReferenceEquals(obj, s_crate); }

        // The crate handed over again by route, compared with what was kept.
        public static bool SameThrough(string route, SceneObject panel)
        {
            switch (route)
            {
                case "find": return ReferenceEquals(SceneObject.Find("Crate"), s_crate);
                case "transform": return ReferenceEquals(SceneObject.Find("Crate").transform, s_crateTransform);
                case "parent": return ReferenceEquals(SceneObject.Find("Crate/Lid").transform.parent, s_crateTransform);
                case "component": return ReferenceEquals(FoodItem.Of(s_crate).sceneObject, s_crate);
                case "food": return ReferenceEquals(FoodItem.Of(SceneObject.Find("Crate")), s_food);
                case "predicate": return ReferenceEquals(FoodItem.Find(f => ReferenceEquals(f, s_food)), s_food);
                case "getobj": return ReferenceEquals(PrefabBinder.Of(panel).GetObj("crate"), s_crate);
                case "click": return ReferenceEquals(s_clicked, s_crate);
                default: throw new ArgumentException("no hand-over route " + route);
            }
        }

        // The tapped-object callback (EventHandler.CallClickEvent) reports here.
        public static void Clicked(SceneObject clicked) { s_clicked = clicked; }

        // After the crate is destroyed: what the kept references report.
        public static string KeptAfterDestroy()
        {
            string text = s_crate.IsAlive + "|" + s_food.IsAlive;
            try
            {
                text += "|" + s_crate.name;
            }
            catch (ObjectDisposedException)
            {
                text += "|disposed";
            }
            return text;
        }

        // Looks nameOrPath up and keeps the result only weakly.
        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void Drop(string nameOrPath) { s_dropped = new WeakReference(SceneObject.Find(nameOrPath)); }

        public static bool DroppedCollected()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
            return !s_dropped.IsAlive;
        }
    }
}
