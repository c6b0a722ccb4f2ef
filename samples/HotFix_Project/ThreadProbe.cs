using System;
using System.Threading;
using Ondrel.Engine;

namespace HotFix_Project
{
    // Engine calls made from a thread of the script's own.
    public static class ThreadProbe
    {
        static string OffMainThread(Func<string> call)
        {
            string seen = null;
            var thread = new Thread(() =>
            {
                try { seen = "ran: " + call(); }
                catch (Exception e) { seen = e.GetType().FullName + ": " + e.Message; }
            });
            thread.Start();
            thread.Join();
            return seen;
        }

        public static string ReadName(SceneObject obj) { return OffMainThread(() => obj.name); }
        public static string Create(string name) { return OffMainThread(() => SceneObject.Create(name).name); }
        public static string ReadTime() { return OffMainThread(() => Time.deltaTime.ToString()); }
        public static string Log(string text) { return OffMainThread(() => { GameLogger.Log(text); return text; }); }
    }
}
