using System.Globalization;
using System.Text;
using Ondrel.Engine;
using Ondrel.Engine.UI;

namespace HotFix_Project
{
    // Drives the paged and nested scroll views from the script side, for the host's tests:
    // each step returns what it read back, and the callbacks it installs append to a log.
    public static class PagingProbe
    {
        static readonly StringBuilder s_log = new StringBuilder();

        static string F(float v) { return v.ToString(CultureInfo.InvariantCulture); }

        public static string TakeLog()
        {
            string text = s_log.ToString();
            s_log.Length = 0;
            return text;
        }

        // Page mode on "Pager", its router in "List", the plain router in "Strip", the page view.
        public static string Setup()
        {
            ScrollRectBase pager = SceneObject.Find("Pager").GetComponent<ScrollRectBase>();
            pager.SetDragPageEvent(p => s_log.Append("drag ").Append(p).Append(';'));
            pager.SetEndDragItem(p => s_log.Append("end ").Append(p).Append(';'));
            pager.SetDragEvent(e => s_log.Append("moved ").Append(e.pointerId).Append(' ').Append(F(e.delta.x)).Append(',')
                .Append(F(e.delta.y)).Append(" at ").Append(F(e.position.x)).Append(',').Append(F(e.position.y)).Append(';'));
            pager.SetPageGrid(SceneObject.Find("PagerContent").transform, 3);
            pager.SpeedCritical = 25;
            MainUIScrollRectInsideCtrl router = SceneObject.Find("List").GetComponent<MainUIScrollRectInsideCtrl>();
            router.anotherScrollRect = pager;
            router.thisIsUpAndDown = true;
            router.Event_OnClick = () => s_log.Append("click;");
            ScrollRectEx strip = SceneObject.Find("Strip").GetComponent<ScrollRectEx>();
            strip.Init(SceneObject.Find("Outer").GetComponent<ScrollRect>());
            strip.isHorizontal = true;
            PageView pages = SceneObject.Find("Pages").GetComponent<PageView>();
            pages.OnPageChanged = p => s_log.Append("page ").Append(p).Append(';');
            return pager.UsePage + " " + pager.Page_Count + " " + F(pager.Page_PerOne) + " " + F(pager.AllWidth) + " "
                + F(pager.SpeedCritical) + " | " + router.thisScrollRect.sceneObject.name + " " + router.anotherScrollRect.sceneObject.name + " "
                + router.thisIsUpAndDown + " " + router.thisScrollRect.UseDrag + " | " + strip.anotherScrollRect.sceneObject.name + " "
                + strip.thisScrollRect.sceneObject.name + " " + strip.isHorizontal;
        }

        // An animated page turn whose finish callback reports; then the drag switch.
        public static string Turn()
        {
            ScrollRectBase pager = SceneObject.Find("Pager").GetComponent<ScrollRectBase>();
            pager.SetPage(2, true, () => s_log.Append("finished ").Append(pager.currentPage).Append(';'));
            pager.UpdateScrollEndPos();
            string line = pager.currentPage + " " + F(pager.scrollendpos) + " " + pager.bSendFinish + " "
                + ScrollRectBase.GetNextPage(0, true);
            pager.UseDrag = false;
            pager.bDragging = true;
            line += " " + pager.UseDrag + " " + pager.bDragging;
            pager.bDragging = false;
            return line;
        }

        public static string Position()
        {
            ScrollRectBase pager = SceneObject.Find("Pager").GetComponent<ScrollRectBase>();
            return F((float)System.Math.Round(pager.horizontalNormalizedPosition, 3)) + " " + pager.bSendFinish;
        }

        public static string Pages()
        {
            PageView pages = SceneObject.Find("Pages").GetComponent<PageView>();
            pages.smooting = 8;
            pages.sensitivity = 0.5f;
            pages.pageTo(1);
            ScrollRect rect = SceneObject.Find("Pages").GetComponent<ScrollRect>();
            string line = F(rect.horizontalNormalizedPosition);
            pages.SetPageIndex(2);
            pages.pageTo(7);
            rect.horizontalNormalizedPosition = 0;
            rect.StopMovement();
            return line + " " + pages.currentPageIndex + " " + pages.pageCount + " " + F(pages.smooting) + " "
                + F(pages.sensitivity) + " " + F(rect.horizontalNormalizedPosition);
        }
    }
}
