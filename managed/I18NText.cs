using System.Runtime.CompilerServices;
using Ondrel.Engine;

// A text label that shows the current language's text of its key and follows language changes.
public sealed class I18NText : Ondrel.Engine.UI.Text
{
    internal I18NText(int id) : base(id) { }

    public string i18NId { get { return GetId(m_id); } set { SetId(m_id, value ?? ""); } }

    public void Refresh() { RefreshNative(m_id); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern string GetId(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetId(int id, string key);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void RefreshNative(int id);
}
