using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Ondrel.Engine;

// A row of the audio table "audioConfig", copied out of the native table.
public sealed class AudioCfgItem
{
    public int id;
    public string name;
    public float volume;
    public int channel;

    internal static AudioCfgItem Find(string audioName)
    {
        int id, channel;
        float volume;
        if (!NativeFind(audioName, out id, out volume, out channel)) return null;
        return new AudioCfgItem { id = id, name = audioName, volume = volume, channel = channel };
    }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool NativeFind(string audioName, out int id, out float volume, out int channel);
}

// The audio manager's table.
public sealed class AudioCfg
{
    internal AudioCfg() { }

    public void Initialize() { NativeInitialize(); }
    // Null without a log before Initialize; null after "null == audioCfg, name: " + audioName
    // when the table has no row.
    public AudioCfgItem GetAudioCfg(string audioName) { return AudioCfgItem.Find(audioName); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeInitialize();
}

// The audio manager's clips by audio name.
public sealed class AudioCache
{
    internal AudioCache() { }

    // Loads on first use; null when the name has no row or its clip cannot be loaded.
    public AudioClip GetAudioClip(string audioName) { return Get(audioName, true); }
    // Only a clip already loaded; never loads.
    public AudioClip GetExistAudioClip(string audioName) { return Get(audioName, false); }

    static AudioClip Get(string audioName, bool load)
    {
        int kind;
        int id = NativeGetAudioClip(audioName, load, out kind);
        return (AudioClip)NativeObjects.Wrap(id, kind);
    }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern int NativeGetAudioClip(string audioName, bool load, out int kind);
}

// The audio manager's channel pool.
public sealed class AudioChannels
{
    public const int SOUND_CHANNEL_CNT = 8;
    public const int MUSIC_CHANNEL_CNT = 4;

    internal AudioChannels() { }

    public void Initialize() { NativeInitialize(); }
    public void PlaySound(AudioClip clip, bool loop, bool fadeIn) { NativePlaySound(Id(clip), loop, fadeIn); }
    public void PlayMusic(AudioClip clip, bool loop, bool fadeIn, int channelId, bool pauseOther) { NativePlayMusic(Id(clip), loop, fadeIn, channelId, pauseOther); }
    public void StopSound(AudioClip clip) { NativeStopOrPause(Id(clip), false); }
    public void PauseSound(AudioClip clip) { NativeStopOrPause(Id(clip), true); }
    public void StopAll() { NativeStopAll(); }
    public AudioChannelItem GetIdleMusicChannel(int channel)
    {
        int kind;
        int id = NativeGetIdleMusicChannel(channel, out kind);
        return (AudioChannelItem)NativeObjects.Wrap(id, kind);
    }
    public void UpdateSoundVolume(float factor) { NativeUpdateVolume(false, factor); }
    public void UpdateMusicVolume(float factor) { NativeUpdateVolume(true, factor); }

    // Fresh lists of the live channels; empty before Initialize.
    public List<AudioChannelItem> m_soundList { get { return List(false); } }
    public List<AudioChannelItem> m_musicList { get { return List(true); } }
    public SceneObject m_rootObj
    {
        get
        {
            int kind;
            int id = NativeRoot(out kind);
            return (SceneObject)NativeObjects.Wrap(id, kind);
        }
    }

    static int Id(AudioClip clip) { return clip == null ? 0 : clip.m_id; }
    static List<AudioChannelItem> List(bool music)
    {
        var list = new List<AudioChannelItem>();
        for (int i = 0, n = NativeCount(music); i < n; i++)
        {
            int kind;
            int id = NativeChannelAt(music, i, out kind);
            if (id != 0) list.Add((AudioChannelItem)NativeObjects.Wrap(id, kind));
        }
        return list;
    }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeInitialize();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativePlaySound(int clip, bool loop, bool fadeIn);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativePlayMusic(int clip, bool loop, bool fadeIn, int channelId, bool pauseOther);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeStopOrPause(int clip, bool pause);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeStopAll();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int NativeGetIdleMusicChannel(int channel, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeUpdateVolume(bool music, float factor);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int NativeCount(bool music);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int NativeChannelAt(bool music, int index, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int NativeRoot(out int kind);
}

// One channel of the pool: a component with its own audio source.
public sealed class AudioChannelItem : Component
{
    public enum AudioType { Sound = 0, Music = 1 }

    internal AudioChannelItem(int id) : base(id) { }

    public void Play(AudioClip clip, bool loop, bool fadeIn) { NativePlay(m_id, clip == null ? 0 : clip.m_id, loop, fadeIn); }
    public void Stop(bool fadeOut) { NativeStopOrPause(m_id, false, fadeOut); }
    public void Pause(bool fadeOut) { NativeStopOrPause(m_id, true, fadeOut); }
    public bool IsPlaying() { return NativeIsPlaying(m_id); }
    public void UpdateVolume(float factor) { NativeUpdateVolume(m_id, factor); }
    public float baseVolume { get { return GetBaseVolume(m_id); } set { SetBaseVolume(m_id, value); } }
    public AudioClip curClip
    {
        get
        {
            int kind;
            int id = GetCurClip(m_id, out kind);
            return (AudioClip)NativeObjects.Wrap(id, kind);
        }
    }
    public AudioType audioType { get { return (AudioType)GetAudioType(m_id); } set { SetAudioType(m_id, (int)value); } }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativePlay(int id, int clip, bool loop, bool fadeIn);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeStopOrPause(int id, bool pause, bool fadeOut);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool NativeIsPlaying(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeUpdateVolume(int id, float factor);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetBaseVolume(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetBaseVolume(int id, float volume);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetCurClip(int id, out int kind);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetAudioType(int id);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void SetAudioType(int id, int type);
}

// Sounds and music by audio name ("bg.wav") on the native channel pool. Call Init once before
// playing anything.
public sealed class AudioMgr
{
    public static AudioMgr instance { get; } = new AudioMgr();

    AudioMgr() { }

    public readonly AudioCfg m_cfg = new AudioCfg();
    public readonly AudioChannels m_channalMgr = new AudioChannels();
    public readonly AudioCache m_cache = new AudioCache();
    public float m_soundVolumeFactor { get { return GetVolumeFactor(false); } }
    public float m_musicVolumeFactor { get { return GetVolumeFactor(true); } }

    public void Init() { NativeInit(); }
    public void PlaySound(string audioName) { NativePlaySoundEx(audioName, false, false); }
    public void PlaySoundEx(string audioName, bool loop, bool fadeIn) { NativePlaySoundEx(audioName, loop, fadeIn); }
    public void PlayMusic(string audioName, bool loop, bool fadeIn, bool pauseOther) { NativePlayMusic(audioName, loop, fadeIn, pauseOther); }
    public void StopSound(string audioName) { NativeStopOrPause(audioName, false); }
    public void PauseSound(string audioName) { NativeStopOrPause(audioName, true); }
    public void StopAll() { NativeStopAll(); }
    public void UpdateSoundVolume(float factor) { NativeUpdateVolume(false, factor); }
    public void UpdateMusicVolume(float factor) { NativeUpdateVolume(true, factor); }
    // Null (after "null == audioCfg, name: " + audioName is logged) when the table has no row.
    public AudioCfgItem GetCfgItem(string audioName) { return AudioCfgItem.Find(audioName); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeInit();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativePlaySoundEx(string audioName, bool loop, bool fadeIn);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativePlayMusic(string audioName, bool loop, bool fadeIn, bool pauseOther);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeStopOrPause(string audioName, bool pause);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeStopAll();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeUpdateVolume(bool music, float factor);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetVolumeFactor(bool music);
}
