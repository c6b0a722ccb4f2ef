using System;

namespace HotFix_Project
{
    // Localised texts as the game script reads them.
    public static class I18NProbe
    {
        // The start text in each of the five languages, joined by '|'; the language is then English.
        public static string StartInEveryLanguage()
        {
            string joined = "";
            for (int language = 0; language < 5; language++)
            {
                LanguageMgr.instance.ChangeLanguageType(language);
                joined += (language > 0 ? "|" : "") + I18N.GetStr("start_game");
            }
            LanguageMgr.instance.ChangeLanguageType((int)LanguageType.English);
            return joined + "|" + LanguageMgr.instance.language;
        }

        public static string Downloading(int done, int total) { return I18N.GetStr("downloading", done, total); }

        public static string Flagged() { return I18N.instance.getResString(new[] { false, true }, new object[] { 5, "start_game" }); }

        public static string Separated(string key2, bool defaultOutput)
        {
            return I18N.instance.getSeparateResString("reward_names", key2, ';', ':', defaultOutput);
        }

        // The font file of each language, joined by '|'; the language is then English.
        public static string FontInEveryLanguage()
        {
            string joined = "";
            for (int language = 0; language < 5; language++)
            {
                LanguageMgr.instance.ChangeLanguageType(language);
                Ondrel.Engine.Font font = I18N.GetFont();
                joined += (language > 0 ? "|" : "") + (font == null ? "none" : font.name);
            }
            LanguageMgr.instance.ChangeLanguageType((int)LanguageType.English);
            return joined;
        }

        // A text whose braces do not format comes back as it is.
        public static string Unformattable() { return I18N.GetStr("downloading", 1); }
    }
}
