using System.Runtime.CompilerServices;

namespace Ondrel.Engine
{
    // A keyframed curve of a tween clip, evaluated natively (cubic Hermite between keys,
    // clamped outside them).
    public sealed class AnimationCurve
    {
        readonly int m_clip, m_index;

        internal AnimationCurve(int clip, int index) { m_clip = clip; m_index = index; }

        public float Evaluate(float time) { return EvaluateNative(m_clip, m_index, time); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float EvaluateNative(int clip, int index, float time);
    }
}
