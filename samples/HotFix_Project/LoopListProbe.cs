using System.Text;
using Ondrel.Engine;

namespace HotFix_Project
{
    // Drives a loop scroll list from the script side, for the host's tests: the test builds the
    // list's scene ("LoopList" with its item template "LoopItemTemplate"), the script creates the
    // list with its own filler, starts it and loads more data when the end is reached.
    public static class LoopListProbe
    {
        sealed class Filler : ISetLoopDataItem
        {
            public readonly StringBuilder seen = new StringBuilder();
            public void SetData(SceneObject item, object data)
            {
                var record = (LoopDataItem)data;
                seen.Append(record.id).Append(':').Append(record.name).Append(' ');
                if (record.name == "boom") throw new System.InvalidOperationException("filler failed on " + record.id);
            }
        }

        static Views s_list;
        static Filler s_filler;
        static int s_ends;

        public static string Start()
        {
            s_filler = new Filler();
            s_ends = 0;
            s_list = Views.Create(SceneObject.Find("LoopList"), s_filler);
            s_list.onMoveDataEnd = () =>
            {
                s_ends++;
                if (s_ends == 1) s_list.AddData(new object[] { new LoopDataItem(3, null, "boom"), new LoopDataItem(4, null, "e") });
            };
            s_list.InitData(new object[] { new LoopDataItem(0, null, "a"), new LoopDataItem(1, null, "b"), new LoopDataItem(2, null, "c") },
                            SceneObject.Find("LoopItemTemplate"));
            return s_list.scrollViewType + " " + s_list.activeItemCount + " " + (s_list.onMoveDataEnd != null);
        }

        public static string Report()
        {
            return s_filler.seen.ToString() + "| ends " + s_ends + " | live " + s_list.activeItemCount;
        }

        public static string Restart()
        {
            s_list.onMoveDataEnd = null;
            s_list.scrollViewType = LoopScrollViewType.Vertical;
            s_list.InitData(new System.Collections.Generic.List<object> { new LoopDataItem(7, null, "z") });
            return s_list.activeItemCount + " " + (s_list.onMoveDataEnd == null);
        }
    }
}
