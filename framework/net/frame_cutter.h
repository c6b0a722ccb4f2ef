#pragma once
// Cuts frames (u16 big-endian payload length, then the payload) out of the receive stream.
// The buffer is fixed: the unparsed tail of the stream sits at its start, so a frame longer
// than MAX_PAYLOAD can never be completed and is reported instead.
//
// One cutter serves one socket's receive session, on one thread at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "framework/net/package_queue.h"

class FrameCutter {
 public:
  static constexpr int RECV_BUFFER_SIZE = 8192;
  static constexpr int MAX_PAYLOAD = RECV_BUFFER_SIZE - 2;

  struct Result {
    int frames = 0;        // frames pushed by this call
    int oversize = -1;     // the length field of a frame that cannot fit, or -1
  };

  // Free space after the unparsed bytes; empty only after an oversize frame.
  std::span<uint8_t> Room();
  // count bytes were written at the start of Room(): pushes each whole payload, in order, as
  // its own stream, and keeps a partial frame for the next call. Stops at an oversize frame.
  Result Feed(size_t count, PackageQueue& queue);
  // Copies bytes into Room() and feeds them, as many as fit; for tests and tools.
  Result FeedBytes(std::span<const uint8_t> bytes, PackageQueue& queue);

  int Buffered() const { return m_recvOffset; }

 private:
  std::array<uint8_t, RECV_BUFFER_SIZE> m_recvBuffer{};
  int m_recvOffset = 0;
  int m_read = 0;
  std::vector<SpStream> m_batch;  // frames of one Feed, handed over under one lock
};
