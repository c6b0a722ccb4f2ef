using System.Runtime.CompilerServices;

namespace Ondrel.Engine
{
    // The engine's frame clock.
    public static class Time
    {
        public static float deltaTime { get { return Get(0); } }
        public static float time { get { return Get(1); } }
        public static float unscaledTime { get { return Get(2); } }
        public static float realtimeSinceStartup { get { return Get(3); } }
        public static int frameCount { get { return (int)GetFrameCount(); } }

        // which: 0 deltaTime, 1 time, 2 unscaledTime, 3 realtimeSinceStartup.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float Get(int which);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern long GetFrameCount();
    }
}
