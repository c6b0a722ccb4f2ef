using System;

namespace HotFix_Project
{
    // Drives every operation of the audio service from the script side, for the host's tests.
    public static class AudioProbe
    {
        public static string PlayAll()
        {
            AudioMgr audio = AudioMgr.instance;
            audio.Init();
            audio.UpdateSoundVolume(0.5f);
            audio.UpdateMusicVolume(0.25f);
            audio.PlaySound("click.wav");
            audio.PlaySoundEx("reward.ogg", true, false);
            audio.PlayMusic("bg.wav", true, true, false);
            audio.PauseSound("click.wav");
            AudioCfgItem reward = audio.GetCfgItem("reward.ogg");
            string missing = audio.GetCfgItem("none.wav") == null ? "none" : "found";
            return reward.id + " " + reward.name + " " + reward.channel + " " + reward.volume.ToString(System.Globalization.CultureInfo.InvariantCulture)
                + " " + missing + " " + audio.m_soundVolumeFactor.ToString(System.Globalization.CultureInfo.InvariantCulture)
                + " " + audio.m_musicVolumeFactor.ToString(System.Globalization.CultureInfo.InvariantCulture);
        }

        public static void StopSound(string audioName) { AudioMgr.instance.StopSound(audioName); }
        public static void StopAll() { AudioMgr.instance.StopAll(); }
    }
}
