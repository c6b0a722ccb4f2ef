using System;
using System.Diagnostics;
using System.Runtime.CompilerServices;

// The framework's logger as the script sees it; every call lands in the native GameLogger.
public static class GameLogger
{
    public static bool s_debugLogEnable { get { return GetSwitch(0); } set { SetSwitch(0, value); } }
    public static bool s_warningLogEnable { get { return GetSwitch(1); } set { SetSwitch(1, value); } }
    public static bool s_errorLogEnable { get { return GetSwitch(2); } set { SetSwitch(2, value); } }

    public static void Log(object message, Ondrel.Engine.Object context = null) { Write(0, Text(message), Ondrel.Engine.Object.IdOf(context)); }
    public static void LogFormat(string format, params object[] args) { Write(0, string.Format(format, args), 0); }
    public static void LogWarning(object message, Ondrel.Engine.Object context = null) { Write(1, Text(message), Ondrel.Engine.Object.IdOf(context)); }

    // Always carries the script's call stack, below the message.
    public static void LogError(object message, Ondrel.Engine.Object context = null)
    {
        string stack = new StackTrace(1, true).ToString();
        Write(2, Text(message) + "\n" + stack, Ondrel.Engine.Object.IdOf(context));
    }

    public static void LogRed(object message, Ondrel.Engine.Object context = null) { Write(3, Text(message), Ondrel.Engine.Object.IdOf(context)); }
    public static void LogGreen(object message, Ondrel.Engine.Object context = null) { Write(4, Text(message), Ondrel.Engine.Object.IdOf(context)); }
    public static void LogYellow(object message, Ondrel.Engine.Object context = null) { Write(5, Text(message), Ondrel.Engine.Object.IdOf(context)); }
    public static void LogCyan(object message, Ondrel.Engine.Object context = null) { Write(6, Text(message), Ondrel.Engine.Object.IdOf(context)); }

    static string Text(object message) { return message == null ? "" : message.ToString(); }

    // level: 0 log, 1 warning, 2 error, 3..6 red, green, yellow, cyan.
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void Write(int level, string text, int contextId);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern bool GetSwitch(int which);
    [MethodImpl(MethodImplOptions.InternalCall)]
    static extern void SetSwitch(int which, bool enabled);
}
