/*
 * Runs the network client against a server by stepping the engine itself, either as a series of
 * single hello requests or as a demo that passes only after a reconnect. ProbeSession is the
 * shared core: it sends labelled requests, and the callbacks registered through On pair each
 * answer with the oldest pending label. A drop or a failed connect just sets a flag when it is
 * notified; FramesUntil acts on the flags between steps, so nothing progresses unless it is being
 * called.
 */
#include "apps/client/net_probe.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <ostream>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/format.h"
#include "framework/net/client_net.h"
#include "framework/net/net_data_analysis.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double FRAME_SECONDS = 1.0 / 60;

std::string Milliseconds(Clock::duration d) {
  return engine::Format("{0:N2} ms", std::chrono::duration<double, std::milli>(d).count());
}

// Steps frames, prints state changes, reconnects after a drop (resending on success) and
// times requests from send to answer.
class ProbeSession : public INetStateListener {
 public:
  ProbeSession(const NetEndpoint& server, std::ostream& out) : m_server(server), m_out(out) {
    m_client = ClientNet::instance();
  }
  // The client keeps its listeners and the processor its callbacks: both go with it, so
  // nothing calls into this session afterwards.
  ~ProbeSession() {
    for (auto& [op, proto, callback] : m_callbacks) ProtocolProcessor::RemoveCallback(op, proto, callback);
    engine::DestroyImmediate(m_client->GetSceneObject());
  }

  void On(SpRpcOp op, const std::string& proto, ProtocolCallback callback) {
    ProtocolProcessor::AddCallback(op, proto, callback);
    // Kept because RemoveCallback needs the same op, protocol and callback that were registered.
    m_callbacks.emplace_back(op, proto, std::move(callback));
  }

  void OnNetStateChanged(NetState state, const NetStateValue& param) override {
    m_out << "client: state " << NetStateName(state) << (param ? " (" + *param + ")" : "") << "\n";
    if (state == NetState::ConnectSuccess) {
      ++m_connects;
      // False for the first connect, which has nothing to resend; once a drop has set it, it stays
      // set and every later success resends. The cache length is read before Resend, so m_resent
      // adds up what was waiting at that moment.
      if (m_reconnecting) {
        m_resent += m_client->connection().getCachPacksLen();
        m_client->Resend(false);
      }
    }
    // Only noted here. FramesUntil makes the new connection before its next step, outside this
    // notification.
    if (state == NetState::Error || state == NetState::Disconnect) m_wantReconnect = true;
    // Never cleared, so after a failed connect or resend later waits return false unless their
    // condition already holds.
    if (state == NetState::ConnectFail || state == NetState::ResendFail) m_failed = true;
  }

  void Start() {
    m_client->AddNetStateListener(this);
    (void)m_client->Connect(m_server.host, m_server.port, false);
  }

  // Frames until done() or the limit; false on a failed connect or the limit.
  bool FramesUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto until = Clock::now() + limit;
    // The condition is tested before the failure flag and the limit, so something already achieved
    // counts as success even if the connection has failed since.
    while (!done()) {
      if (m_failed || Clock::now() > until) return false;
      if (m_wantReconnect) {
        // Cleared before Connect, so that a drop reported during that call asks for another
        // attempt instead of being wiped out.
        m_wantReconnect = false;
        m_reconnecting = true;
        (void)m_client->Connect(m_server.host, m_server.port, true);
      }
      // Engine time advances by 1/60 s per step while the pause is 200 microseconds, so frame time
      // can run well ahead of real time. The limit is measured in real time.
      engine::Engine::Step(FRAME_SECONDS);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

  void Send(const std::string& proto, const SpObject& arg, const std::string& label) {
    // The clock starts before the send and is not restarted by a resend, so a request caught in a
    // drop shows a round trip that includes the reconnect. Labels must differ between requests, as
    // a repeated one would overwrite this time.
    m_sentAt[label] = Clock::now();
    m_pending.push_back(label);
    m_client->Send(proto, &arg);
  }

  // Called from the response callbacks, which get answers in request order.
  void Answered(const std::string& text) {
    // An answer that comes with nothing pending is neither timed nor counted.
    if (m_pending.empty()) return;
    // Answers carry no label of their own, so the oldest request is taken: with "login" and
    // "get_bag" pending, the first answer is timed as the login.
    const std::string label = m_pending.front();
    m_pending.erase(m_pending.begin());
    const auto took = Clock::now() - m_sentAt[label];
    m_roundTrips.push_back(took);
    m_answers[label] += 1;
    m_out << "client: " << label << " answered in " << Milliseconds(took) << ": " << text << "\n";
  }

  ClientNet* client() { return m_client; }
  const std::vector<std::string>& pending() const { return m_pending; }
  const std::map<std::string, int>& answers() const { return m_answers; }
  const std::vector<Clock::duration>& roundTrips() const { return m_roundTrips; }
  int connects() const { return m_connects; }
  int resent() const { return m_resent; }

 private:
  NetEndpoint m_server;
  std::ostream& m_out;
  // Obtained from ClientNet::instance(), but its scene object is destroyed with the session, so
  // client() must not be kept beyond that.
  ClientNet* m_client = nullptr;
  bool m_wantReconnect = false;
  bool m_reconnecting = false;
  bool m_failed = false;
  // Counts every successful connect including the first, so 2 means one reconnect.
  int m_connects = 0;
  int m_resent = 0;
  std::map<std::string, Clock::time_point> m_sentAt;
  // Labels in the order sent, oldest first; empty means everything sent has been answered.
  std::vector<std::string> m_pending;
  std::map<std::string, int> m_answers;
  std::vector<Clock::duration> m_roundTrips;
  std::vector<std::tuple<SpRpcOp, std::string, ProtocolCallback>> m_callbacks;
};

SpObject Arg(std::initializer_list<std::pair<const char*, SpObject>> fields) {
  SpObject arg;
  for (const auto& [key, value] : fields) arg.Insert(key, value);
  return arg;
}

void PrintRoundTrips(const std::vector<Clock::duration>& trips, std::ostream& out) {
  if (trips.empty()) return;
  std::vector<Clock::duration> sorted = trips;
  std::sort(sorted.begin(), sorted.end());
  // For an even count this is the upper of the two middle values: 8 trips take sorted[4]. A copy
  // is sorted, so the session's list keeps its order of arrival.
  out << "client: " << trips.size() << " round trips, median " << Milliseconds(sorted[sorted.size() / 2]) << ", slowest "
      << Milliseconds(sorted.back()) << " (answers are taken once every 0.06 s of frame time)\n";
}

}  // namespace

engine::Outcome<NetEndpoint> ParseNetEndpoint(std::string_view text) {
  // The last colon splits the text, so a host may contain colons itself: "::1:9000" gives host
  // "::1" and port 9000. A colon at 0 would mean an empty host.
  const size_t colon = text.rfind(':');
  NetEndpoint endpoint;
  if (colon == std::string_view::npos || colon == 0) return engine::Fail("needs HOST:PORT, not '" + std::string(text) + "'");
  endpoint.host = std::string(text.substr(0, colon));
  std::string_view port = text.substr(colon + 1);
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), endpoint.port);
  // "80x" fails because parsing ends before the text does, an empty port fails to parse, and 0 or
  // 70000 is out of range.
  if (ec != std::errc() || end != port.data() + port.size() || endpoint.port < 1 || endpoint.port > 65535)
    return engine::Fail("needs a port from 1 to 65535, not '" + std::string(port) + "'");
  return endpoint;
}

int RunNetProbe(const NetEndpoint& server, int count, std::ostream& out) {
  ProbeSession session(server, out);
  session.client()->Init();
  auto hello = ProtocolCallback::Keyed(&session, 1, [&](const std::string&, const SpObject* answer) {
    session.Answered(SpObject::AsString(answer, "msg", "", false));
  });
  session.On(SpRpcOp::Response, "sayhello", hello);
  session.Start();
  if (!session.FramesUntil([&] { return session.client()->isConnect(); }, std::chrono::seconds(11))) {
    out << "client: no connection to " << server.host << ":" << server.port << "\n";
    return 1;
  }
  for (int i = 1; i <= count; ++i) {
    session.Send("sayhello", Arg({{"what", SpObject("probe " + std::to_string(i))}}), "sayhello " + std::to_string(i));
    // Each hello waits for its answer before the next goes out, so requests never overlap and one
    // lost answer ends the probe.
    if (!session.FramesUntil([&] { return session.pending().empty(); }, std::chrono::seconds(5))) {
      out << "client: sayhello " << i << " got no answer within 5 s\n";
      return 1;
    }
  }
  PrintRoundTrips(session.roundTrips(), out);
  return 0;
}

int RunNetDemo(const NetEndpoint& server, std::ostream& out) {
  auto c2sText = engine::ReadWholeFile(std::string(SAMPLE_PROTOCOL_DIR) + "/game_c2s.sproto");
  auto s2cText = engine::ReadWholeFile(std::string(SAMPLE_PROTOCOL_DIR) + "/game_s2c.sproto");
  if (!c2sText || !s2cText) {
    // Names the first file that failed; the second one's error is read only when the first loaded.
    out << "client: sample protocol missing: " << (c2sText ? s2cText.Error() : c2sText.Error()) << "\n";
    return 1;
  }
  // Switched on before the session exists, so the traffic table printed at the end can cover the
  // run from its first request.
  NetDataAnalysis::SetOpenNetAnalysis(true);
  ProbeSession session(server, out);
  // The server-to-client text goes first, the reverse of the loading order above. Both have the
  // same type, so the compiler would not notice a swap.
  session.client()->Init(*s2cText, *c2sText);
  int pushes = 0;
  auto answered = [&](const char* field) {
    // The literal's address is the key, which differs for the three fields used below. The field
    // pointer is captured by value because the parameter is gone by the time an answer arrives.
    return ProtocolCallback::Keyed(&session, reinterpret_cast<uintptr_t>(field), [&session, field](const std::string& name, const SpObject* answer) {
      std::string text = name;
      if (std::string_view(field) == "items") {
        // The bag's answer is reported by its item count, and a missing answer or list reads as 0
        // items.
        const SpObject* items = answer ? answer->Get("items") : nullptr;
        text += " with " + std::to_string(items ? items->Count() : 0) + " items";
      } else {
        text += " " + SpObject::AsString(answer, field, "", false);
      }
      session.Answered(text);
    });
  };
  session.On(SpRpcOp::Response, "login", answered("name"));
  session.On(SpRpcOp::Response, "get_bag", answered("items"));
  session.On(SpRpcOp::Response, "sayhello", answered("msg"));
  session.On(SpRpcOp::Request, "heartbeat",
             ProtocolCallback::Keyed(&session, 9, [&](const std::string&, const SpObject*) { ++pushes; }));
  session.Start();
  auto settled = [&] { return session.pending().empty(); };
  if (!session.FramesUntil([&] { return session.client()->isConnect(); }, std::chrono::seconds(11))) {
    out << "client: no connection to the game server " << server.host << ":" << server.port << "\n";
    return 1;
  }
  // A push is awaited first, while the connection has answers to spare: the demo server closes
  // a connection after a few answers (the script's own hello may have used one), and a closed
  // connection goes unnoticed until the next send.
  if (!session.FramesUntil([&] { return pushes > 0; }, std::chrono::seconds(10))) {
    out << "client: no heartbeat pushed by the game server " << server.host << ":" << server.port << "\n";
    return 1;
  }
  session.Send("login", Arg({{"token", SpObject("demo")}}), "login");
  // Sent without waiting for the login's answer, so both can be pending at once and Answered
  // depends on their order.
  session.Send("get_bag", Arg({{"page", SpObject(1)}}), "get_bag");
  bool ok = session.FramesUntil(settled, std::chrono::seconds(5));
  // The demo server drops each connection after a few answers; the client keeps asking, sees
  // the send fail, reconnects and resends what was not answered.
  for (int i = 1; ok && i <= 6; ++i) {
    session.Send("sayhello", Arg({{"what", SpObject("demo " + std::to_string(i))}}), "sayhello " + std::to_string(i));
    // Waits up to 100 ms and then goes on even without an answer, since it takes another send to
    // notice a closed connection. The result is ignored because the wait after the loop also fails
    // if the connection has.
    const auto next = Clock::now() + std::chrono::milliseconds(100);
    (void)session.FramesUntil([&] { return settled() || Clock::now() > next; }, std::chrono::seconds(1));
  }
  // Gives resent requests time to be answered; skipped when the login or the bag already failed.
  ok = ok && session.FramesUntil(settled, std::chrono::seconds(15));

  const bool once = std::all_of(session.answers().begin(), session.answers().end(), [](const auto& a) { return a.second == 1; });
  out << "client: game server " << server.host << ":" << server.port << ": " << session.answers().size()
      << " requests answered" << (once ? " once each" : ", some more than once") << ", " << session.connects()
      << " connections, " << session.resent() << " requests resent after a drop, " << pushes << " pushed heartbeats\n";
  PrintRoundTrips(session.roundTrips(), out);
  out << "client: bytes sent " << RemoteConnection::sendCount() << ", received " << RemoteConnection::recvCount() << "\n";
  out << "client: traffic by protocol, sent then received:\n" << NetDataAnalysis::GetInstance().GetDeBugInfo() << "\n";
  // The 8 answers are login, get_bag and six hellos. At least two connects are required, so a run
  // in which the server never dropped the connection returns 1 even with everything answered.
  return ok && once && session.answers().size() == 8 && pushes > 0 && session.connects() >= 2 ? 0 : 1;
}

int RunNetProbeMode(const ClientOptions& options, std::ostream& out, std::ostream& err) {
  auto endpoint = ParseNetEndpoint(options.netProbe);
  if (!endpoint) {
    err << "client: --net-probe " << endpoint.Error() << "\n";
    return 2;
  }
  engine::Log::SetTerminalOutput(false);
  // Plain log lines are left out and the other types go to err, so that out holds the probe's own
  // report. Subscribing before Reset lets messages logged during it through as well.
  engine::Log::SubscribeAnyThread([&err](const std::string& text, const std::string&, engine::LogType type) {
    if (type != engine::LogType::Log) err << engine::LogTypeName(type) << ": " << engine::StripRichText(text) << "\n";
  });
  engine::Engine::Reset();
  return RunNetProbe(*endpoint, options.netProbeCount, out);
}

int RunDemoNetPart(const ClientOptions& options, std::ostream& report) {
  // No game server means the demo has no network part, which counts as success. A malformed
  // address returns 1 here, not the 2 of the probe mode.
  if (options.gameServer.empty()) return 0;
  auto endpoint = ParseNetEndpoint(options.gameServer);
  if (!endpoint) {
    report << "client: --game-server " << endpoint.Error() << "\n";
    return 1;
  }
  return RunNetDemo(*endpoint, report);
}
