using System;

namespace HotFix_Project
{
    // Connects to the game server the client was given and says hello once connected.
    public class NetHello : INetStateListener
    {
        static NetHello s_started;

        // Does nothing when the client has no game server.
        public static void Start()
        {
            string server = ClientNet.gameServer;
            if (string.IsNullOrEmpty(server) || s_started != null) return;
            int colon = server.LastIndexOf(':');
            int port;
            if (colon <= 0 || !int.TryParse(server.Substring(colon + 1), out port))
            {
                GameLogger.LogError("[NetHello]bad game server \"" + server + "\", want HOST:PORT");
                return;
            }
            s_started = new NetHello();
            ClientNet.instance.AddNetStateListener(s_started);
            ClientNet.instance.Connect(server.Substring(0, colon), port, false);
            GameLogger.Log("[NetHello]connecting to " + server);
        }

        public void OnNetStateChanged(NetState state, string param)
        {
            GameLogger.Log("[NetHello]state " + state + (param == null ? "" : " " + param));
            if (state == NetState.ConnectSuccess)
                ClientNet.instance.Send("sayhello", new SpTable().Set("what", "hello from the script"), OnHello);
        }

        public static void SayHelloAgain()
        {
            ClientNet.instance.Send("sayhello", new SpTable().Set("what", "again"), OnHello);
        }

        static void OnHello(string proto, SpTable answer)
        {
            GameLogger.LogGreen("[NetHello]" + proto + " answered " + answer.GetInteger("error_code", -1) + ": " + answer.GetText("msg"));
        }
    }
}
