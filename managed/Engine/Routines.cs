using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace Ondrel.Engine
{
    // Yield this from a routine to resume once this many scaled seconds have passed.
    public sealed class WaitForSeconds
    {
        public readonly float seconds;
        public WaitForSeconds(float seconds) { this.seconds = seconds; }
    }

    // Iterator routines of the script, stepped once per frame by the host: yielding null (or
    // anything else) waits one frame, a WaitForSeconds waits that long. A routine that throws
    // is logged with its stack and ends; the others go on.
    public static class Routines
    {
        sealed class Running
        {
            public IEnumerator routine;
            public float resumeAt;
        }

        static readonly List<Running> s_running = new List<Running>();

        public static void Start(IEnumerator routine)
        {
            if (routine == null) throw new ArgumentNullException("routine");
            s_running.Add(new Running { routine = routine, resumeAt = 0 });
            if (s_running.Count == 1) SetPending(true);
        }

        public static int Count { get { return s_running.Count; } }

        // Called by the host each frame; routines started during a step first run next frame.
        public static void Step()
        {
            float now = Time.time;
            int count = s_running.Count;
            for (int i = 0; i < count; )
            {
                Running r = s_running[i];
                if (r.resumeAt > now) { i++; continue; }
                bool more;
                try
                {
                    more = r.routine.MoveNext();
                }
                catch (Exception e)
                {
                    GameLogger.LogError(e.ToString());
                    more = false;
                }
                if (!more) { s_running.RemoveAt(i); count--; continue; }
                WaitForSeconds wait = r.routine.Current as WaitForSeconds;
                r.resumeAt = wait != null ? now + wait.seconds : 0;
                i++;
            }
            if (s_running.Count == 0) SetPending(false);
        }

        // Tells the host whether to call Step, so frames without routines cost no call.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetPending(bool pending);
    }
}
