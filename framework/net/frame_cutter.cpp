/*
 * Turns raw received bytes into separate payload streams for a queue. Bytes are written into
 * Room(), then Feed cuts whole frames and slides the unfinished rest to the front, which is where
 * the next Room() starts from. FeedBytes repeats that pair of steps for input already in memory.
 */
#include "framework/net/frame_cutter.h"

#include <algorithm>
#include <cstring>
#include <vector>

std::span<uint8_t> FrameCutter::Room() {
  return {m_recvBuffer.data() + m_recvOffset, static_cast<size_t>(RECV_BUFFER_SIZE - m_recvOffset)};
}

FrameCutter::Result FrameCutter::Feed(size_t count, PackageQueue& queue) {
  Result result;
  m_recvOffset += static_cast<int>(std::min(count, static_cast<size_t>(RECV_BUFFER_SIZE - m_recvOffset)));
  m_read = 0;
  while (m_recvOffset - m_read > 1) {
    // The high byte comes first: 0x01 0x2C gives 300.
    const int n = (m_recvBuffer[m_read] << 8) | m_recvBuffer[m_read + 1];
    // Tested before waiting for the rest, since a frame over 8190 bytes would be waited for
    // without end.
    if (n > MAX_PAYLOAD) {
      result.oversize = n;
      break;
    }
    if (m_recvOffset - m_read < n + 2) break;
    const uint8_t* payload = m_recvBuffer.data() + m_read + 2;
    // The payload is copied out because the memmove below overwrites this part of the buffer.
    SpStream frame(std::vector<uint8_t>(payload, payload + n));
    frame.SetTail(n);
    m_batch.push_back(std::move(frame));
    ++result.frames;
    m_read += n + 2;
  }
  if (!m_batch.empty()) queue.pushCmds(m_batch);
  if (m_read > 0) {
    // The two ranges can overlap, so memcpy would not do. After an oversize break the offending
    // length field moves to the front, and the next Feed reports it again.
    std::memmove(m_recvBuffer.data(), m_recvBuffer.data() + m_read, static_cast<size_t>(m_recvOffset - m_read));
    m_recvOffset -= m_read;
    m_read = 0;
  }
  return result;
}

FrameCutter::Result FrameCutter::FeedBytes(std::span<const uint8_t> bytes, PackageQueue& queue) {
  Result total;
  while (!bytes.empty() && total.oversize < 0) {
    // Asked for again on each turn, because Feed moves the tail and so the free space.
    std::span<uint8_t> room = Room();
    if (room.empty()) break;
    size_t take = std::min(room.size(), bytes.size());
    std::memcpy(room.data(), bytes.data(), take);
    bytes = bytes.subspan(take);
    Result step = Feed(take, queue);
    total.frames += step.frames;
    total.oversize = step.oversize;
  }
  return total;
}
