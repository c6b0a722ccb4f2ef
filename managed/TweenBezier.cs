using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Ondrel.Engine;

// One float property for TweenBezier.DOPropertyBridges: read through getter, written through
// setter with curve(progress).
public sealed class DynamicPropertyBridge
{
    internal readonly TweenGetter<float> m_getter;
    internal readonly TweenSetter<float> m_setter;
    internal readonly Func<float, float> m_curve;

    public DynamicPropertyBridge(TweenGetter<float> getter, TweenSetter<float> setter, Func<float, float> curve)
    {
        m_getter = getter;
        m_setter = setter;
        m_curve = curve;
    }
}

public static class TweenBezier
{
    // One progress tween (0 to 1 over duration seconds) writing each bridge's curve of the
    // progress into its property, every frame; the bridges listed at this call take part.
    public static Tweener DOPropertyBridges(List<DynamicPropertyBridge> bridges, float duration)
    {
        var getters = new Delegate[bridges.Count];
        var setters = new Delegate[bridges.Count];
        var curves = new Delegate[bridges.Count];
        for (int i = 0; i < bridges.Count; i++)
        {
            getters[i] = bridges[i].m_getter;
            setters[i] = bridges[i].m_setter;
            curves[i] = bridges[i].m_curve;
        }
        return new Tweener(DOPropertyBridgesNative(getters, setters, curves, duration));
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int DOPropertyBridgesNative(Delegate[] getters, Delegate[] setters, Delegate[] curves, float duration);
}
