using System.Runtime.CompilerServices;

// Constants and process-wide settings shared with the native AppConst.
public static class AppConst
{
    public const string National = "CN";
    public const string MailNation = "PE";
    public const bool ExampleMode = false;
    public const int TimerInterval = 1;
    public const int GameFrameRate = 60;
    public const string AppName = "Moravane";
    public const string ExtName = ".bundle";
    public const string AppPrefix = "Moravane_";

    public static bool DebugMode { get { return GetDebugMode(); } set { SetDebugMode(value); } }

    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetDebugMode();
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetDebugMode(bool value);
}
