using System.Globalization;

namespace Ondrel.Engine
{
    // Laid out as the native engine::Color (four floats, 0..1), so it crosses by reference.
    public struct Color
    {
        public float r, g, b, a;

        public Color(float r, float g, float b, float a = 1) { this.r = r; this.g = g; this.b = b; this.a = a; }

        public static Color black { get { return new Color(0, 0, 0, 1); } }
        public static Color white { get { return new Color(1, 1, 1, 1); } }
        public static Color clear { get { return new Color(0, 0, 0, 0); } }

        public override string ToString()
        {
            return string.Format(CultureInfo.InvariantCulture, "RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", r, g, b, a);
        }
    }

    // A rectangle in pixels: x and y are its corner, as the native side reports it.
    public struct Rect
    {
        public float x, y, width, height;

        public Rect(float x, float y, float width, float height) { this.x = x; this.y = y; this.width = width; this.height = height; }
    }
}
