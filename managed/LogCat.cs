using System.Runtime.CompilerServices;

// The on-screen log console of test builds.
public sealed class LogCat
{
    public static LogCat Instance { get; } = new LogCat();

    LogCat() { }

    // false forbids the four-finger gesture and hides the console; true allows it.
    public void SetOpenLogCat(bool b) { SetOpenLogCatNative(b); }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetOpenLogCatNative(bool b);
}
