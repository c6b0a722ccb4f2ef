using System.Runtime.CompilerServices;

namespace Ondrel.Engine.UI
{
    // A text label of the engine's UI.
    public class Text : Component
    {
        internal Text(int id) : base(id) { }

        public string text { get { return GetText(m_id); } set { SetText(m_id, value ?? ""); } }
        public Font font
        {
            get { int kind; int font = GetFont(m_id, out kind); return (Font)NativeObjects.Wrap(font, kind); }
            set { SetFont(m_id, IdOf(value)); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetText(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetText(int id, string text);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetFont(int id, out int kind);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetFont(int id, int fontId);
    }
}
