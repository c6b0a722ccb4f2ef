using System.Runtime.CompilerServices;

// The script's view of the native script host.
public sealed class HotFixMgr
{
    public static HotFixMgr Instance { get; } = new HotFixMgr();

    HotFixMgr() { }

    // Tells the host that Init's work is done: from now on the frame hooks are forwarded.
    public void OnCompleteHotFix() { NativeOnCompleteHotFix(); }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void NativeOnCompleteHotFix();
}
