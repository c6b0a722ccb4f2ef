using System;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Text;

// Localised strings of the table "i18nAppStrings" in the current language.
public sealed class I18N
{
    public static I18N instance { get; } = new I18N();

    I18N() { }

    public void Init() { NativeInit(); }
    public void Reload() { NativeReload(); }

    public string GetString(string key) { return NativeGetString(key ?? ""); }
    public static string GetStr(string key) { return instance.GetString(key); }
    public static string GetStr(string key, params object[] args) { return instance.getResString(key, args); }

    // A text that does not format is logged with its key and returned as it is.
    public string getResString(string key, params object[] args)
    {
        string text = GetString(key);
        try
        {
            return string.Format(CultureInfo.InvariantCulture, text, args ?? new object[0]);
        }
        catch (FormatException e)
        {
            GameLogger.LogError("I18N: the text of key " + key + " does not format: " + e.Message);
            return text;
        }
    }

    // Values joined in order; a value flagged true is replaced by the text of the key it names.
    public string getResString(bool[] indices, object[] values)
    {
        if (indices == null || values == null || indices.Length != values.Length) return "";
        var joined = new StringBuilder();
        for (int i = 0; i < values.Length; i++)
        {
            string value = values[i] == null ? null : Convert.ToString(values[i], CultureInfo.InvariantCulture);
            joined.Append(indices[i] ? GetString(value) : value);
        }
        return joined.ToString();
    }

    public string getSeparateResString(string key, string key2, char sp1, char sp2, bool default_output)
    {
        return NativeGetSeparateResString(key ?? "", key2 ?? "", sp1.ToString(), sp2.ToString(), default_output);
    }

    // The current language's font (English's for a language outside the list); null without a
    // font list. The argument is not used.
    public Ondrel.Engine.Font GetFont(object args)
    {
        int kind;
        int font = NativeGetFont(out kind);
        return (Ondrel.Engine.Font)NativeObjects.Wrap(font, kind);
    }
    public static Ondrel.Engine.Font GetFont() { return instance.GetFont(null); }
    // A null label, or no font, changes nothing.
    public static void SetTextFont(Ondrel.Engine.UI.Text text)
    {
        if (text != null) NativeSetTextFont(Ondrel.Engine.Object.IdOf(text));
    }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int NativeGetFont(out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void NativeSetTextFont(int textId);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void NativeInit();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void NativeReload();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string NativeGetString(string key);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern string NativeGetSeparateResString(string key, string key2, string sp1, string sp2, bool default_output);
}
