// Arbitrary bytes through the receive path: cut into frames in chunks of the sizes the input
// chooses, then decoded and dispatched as the connection does each frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/log/log.h"
#include "framework/net/frame_cutter.h"
#include "framework/net/protocol_processor.h"
#include "framework/net/sproto/sp_rpc.h"
#include "framework/net/sproto/sproto_builtin.h"

namespace {

SpRpc& Rpc() {
  static std::unique_ptr<SpRpc> rpc = [] {
    engine::Log::SetTerminalOutput(false);
    auto made = SpRpc::Create(SpTypeManager::Import(s2c::sproto).manager, "package");
    made->Attach(SpTypeManager::Import(c2s::sproto).manager);
    return made;
  }();
  return *rpc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  SpRpc& rpc = Rpc();
  // Responses to these sessions decode as "sayhello" answers.
  for (int session = 1; session <= 4; ++session) rpc.AddSession(session, nullptr, 1);
  static ProtocolProcessor processor;
  const size_t chunk = 1 + data[0] % 64;
  std::span<const uint8_t> rest(data + 1, size - 1);
  FrameCutter cutter;
  PackageQueue queue;
  while (!rest.empty()) {
    const size_t take = std::min(chunk, rest.size());
    if (cutter.FeedBytes(rest.first(take), queue).oversize >= 0) break;
    rest = rest.subspan(take);
  }
  std::vector<SpStream> frames;
  queue.getCmdListAndClear(frames);
  for (const SpStream& frame : frames) {
    if (auto result = rpc.Dispatch(frame)) processor.onRecvData(*result);
  }
  return 0;
}
