using System.Runtime.CompilerServices;

namespace Ondrel.Engine
{
    // A decoded sound: interleaved samples at its own rate.
    public sealed class AudioClip : Asset
    {
        internal AudioClip(int id) : base(id) { }

        public int channels { get { return GetChannels(m_id); } }
        public int frequency { get { return GetFrequency(m_id); } }
        public int samples { get { return GetSamples(m_id); } }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetChannels(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetFrequency(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int GetSamples(int id);
    }
}
