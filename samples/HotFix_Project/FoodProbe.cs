using System;
using Ondrel.Engine;

namespace HotFix_Project
{
    // Fills in food items and looks them up by predicate.
    public static class FoodProbe
    {
        public static void Fill(SceneObject itemObject, SceneObject shadow, SceneObject food, int level)
        {
            FoodItem item = FoodItem.Of(itemObject);
            item.m_ShadowImage = shadow.transform;
            item.m_FoodImage = food.transform;
            item.foodType = "汤" + level;
            item.foodLevel = level;
            item.indexData = level * 10;
            item.ID = 100 + level;
            item.formulaSuccefulID = 7;
        }

        // ID and food type of the first item of the level, else "none".
        public static string FindLevel(int level)
        {
            FoodItem found = FoodItem.Find(f => f.foodLevel == level);
            return found == null ? "none" : found.ID + ":" + found.foodType + ":" + found.m_FoodImage.sceneObject.name + ":" + found.m_ShadowImage.GetType().Name;
        }
    }
}
