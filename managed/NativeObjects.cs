using Ondrel.Engine;

// Engine objects of any binding class, made from an id and the kind the native side reports
// (its most derived class that has a binding class).
static class NativeObjects
{
    internal static Object Wrap(int id, int kind)
    {
        if (id == 0) return null;
        switch (kind)
        {
            case 1: return SceneObject.Wrap(id);
            case 2: return new Transform(id);
            case 3: return FoodItem.Wrap(id);
            case 4: return new PrefabBinder(id);
            case 5: return new IEnumeratorTool(id);
            case 6: return new Component(id);
            default: return new Object(id);
        }
    }
}
