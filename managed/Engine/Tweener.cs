using System;
using System.Runtime.CompilerServices;

namespace Ondrel.Engine
{
    // A running tween; its settings do nothing once it has completed or been killed.
    public sealed class Tweener
    {
        readonly int m_id;

        internal Tweener(int id) { m_id = id; }

        public bool IsActive { get { return IsActiveNative(m_id); } }
        public Tweener OnComplete(TweenCallback callback) { OnCompleteNative(m_id, callback); return this; }
        // A curve over the tween's progress (0 to 1), the script's own ease.
        public Tweener SetEase(Func<float, float> curve) { SetEaseNative(m_id, curve); return this; }
        public void Kill() { KillNative(m_id); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool IsActiveNative(int id);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void OnCompleteNative(int id, Delegate callback);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetEaseNative(int id, Delegate curve);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void KillNative(int id);
    }
}
