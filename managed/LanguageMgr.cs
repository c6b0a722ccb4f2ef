using System.Runtime.CompilerServices;

// The five languages; the value is also the string-table column and the font list index.
public enum LanguageType
{
    ZH_CN = 0,
    ZH_TW = 1,
    English = 2,
    Vietnamese = 3,
    Portuguese = 4,
}

// The current language, stored under "LANGUAGE_TYPE"; a change is announced as
// "LANGUAGE_TYPE_CHANGED" on the event bus.
public sealed class LanguageMgr
{
    public static LanguageMgr instance { get; } = new LanguageMgr();

    LanguageMgr() { }

    public LanguageType language { get { return (LanguageType)GetLanguage(); } }
    public int languageIndex { get { return GetLanguage(); } }

    public void Init() { NativeInit(); }
    public void ChangeLanguageType(int index) { NativeChangeLanguageType(index); }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern int GetLanguage();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void NativeInit();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void NativeChangeLanguageType(int index);
}
