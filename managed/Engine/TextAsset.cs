using System.Runtime.CompilerServices;

namespace Ondrel.Engine
{
    // An asset read as UTF-8 text (config tables, JSON, plain text).
    public sealed class TextAsset : Asset
    {
        internal TextAsset(int id) : base(id) { }

        public string text { get { return GetText(m_id); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string GetText(int id);
    }
}
