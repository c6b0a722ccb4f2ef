using System;
using Ondrel.Engine;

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

        // The table, cache, pool and a channel, each through its own operations.
        public static string Parts()
        {
            AudioMgr audio = AudioMgr.instance;
            audio.m_cfg.Initialize();
            audio.m_channalMgr.Initialize();
            AudioChannels channels = audio.m_channalMgr;
            string before = audio.m_cache.GetExistAudioClip("reward.ogg") == null ? "unloaded" : "loaded";
            AudioClip click = audio.m_cache.GetAudioClip("click.wav");
            bool same = ReferenceEquals(click, audio.m_cache.GetExistAudioClip("click.wav"));
            channels.PlaySound(click, false, false);
            AudioChannelItem pinned = channels.GetIdleMusicChannel(3);
            pinned.Play(audio.m_cache.GetAudioClip("bg.wav"), true, true);
            pinned.audioType = AudioChannelItem.AudioType.Music;
            pinned.baseVolume = 0.5f;
            channels.UpdateMusicVolume(0.5f);
            pinned.UpdateVolume(0.5f);
            channels.PauseSound(click);
            bool paused = !channels.m_soundList[0].IsPlaying();
            channels.PlayMusic(audio.m_cache.GetAudioClip("reward.ogg"), false, false, -1, false);
            bool anyIdle = channels.m_musicList[0].IsPlaying();
            string missing = audio.m_cfg.GetAudioCfg("none.wav") == null ? "none" : "found";
            string text = before + " " + same + " " + click.channels + "x" + click.frequency + " " + channels.m_soundList.Count
                + "+" + channels.m_musicList.Count + " " + channels.m_rootObj.name + " " + ReferenceEquals(channels.m_musicList[3], pinned)
                + " " + pinned.curClip.name + " " + pinned.audioType + " " + pinned.baseVolume.ToString(System.Globalization.CultureInfo.InvariantCulture)
                + " " + paused + " " + anyIdle + " " + missing;
            pinned.Stop(true);
            channels.StopSound(click);
            channels.StopAll();
            return text + " " + pinned.IsPlaying();
        }

        public static void StopSound(string audioName) { AudioMgr.instance.StopSound(audioName); }
        public static void StopAll() { AudioMgr.instance.StopAll(); }
    }
}
