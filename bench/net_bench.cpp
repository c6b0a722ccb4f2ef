// The game-server round trip through ClientNet beside a raw asio client, both against the same
// in-process dev game server on loopback, in one run:
//   ClientNetSayHello   "sayhello" through ClientNet, frames stepped back to back
//   RawAsioSayHello     the same request bytes over a blocking asio socket
// Each reports requests per second and the p50 and p99 round trip. Frame cutting of a 64 KiB
// stream of 100-byte frames is timed beside memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "framework/net/client_net.h"
#include "framework/net/frame_cutter.h"
#include "framework/net/sproto/sproto_builtin.h"
#include "tools/game-server/game_server.h"

namespace {

using Clock = std::chrono::steady_clock;

GameServer& Server() {
  static GameServer* server = [] {
    engine::Log::SetTerminalOutput(false);
    auto* made = new GameServer(GameServerOptions{});  // lives for the whole run
    if (!made->Start().empty()) std::abort();
    return made;
  }();
  return *server;
}

void ReportLatencies(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  state.SetItemsProcessed(static_cast<int64_t>(micros.size()));
}

void ClientNetSayHello(benchmark::State& state) {
  engine::Engine::Reset();
  ClientNet* client = ClientNet::instance();
  client->Init();
  int answers = 0;
  ProtocolProcessor::AddCallback(SpRpcOp::Response, "sayhello",
                                 ProtocolCallback::Keyed(&answers, 1, [&](const std::string&, const SpObject*) { ++answers; }));
  (void)client->Connect("127.0.0.1", Server().Port(), false);
  while (!client->isConnect()) engine::Engine::Step(0.01);
  SpObject arg(SpObject::ArgType::Table, {"what", "bench"});
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    const int want = answers + 1;
    const auto start = Clock::now();
    client->Send("sayhello", &arg);
    // Each frame's time passes the dispatch interval, so every frame takes what arrived; the
    // yield lets the network thread run on a busy machine, as a frame's wait would.
    while (answers < want) {
      engine::Engine::Step(0.07);
      std::this_thread::yield();
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  ReportLatencies(state, micros);
  client->Close();
  engine::Engine::Reset();
}

void RawAsioSayHello(benchmark::State& state) {
  auto rpc = SpRpc::Create(SpTypeManager::Import(s2c::sproto).manager, "package");
  rpc->Attach(SpTypeManager::Import(c2s::sproto).manager);
  SpObject arg(SpObject::ArgType::Table, {"what", "bench"});
  auto payload = rpc->Request("sayhello", &arg, 1);
  const std::vector<uint8_t> request = FramePayload(payload->Content());

  asio::io_context context;
  asio::ip::tcp::socket socket(context);
  socket.connect({asio::ip::make_address_v4("127.0.0.1"), static_cast<uint16_t>(Server().Port())});
  socket.set_option(asio::ip::tcp::no_delay(true));
  std::vector<uint8_t> answer(8192);
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    const auto start = Clock::now();
    asio::write(socket, asio::buffer(request));
    uint8_t length[2];
    asio::read(socket, asio::buffer(length));
    asio::read(socket, asio::buffer(answer.data(), static_cast<size_t>((length[0] << 8) | length[1])));
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  ReportLatencies(state, micros);
}

std::vector<uint8_t> FrameStream() {
  std::vector<uint8_t> stream;
  const std::vector<uint8_t> payload(98, 0x5A);
  while (stream.size() + 100 <= 64 * 1024) {
    auto frame = FramePayload(payload);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  return stream;
}

void FrameCutting(benchmark::State& state) {
  const std::vector<uint8_t> stream = FrameStream();
  FrameCutter cutter;
  PackageQueue queue;
  std::vector<SpStream> frames;
  for (auto _ : state) {
    // Receives of up to 8 KiB, as the socket delivers them.
    (void)cutter.FeedBytes(stream, queue);
    queue.getCmdListAndClear(frames);
    benchmark::DoNotOptimize(frames.data());
    frames.clear();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

void MemcpyPeer(benchmark::State& state) {
  const std::vector<uint8_t> stream = FrameStream();
  std::vector<uint8_t> copy(stream.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), stream.data(), stream.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

BENCHMARK(ClientNetSayHello)->Iterations(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RawAsioSayHello)->Iterations(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(FrameCutting);
BENCHMARK(MemcpyPeer);

}  // namespace

BENCHMARK_MAIN();
