using System.Globalization;
using Ondrel.Engine;
using Ondrel.Engine.UI;

namespace HotFix_Project
{
    // Drives a tutorial step and the world touch router from the script side, for the host's
    // tests: each call answers with what the framework reports back.
    public static class GuideProbe
    {
        public static string PointMask(string maskName, string targetName)
        {
            GlobalObjs.s_canvas = Canvas.Of(SceneObject.Find("Canvas"));
            SceneObject maskObject = SceneObject.Find(maskName);
            GuideMaskBhv mask = GuideMaskBhv.Of(maskObject);
            mask.DoGuide(SceneObject.Find(targetName));
            Vector2 centre = GuideMaskBhv.WordToCanvasPos(GlobalObjs.s_canvas, new Vector3(640, 360, 0));
            return mask.target.name + " " + EventPermeate.Of(maskObject).target.name + " " + GlobalObjs.s_canvas.sceneObject.name + " "
                + mask.diameter.ToString("F2", CultureInfo.InvariantCulture) + " " + (mask.current > mask.diameter) + " " + centre;
        }

        // Targets from comma-separated image names, then one step on.
        public static string StepCircle(string maskName, string imageNames)
        {
            SceneObject maskObject = SceneObject.Find(maskName);
            CircleShaderController circle = CircleShaderController.Of(maskObject);
            string[] names = imageNames.Split(',');
            Image[] images = new Image[names.Length];
            for (int i = 0; i < names.Length; ++i) images[i] = SceneObject.Find(names[i]).GetComponent<Image>();
            circle.Targets = images;
            circle.ChangeTarget();
            Vector2 centre = CircleShaderController.WorldToCanvasPos(GlobalObjs.s_canvas, new Vector3(0, 0, 0));
            return circle.Target.sceneObject.name + " " + circle.currentIndex + " " + centre;
        }

        // Whether the mask catches at (x, y) with no filter, with the image's filter, and unset again.
        public static string Filters(string maskName, string imageName, float x, float y)
        {
            EventPenetrate penetrate = EventPenetrate.Of(SceneObject.Find(maskName));
            Vector2 point = new Vector2(x, y);
            string answer = penetrate.IsRaycastLocationValid(point).ToString();
            penetrate.SetTargetFilter(EventPenetrate.ImageFilter(SceneObject.Find(imageName).GetComponent<Image>()));
            answer += " " + penetrate.IsRaycastLocationValid(point);
            penetrate.SetTargetFilter(null);
            return answer + " " + penetrate.IsRaycastLocationValid(point);
        }

        public static int DismissGuide(string guideName)
        {
            NewGuide guide = NewGuide.Of(SceneObject.Find(guideName));
            guide.OnGuidClick();
            return guide.isFirstTime;
        }

        public static string Router(string tappedName)
        {
            TapColMgr router = TapColMgr.Instance;
            router.ClickAction(SceneObject.Find(tappedName));
            return router.IsClickUI() + " " + router.moveLock + " " + router.startPos + " " + router.endPos + " " + router.diff;
        }
    }
}
