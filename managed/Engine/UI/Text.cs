using System;
using System.Runtime.CompilerServices;

namespace Ondrel.Engine.UI
{
    // Where text sits in its rect.
    public enum TextAnchor
    {
        UpperLeft = 0, UpperCenter, UpperRight,
        MiddleLeft, MiddleCenter, MiddleRight,
        LowerLeft, LowerCenter, LowerRight,
    }

    public enum HorizontalWrapMode { Wrap = 0, Overflow = 1 }

    // A text label of the engine's UI.
    public class Text : Graphic
    {
        // Sizes beyond this would ask the glyph atlas for pages no device keeps.
        public const int MAX_FONT_SIZE = 1000;

        const int FONT_SIZE = 0, ALIGNMENT = 1, OVERFLOW = 2, BEST_FIT = 3, MIN_SIZE = 4, MAX_SIZE = 5;
        const int LINE_SPACING = 0, PREFERRED_WIDTH = 1, PREFERRED_HEIGHT = 2;

        internal Text(int id) : base(id) { }

        public string text { get { return GetText(m_id); } set { SetText(m_id, value ?? ""); } }
        public Font font
        {
            get { int kind; int font = GetFont(m_id, out kind); return (Font)NativeObjects.Wrap(font, kind); }
            set { SetFont(m_id, IdOf(value)); }
        }
        // 1 to MAX_FONT_SIZE; anything else raises ArgumentOutOfRangeException.
        public int fontSize { get { return GetInt(m_id, FONT_SIZE); } set { SetInt(m_id, FONT_SIZE, Size("fontSize", value)); } }
        // Times the font's line height; finite.
        public float lineSpacing
        {
            get { return GetFloat(m_id, LINE_SPACING); }
            set
            {
                if (!Finite.Is(value)) throw new ArgumentOutOfRangeException("value", value, "Text.lineSpacing must be finite");
                SetLineSpacing(m_id, value);
            }
        }
        public TextAnchor alignment
        {
            get { return (TextAnchor)GetInt(m_id, ALIGNMENT); }
            set { SetInt(m_id, ALIGNMENT, Member("alignment", (int)value, (int)TextAnchor.LowerRight)); }
        }
        public HorizontalWrapMode horizontalOverflow
        {
            get { return (HorizontalWrapMode)GetInt(m_id, OVERFLOW); }
            set { SetInt(m_id, OVERFLOW, Member("horizontalOverflow", (int)value, (int)HorizontalWrapMode.Overflow)); }
        }
        // The largest size from resizeTextMinSize to resizeTextMaxSize whose layout fits the rect.
        public bool resizeTextForBestFit { get { return GetInt(m_id, BEST_FIT) != 0; } set { SetInt(m_id, BEST_FIT, value ? 1 : 0); } }
        public int resizeTextMinSize { get { return GetInt(m_id, MIN_SIZE); } set { SetInt(m_id, MIN_SIZE, Size("resizeTextMinSize", value)); } }
        public int resizeTextMaxSize { get { return GetInt(m_id, MAX_SIZE); } set { SetInt(m_id, MAX_SIZE, Size("resizeTextMaxSize", value)); } }
        // The width of the text on one line, and its height wrapped at the rect's width.
        public float preferredWidth { get { return GetFloat(m_id, PREFERRED_WIDTH); } }
        public float preferredHeight { get { return GetFloat(m_id, PREFERRED_HEIGHT); } }

        static int Size(string member, int value)
        {
            if (value < 1 || value > MAX_FONT_SIZE)
                throw new ArgumentOutOfRangeException("value", value, "Text." + member + " must be 1 to " + MAX_FONT_SIZE);
            return value;
        }
        static int Member(string member, int value, int last)
        {
            if (value < 0 || value > last) throw new ArgumentOutOfRangeException("value", value, "Text." + member + " has no such value");
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetText(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetText(int id, string text);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetFont(int id, out int kind);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetFont(int id, int fontId);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetInt(int id, int which);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetInt(int id, int which, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetFloat(int id, int which);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetLineSpacing(int id, float value);
    }
}
