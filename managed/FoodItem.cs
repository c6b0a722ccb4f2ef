using System;
using System.Runtime.CompilerServices;
using Ondrel.Engine;

// One food entry of a panel; the script fills it in. The images are plain components until
// the engine has UI image components. Destroying the item destroys the shadow's scene object.
public sealed class FoodItem : Component
{
    const int FOOD_LEVEL = 0, INDEX_DATA = 1, ITEM_ID = 2, FORMULA_SUCCEFUL_ID = 3;
    const int SHADOW_IMAGE = 0, FOOD_IMAGE = 1;

    internal FoodItem(int id) : base(id) { }

    public Component m_ShadowImage { get { return Image(SHADOW_IMAGE); } set { SetImage(m_id, SHADOW_IMAGE, IdOf(value)); } }
    public Component m_FoodImage { get { return Image(FOOD_IMAGE); } set { SetImage(m_id, FOOD_IMAGE, IdOf(value)); } }
    public string foodType { get { return GetText(m_id); } set { SetText(m_id, value); } }
    public int foodLevel { get { return GetInt(m_id, FOOD_LEVEL); } set { SetInt(m_id, FOOD_LEVEL, value); } }
    public int indexData { get { return GetInt(m_id, INDEX_DATA); } set { SetInt(m_id, INDEX_DATA, value); } }
    public int ID { get { return GetInt(m_id, ITEM_ID); } set { SetInt(m_id, ITEM_ID, value); } }
    public int formulaSuccefulID { get { return GetInt(m_id, FORMULA_SUCCEFUL_ID); } set { SetInt(m_id, FORMULA_SUCCEFUL_ID, value); } }

    // The food item of obj; null when it has none.
    public static FoodItem Of(SceneObject obj) { return Wrap(OfNative(IdOf(obj))); }
    // The first live food item, in creation order, that match accepts; null when none does.
    public static FoodItem Find(Predicate<FoodItem> match) { return Wrap(FindNative(match)); }

    Component Image(int which)
    {
        int kind;
        int id = GetImage(m_id, which, out kind);
        return (Component)NativeObjects.Wrap(id, kind);
    }

    internal static FoodItem Wrap(int id) { return (FoodItem)NativeObjects.Wrap(id, NativeObjects.FOOD_ITEM); }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetImage(int id, int which, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetImage(int id, int which, int componentId);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetText(int id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetText(int id, string value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetInt(int id, int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetInt(int id, int which, int value);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int OfNative(int sceneObjectId);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int FindNative(Predicate<FoodItem> match);
}
