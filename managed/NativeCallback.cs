using System;
using System.Runtime.CompilerServices;

// A parameterless framework callback handed to the script as an Action. Invoking it runs the
// native callback; an error it raises is logged by the host and does not reach the script.
sealed class NativeCallback
{
    readonly int m_id;

    NativeCallback(int id) { m_id = id; }

    ~NativeCallback() { ReleaseNative(m_id); }

    static Action Make(int id) { return new NativeCallback(id).Run; }

    void Run() { RunNative(m_id); }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void RunNative(int id);
    // Called on the finalizer thread.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void ReleaseNative(int id);
}
