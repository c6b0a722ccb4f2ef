namespace Ondrel.Engine
{
    // Values headed for layout and the rasteriser: NaN or infinity there would spread through
    // every rect below and the pixels they cover.
    static class Finite
    {
        internal static bool Is(float v) { return !float.IsNaN(v) && !float.IsInfinity(v); }
        internal static bool Is(Vector2 v) { return Is(v.x) && Is(v.y); }
    }
}
