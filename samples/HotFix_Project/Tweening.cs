using System;
using System.Collections.Generic;
using Ondrel.Engine;

namespace HotFix_Project
{
    // Script getters, setters and callbacks driving the engine's tweens.
    public static class TweenProbe
    {
        static float s_value;
        static int s_curveCalls;
        static WeakReference s_setter;

        // Tweens s_value to 1 over 0.1 s with the script's own curve.
        public static void Start()
        {
            s_value = 0;
            // Captures a local, so the compiler makes a new delegate rather than a cached one.
            float scale = 1f;
            TweenSetter<float> setter = v => s_value = v * scale;
            s_setter = new WeakReference(setter);
            Tweens.To(() => s_value, setter, 1f, 0.1f)
                .SetEase(t => { s_curveCalls++; return t * t; })
                .OnComplete(() => GameLogger.Log("[TweenProbe]complete at " + s_value));
        }

        public static float Value() { return s_value; }
        // The setter as native code holds it, and the same store as a static method.
        public static TweenSetter<float> MakeSetter() { float scale = 1f; return v => s_value = v * scale; }
        public static void Set(float v) { s_value = v; }
        public static int CurveCalls() { return s_curveCalls; }
        // Whether the setter handed to the tween is still reachable.
        public static bool SetterAlive() { return s_setter != null && s_setter.IsAlive; }

        // A setter that fails: the tween library logs it and kills the tween.
        public static void StartFailing()
        {
            Tweens.To(() => 0f, v => { throw new InvalidOperationException("setter refused " + v); }, 1f, 0.1f);
        }

        // A generic setter converted to the tween's setter type; a wrongly shaped one fails
        // only when the tween calls it.
        public static void StartConverted(bool rightShape)
        {
            TweenSetter<float> setter = rightShape
                ? DelegateConvertor.Convert<TweenSetter<float>>(new Action<float>(v => s_value = v))
                : DelegateConvertor.Convert<TweenSetter<float>>(new Action<int>(v => s_value = v));
            s_value = 0;
            Tweens.To(() => s_value, setter, 1f, 0.1f)
                .OnComplete(() => GameLogger.Log("[TweenProbe]converted complete at " + s_value));
        }

        public static string ConvertUnregistered()
        {
            try
            {
                DelegateConvertor.Convert<TweenSetter<double>>(new Action<double>(v => { }));
                return "converted";
            }
            catch (InvalidOperationException e)
            {
                return e.Message;
            }
        }

#if GENERATION2
        static double s_wide;

        // double has no registered adaptor: the call fails naming the signature.
        public static void StartDouble()
        {
            Tweens.To(() => s_wide, v => s_wide = v, 1.0, 0.1f);
        }
#endif
    }

    // Tween clips read from their assets, and properties driven by bridges of one progress tween.
    public static class ClipProbe
    {
        static float s_x, s_y;

        public static string Describe(string uri)
        {
            TweenClip clip = ResMgr.Instance.GetAssetCache<TweenClip>(uri);
            if (clip == null) return "no clip";
            string text = "duration " + clip.Duration;
            foreach (TweenClipCurve curve in clip.Curves)
                text += "|" + curve.PropertyName + " at 0.25 = " + curve.Curve.Evaluate(0.25f);
            return text;
        }

        public static void StartBridges()
        {
            s_x = s_y = 0;
            var bridges = new List<DynamicPropertyBridge>
            {
                new DynamicPropertyBridge(() => s_x, v => s_x = v, p => 10 * p),
                new DynamicPropertyBridge(() => s_y, v => s_y = v, p => 1 - p),
            };
            TweenBezier.DOPropertyBridges(bridges, 0.1f)
                .OnComplete(() => GameLogger.Log("[ClipProbe]bridges done at " + s_x + " " + s_y));
        }
    }
}
