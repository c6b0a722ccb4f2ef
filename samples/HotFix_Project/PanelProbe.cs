using Ondrel.Engine;

namespace HotFix_Project
{
    // Reads a panel's named references and the shared routine tool.
    public static class PanelProbe
    {
        static string Describe(Object obj)
        {
            if (obj == null) return "null";
            Component component = obj as Component;
            return obj.GetType().Name + " " + (component != null ? component.sceneObject.name : obj.name);
        }

        // Untyped, then as SceneObject, Transform and FoodItem, separated by "|".
        public static string Lookup(SceneObject panel, string name)
        {
            PrefabBinder binder = PrefabBinder.Of(panel);
            return Describe(binder.GetObj(name)) + "|" + Describe(binder.GetObj<SceneObject>(name)) + "|" +
                   Describe(binder.GetObj<Transform>(name)) + "|" + Describe(binder.GetObj<FoodItem>(name));
        }

        public static string Tool()
        {
            IEnumeratorTool tool = IEnumeratorTool.instance;
            if (tool == null) return "null";
            bool shared = ReferenceEquals(tool.waitForOneSecond, IEnumeratorTool.instance.waitForOneSecond);
            return tool.sceneObject.name + ":" + tool.waitForOneSecond.seconds + ":" + shared;
        }
    }
}
