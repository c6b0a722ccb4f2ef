using System.Runtime.CompilerServices;
using Ondrel.Engine;

// Beside an image: the current language's sprite, following language changes.
public sealed class I18NImage : Component
{
    internal I18NImage(int id) : base(id) { }

    public void Refresh() { RefreshNative(m_id); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void RefreshNative(int id);
}
