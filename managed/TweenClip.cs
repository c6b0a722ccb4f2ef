using System.Runtime.CompilerServices;
using Ondrel.Engine;

// A recorded tween clip (an ".anim" asset, from ResMgr.Instance.GetAssetCache<TweenClip>): its
// length and its curves, each one float property over time.
public sealed class TweenClip : Asset
{
    internal TweenClip(int id) : base(id) { }

    public float Duration { get { return GetDuration(m_id); } }

    // A new array on each read, in the clip's order.
    public TweenClipCurve[] Curves
    {
        get
        {
            var curves = new TweenClipCurve[GetCurveCount(m_id)];
            for (int i = 0; i < curves.Length; i++) curves[i] = new TweenClipCurve(m_id, i);
            return curves;
        }
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern float GetDuration(int id);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetCurveCount(int id);
}

// One curve of a clip: the property it drives ("m_LocalPosition.x") and its value over time.
public sealed class TweenClipCurve
{
    readonly int m_clip, m_index;

    internal TweenClipCurve(int clip, int index) { m_clip = clip; m_index = index; }

    public string PropertyName { get { return GetPropertyName(m_clip, m_index); } }
    public AnimationCurve Curve { get { return new AnimationCurve(m_clip, m_index); } }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string GetPropertyName(int clip, int index);
}
