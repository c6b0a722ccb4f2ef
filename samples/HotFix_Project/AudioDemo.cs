using System.Collections;
using Ondrel.Engine;

namespace HotFix_Project
{
    // The demo's sound: the background music fades in, and a click follows half a second later.
    public static class AudioDemo
    {
        public static void Start()
        {
            AudioMgr.instance.Init();
            AudioMgr.instance.PlayMusic("bg.wav", true, true, false);
            Routines.Start(ClickLater());
        }

        static IEnumerator ClickLater()
        {
            yield return new WaitForSeconds(0.5f);
            AudioMgr.instance.PlaySound("click.wav");
            GameLogger.Log("[AudioDemo]music " + AudioMgr.instance.GetCfgItem("bg.wav").channel + ", click played");
        }
    }
}
