using System;
using System.Collections.Generic;
using Ondrel.Engine;

namespace HotFix_Project
{
    // Framework members the script calls by name.
    public static class Callbacks
    {
        // Invokes a framework callback twice; its failures never reach here.
        public static void RunTwice(Action callback)
        {
            callback();
            callback();
            GameLogger.Log("[Callbacks]after");
        }

        public static void Collect()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }

        public static string Lookups()
        {
            var levels = new Dictionary<string, int> { { "gold", 3 } };
            var names = new Dictionary<int, string> { { 1, "one" } };
            return levels.TryGet("gold") + "," + levels.TryGet("silver") + "," + (names.TryGet(2) ?? "null") + "," +
                   names.TryGet(1);
        }

        public static string ReadText(string uri)
        {
            TextAsset asset = ResMgr.Instance.GetAssetCache<TextAsset>(uri);
            return asset == null ? "null" : asset.name + ":" + asset.text;
        }

        // Whether the asset asked for as TextAsset, and after a collection as Asset, is one reference.
        public static bool SameAsset(string uri)
        {
            TextAsset text = ResMgr.Instance.GetAssetCache<TextAsset>(uri);
            GC.Collect();
            return text != null && ReferenceEquals(text, ResMgr.Instance.GetAssetCache<Asset>(uri));
        }

        public static void HideConsole() { LogCat.Instance.SetOpenLogCat(false); }
    }
}
