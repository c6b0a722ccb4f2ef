using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

public enum NetState
{
    ConnectStart = 0,
    ConnectSuccess = 1,
    ConnectFail = 2,
    Disconnect = 3,
    ResendStart = 4,
    ResendSuccess = 5,
    ResendFail = 6,
    Error = 7,
}

public interface INetStateListener
{
    // param: the receive error's message for Error from the receive path, otherwise null.
    void OnNetStateChanged(NetState state, string param);
}

// A request argument or an answer: a flat table of text and integer fields.
public class SpTable
{
    readonly Dictionary<string, string> m_texts = new Dictionary<string, string>();
    readonly Dictionary<string, long> m_integers = new Dictionary<string, long>();

    public SpTable Set(string key, string text)
    {
        if (key == null || text == null) throw new ArgumentNullException(key == null ? "key" : "text");
        m_texts[key] = text;
        return this;
    }
    public string GetText(string key, string defaultValue = "") { string v; return m_texts.TryGetValue(key, out v) ? v : defaultValue; }
    public long GetInteger(string key, long defaultValue = 0) { long v; return m_integers.TryGetValue(key, out v) ? v : defaultValue; }
    public bool Has(string key) { return m_texts.ContainsKey(key) || m_integers.ContainsKey(key); }

    internal void SetInteger(string key, long value) { m_integers[key] = value; }
    internal string[] TextKeys() { return new List<string>(m_texts.Keys).ToArray(); }
    internal string[] TextValues() { return new List<string>(m_texts.Values).ToArray(); }
}

// The game-server connection as the script sees it: one native ClientNet shared with the framework.
// Callbacks and listeners run on the main thread during the frame's network step.
public class ClientNet
{
    static ClientNet s_instance;
    public static ClientNet instance { get { if (s_instance == null) s_instance = new ClientNet(); return s_instance; } }

    // "HOST:PORT" the client was started with, or empty.
    public static string gameServer { get { return NativeGameServer(); } }

    // A response callback stays registered for every later answer of its protocol.
    static readonly Dictionary<string, List<Action<string, SpTable>>> s_callbacks = new Dictionary<string, List<Action<string, SpTable>>>();
    static readonly List<INetStateListener> s_listeners = new List<INetStateListener>();
    static SpTable s_answer;

    public bool isConnect { get { return NativeIsConnect(); } }

    // False while the connect is pending; the outcome arrives as ConnectSuccess or ConnectFail.
    public bool Connect(string ip, int port, bool isReconnect) { return NativeConnect(ip, port, isReconnect); }
    public void Send(string proto, SpTable arg) { Send(proto, arg, null); }
    public void Send(string proto, SpTable arg, Action<string, SpTable> callback)
    {
        if (proto == null) throw new ArgumentNullException("proto");
        if (arg == null) arg = new SpTable();
        if (callback != null)
        {
            List<Action<string, SpTable>> list;
            if (!s_callbacks.TryGetValue(proto, out list)) s_callbacks[proto] = list = new List<Action<string, SpTable>>();
            if (!list.Contains(callback)) list.Add(callback);
        }
        NativeSend(proto, arg.TextKeys(), arg.TextValues(), callback != null);
    }
    public void AddNetStateListener(INetStateListener listener)
    {
        if (listener == null) throw new ArgumentNullException("listener");
        if (!s_listeners.Contains(listener)) s_listeners.Add(listener);
        NativeListenToStates();
    }
    public void RemoveNetStateListener(INetStateListener listener) { s_listeners.Remove(listener); }
    public void Disconnect() { NativeDisconnect(); }
    public void Close() { NativeClose(); }

    static void DispatchState(int state, string param)
    {
        foreach (INetStateListener listener in s_listeners.ToArray())
        {
            try { listener.OnNetStateChanged((NetState)state, param); }
            catch (Exception e) { GameLogger.LogError("net state listener failed: " + e); }
        }
    }
    static void BeginAnswer(string proto) { s_answer = new SpTable(); }
    static void AnswerText(string key, string text) { s_answer.Set(key, text); }
    static void AnswerInteger(string key, long value) { s_answer.SetInteger(key, value); }
    static void EndAnswer(string proto)
    {
        SpTable answer = s_answer;
        s_answer = null;
        List<Action<string, SpTable>> list;
        if (!s_callbacks.TryGetValue(proto, out list)) return;
        foreach (Action<string, SpTable> callback in list.ToArray()) callback(proto, answer);
    }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool NativeConnect(string ip, int port, bool isReconnect);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern bool NativeIsConnect();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeSend(string proto, string[] keys, string[] values, bool withCallback);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeListenToStates();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeDisconnect();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeClose();
    [MethodImpl(MethodImplOptions.InternalCall)] static extern string NativeGameServer();
}
