using System.Runtime.CompilerServices;

// A row of the audio table "audioConfig", copied out of the native table.
public sealed class AudioCfgItem
{
    public int id;
    public string name;
    public float volume;
    public int channel;
}

// Sounds and music by audio name ("bg.wav") on the native channel pool. Call Init once before
// playing anything.
public sealed class AudioMgr
{
    public static AudioMgr instance { get; } = new AudioMgr();

    AudioMgr() { }

    public float m_soundVolumeFactor { get { return GetSoundVolumeFactor(); } }
    public float m_musicVolumeFactor { get { return GetMusicVolumeFactor(); } }

    public void Init() { NativeInit(); }
    public void PlaySound(string audioName) { NativePlaySoundEx(audioName, false, false); }
    public void PlaySoundEx(string audioName, bool loop, bool fadeIn) { NativePlaySoundEx(audioName, loop, fadeIn); }
    public void PlayMusic(string audioName, bool loop, bool fadeIn, bool pauseOther) { NativePlayMusic(audioName, loop, fadeIn, pauseOther); }
    public void StopSound(string audioName) { NativeStopSound(audioName); }
    public void PauseSound(string audioName) { NativePauseSound(audioName); }
    public void StopAll() { NativeStopAll(); }
    public void UpdateSoundVolume(float factor) { NativeUpdateSoundVolume(factor); }
    public void UpdateMusicVolume(float factor) { NativeUpdateMusicVolume(factor); }

    // Null (after "null == audioCfg, name: " + audioName is logged) when the table has no row.
    public AudioCfgItem GetCfgItem(string audioName)
    {
        int id, channel;
        float volume;
        if (!NativeGetCfgItem(audioName, out id, out volume, out channel)) return null;
        return new AudioCfgItem { id = id, name = audioName, volume = volume, channel = channel };
    }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeInit();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativePlaySoundEx(string audioName, bool loop, bool fadeIn);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativePlayMusic(string audioName, bool loop, bool fadeIn, bool pauseOther);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeStopSound(string audioName);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativePauseSound(string audioName);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeStopAll();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool NativeGetCfgItem(string audioName, out int id, out float volume, out int channel);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeUpdateSoundVolume(float factor);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeUpdateMusicVolume(float factor);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetSoundVolumeFactor();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern float GetMusicVolumeFactor();
}
