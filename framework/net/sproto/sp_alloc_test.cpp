// Heap use of the value model and of SpRpc. This program counts global allocations and their
// bytes while a flag is up.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "framework/net/sproto/sp_codec.h"
#include "framework/net/sproto/sp_packer.h"
#include "framework/net/sproto/sp_rpc.h"
#include "framework/net/sproto/sproto_builtin.h"

namespace {
std::atomic<bool> s_counting{false};
std::atomic<long> s_allocations{0};
std::atomic<long> s_bytes{0};
}  // namespace

// The replacements pair malloc with free on purpose; GCC 12 misreads them once inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  // Relaxed order is enough: the counters are plain tallies and no other data is published through
  // them.
  if (s_counting.load(std::memory_order_relaxed)) {
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    s_bytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
  }
  // malloc(0) may return null, which operator new must not do on success, so a zero size asks for
  // one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Both delete forms have to use free, because the memory came from malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Counts for as long as it lives, so an ASSERT that leaves the scope early still lowers the flag.
// Its state is global: a second counter alive at the same time would zero the first one's tallies
// and stop its counting.
struct AllocationCounter {
  AllocationCounter() {
    s_allocations = 0;
    s_bytes = 0;
    s_counting = true;
  }
  ~AllocationCounter() { s_counting = false; }
  long Count() const { return s_allocations.load(); }
  long Bytes() const { return s_bytes.load(); }
};

// Writes to a volatile pointer must be kept, so the compiler cannot drop the new and delete pair
// that the next test counts.
std::vector<int>* volatile s_escape = nullptr;

TEST(SprotoAllocation, TheCounterSeesAllocations) {
  AllocationCounter counter;
  s_escape = new std::vector<int>(64);
  delete s_escape;
  // One allocation is the vector object, the other its buffer of 64 ints. Deletes are not counted.
  EXPECT_EQ(counter.Count(), 2);
  EXPECT_GE(counter.Bytes(), static_cast<long>(64 * sizeof(int)));
}

TEST(SprotoAllocation, TenThousandIntegersDecodeIntoUnder100KB) {
  SpImportResult imported = SpTypeManager::Import(".Ints { ints 0 : *integer }");
  ASSERT_TRUE(imported) << imported.error;
  const SpType& type = *imported.manager->GetType("Ints");
  // At 8 bytes each, 10000 integers take 80000 of the 102400 bytes allowed. The budget leaves
  // about 10 bytes per element, so it holds only while the array is decoded into packed storage.
  SpObject value(SpObject::ArgType::Table, {});
  SpObject ints = SpObject::CreateArray();
  for (int i = 0; i < 10000; ++i) ints.Append(i * 7919 - 40000000);
  value.Insert("ints", std::move(ints));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(SpCodec::EncodeAppend(type, value, bytes).ok);

  SpObject decoded;
  long used = 0;
  {
    AllocationCounter counter;
    ASSERT_TRUE(SpCodec::DecodeFrom(type, bytes, decoded).ok);
    // Read before the scope ends, so that the comparisons below run with counting off.
    used = counter.Bytes();
  }
  EXPECT_LT(used, 100 * 1024);
  EXPECT_EQ(decoded, value);
}

// Request into the caller's stream and Dispatch of the answer, round after round.
TEST(SprotoAllocation, RequestAndDispatchAllocateNothingInSteadyState) {
  std::unique_ptr<SpRpc> rpc = SpRpc::Create(SpTypeManager::Import(s2c::sproto).manager, "package");
  ASSERT_TRUE(rpc);
  ASSERT_TRUE(rpc->Attach(c2s::sproto));
  const SpProtocol* hello = rpc->AttachTypeManager()->GetProtocolByName("sayhello");
  SpObject args(SpObject::ArgType::Table, {"what", "hi, i am c#"});

  // The server's answer for a session: header {session}, body {error_code, msg}.
  auto answer = [&](int session) {
    SpObject header(SpObject::ArgType::Table, {"session", session});
    SpObject body(SpObject::ArgType::Table, {"error_code", 0, "msg", "a reply longer than sixteen bytes"});
    // Header and body are appended to one buffer and packed together as a single message.
    std::vector<uint8_t> unpacked, packed;
    EXPECT_TRUE(SpCodec::EncodeAppend(*rpc->HeaderType(), header, unpacked).ok);
    EXPECT_TRUE(SpCodec::EncodeAppend(*hello->Response, body, unpacked).ok);
    SpPacker::Pack(unpacked, packed);
    SpStream stream(static_cast<int>(packed.size()));
    stream.Write(packed);
    stream.Rewind();
    return stream;
  };
  constexpr int SESSIONS = 8;
  std::vector<SpStream> answers;
  for (int s = 1; s <= SESSIONS; ++s) answers.push_back(answer(s));

  SpStream output(SpStream::DEFAULT_SIZE);
  // An ASSERT in here only leaves the lambda, so after a failure the later rounds still run. All
  // eight requests go out before the first answer, so eight sessions are pending at once, and each
  // round reuses the same session numbers and answer streams.
  auto round = [&] {
    for (int s = 1; s <= SESSIONS; ++s) {
      output.Reset();
      ASSERT_TRUE(rpc->Request("sayhello", &args, s, output));
    }
    for (int s = 1; s <= SESSIONS; ++s) {
      std::optional<SpRpcResult> result = rpc->Dispatch(answers[static_cast<size_t>(s - 1)]);
      ASSERT_TRUE(result && result->Arg);
      ASSERT_EQ(result->Protocol, hello);
      const SpObject* msg = result->Arg->Get("msg");
      ASSERT_TRUE(msg);
      ASSERT_EQ(msg->AsString(), "a reply longer than sixteen bytes");
    }
  };
  // Warm-up rounds let buffers reach their lasting size first; the 100 counted rounds, 800
  // requests and 800 dispatches, must then allocate nothing.
  for (int i = 0; i < 3; ++i) round();
  AllocationCounter counter;
  for (int i = 0; i < 100; ++i) round();
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_EQ(rpc->PendingSessionCount(), 0u);
}

}  // namespace
