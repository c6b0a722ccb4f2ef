using System;
using System.Runtime.CompilerServices;

namespace Ondrel.Engine
{
    // Tweens of the engine's tweening library driven by script getters and setters. float and
    // Vector3 values tween; the delegates cross only for signatures the host registered.
    public static class Tweens
    {
        public static Tweener To<T>(TweenGetter<T> getter, TweenSetter<T> setter, T endValue, float duration)
        {
            return new Tweener(ToNative(getter, setter, endValue, duration));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int ToNative(Delegate getter, Delegate setter, object endValue, float duration);
    }
}
