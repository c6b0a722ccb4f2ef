/*
 * Downloads one pack into a file named after its md5, carrying on from the bytes an earlier run
 * left there. Start opens the file, compares sizes and makes the request on the caller's thread,
 * then hands the body to a writer thread that copies it to disk. m_streamsLock guards the file
 * descriptor and the body, which the writer shares with Dispose; state and size are atomics that
 * can be read without it. Dispose may be called from either side, and only the destructor joins
 * the thread.
 */
#include "framework/hotupdate/downloader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "engine/platform/data_paths.h"
#include "framework/core/game_logger.h"

Downloader::Downloader(std::shared_ptr<UpdateTransport> transport) : m_transport(std::move(transport)) {}

// Dispose comes first because closing the body wakes a writer blocked in Read; joining before that
// could wait on the network. The join is needed since destroying a joinable std::thread ends the
// program.
Downloader::~Downloader() {
  Dispose();
  if (m_thread.joinable()) m_thread.join();
}

// Lower-casing gives the same path whichever case the md5 is written in, so a partial file is
// found again.
std::string Downloader::PackFilePath(const PackInfo& pack) {
  return engine::DataPaths::Current().writable.string() + "/" + LowerAscii(pack.md5);
}

std::string Downloader::StatusName(long status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "NonAuthoritativeInformation";
    case 204: return "NoContent";
    case 205: return "ResetContent";
    case 206: return "PartialContent";
    case 207: return "MultiStatus";
    case 208: return "AlreadyReported";
    case 226: return "IMUsed";
    default: return std::to_string(status);
  }
}

// False also when the file is already closed. The seek matters as much as the truncation: writing
// on at the old offset would leave a gap of zero bytes at the front.
bool Downloader::ReopenEmpty() {
  std::lock_guard lock(m_streamsLock);
  if (m_fs < 0) return false;
  if (::ftruncate(m_fs, 0) != 0 || ::lseek(m_fs, 0, SEEK_SET) != 0) return false;
  m_curDownloadSize.store(0, std::memory_order_release);
  return true;
}

void Downloader::Start(const PackInfo& packInfo) {
  m_buff = std::make_unique<std::array<std::byte, BUFFER_SIZE>>();
  m_packInfo = packInfo;
  m_state.store(DownloadState::Ready, std::memory_order_release);
  m_path = PackFilePath(packInfo);
  GameLogger::LogGreen("Downloader Start, savePath: " + m_path);

  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(m_path).parent_path(), ec);
  // Opened without O_TRUNC, since the bytes already there are what a resume builds on.
  m_fs = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (m_fs < 0) throw std::runtime_error("cannot open the pack file " + m_path + ": " + std::strerror(errno));
  struct stat info {};
  if (::fstat(m_fs, &info) != 0) throw std::runtime_error("cannot read the size of " + m_path + ": " + std::strerror(errno));
  int64_t length = info.st_size;
  m_curDownloadSize.store(length, std::memory_order_release);

  // A file of the expected size needs no request. Only the length is compared here, not the
  // content.
  if (length == packInfo.size) {
    m_state.store(DownloadState::End, std::memory_order_release);
    Dispose();
    return;
  }
  std::optional<int64_t> rangeStart;
  // A file longer than the pack cannot be a partial copy of it, so it is emptied, and rangeStart
  // stays unset to ask for everything.
  if (length > packInfo.size) {
    if (!ReopenEmpty()) throw std::runtime_error("cannot empty the pack file " + m_path + ": " + std::strerror(errno));
  } else if (length >= 1) {
    GameLogger::LogGreen("检测到上次文件下载未结束，断点续传，上次已下载大小: " + std::to_string(length));
    ::lseek(m_fs, length, SEEK_SET);
    // The length is also the offset of the first missing byte: 1000 bytes on disk are 0 to 999, so
    // the range starts at 1000.
    rangeStart = length;
  }

  OpenedStream response = m_transport->OpenStream(packInfo.url, rangeStart, REQUEST_TIMEOUT_MS);
  if (response.result != kRequestOk) {
    // Nothing is left to fetch when the server says the resume offset is the end of the file.
    if (rangeStart && response.status == 416) {
      GameLogger::Log("response.StatusCode: RequestedRangeNotSatisfiable");
      m_state.store(DownloadState::End, std::memory_order_release);
      Dispose();
      return;
    }
    GameLogger::LogError(response.error);
    // The file is closed before the state changes, so whoever sees ConnectionError no longer finds
    // it open.
    Dispose();
    m_state.store(DownloadState::ConnectionError, std::memory_order_release);
    return;
  }
  GameLogger::Log("response.StatusCode: " + StatusName(response.status));
  // Appending is right only when the body starts where the file ends; any other answer
  // restarts the file. A 206 from elsewhere is not the whole pack either, so ask again for all.
  if (!(rangeStart && response.resumes)) {
    // A 200 to a ranged request carries the whole pack, so its body is kept and only the file is
    // emptied. A 206 that does not fit is closed and requested again.
    bool partialElsewhere = response.status == 206;
    if (partialElsewhere) response.body->Close();
    if (m_curDownloadSize.load() != 0 && !ReopenEmpty()) {
      if (!partialElsewhere) response.body->Close();
      throw std::runtime_error("cannot empty the pack file " + m_path + ": " + std::strerror(errno));
    }
    if (partialElsewhere) {
      GameLogger::LogWarning("the server resumed " + packInfo.url + " at another offset; downloading it whole");
      response = m_transport->OpenStream(packInfo.url, std::nullopt, REQUEST_TIMEOUT_MS);
      // The second request has no range, so another 206 counts as a failure rather than causing a
      // third try.
      if (response.result != kRequestOk || response.status == 206) {
        GameLogger::LogError(response.result != kRequestOk ? response.error : "GET " + packInfo.url + ": 206 to a request without Range");
        if (response.body) response.body->Close();
        Dispose();
        m_state.store(DownloadState::ConnectionError, std::memory_order_release);
        return;
      }
      GameLogger::Log("response.StatusCode: " + StatusName(response.status));
    }
  }
  {
    std::lock_guard lock(m_streamsLock);
    m_ns = std::move(response.body);
  }
  if (!m_thread.joinable()) {
    m_stopThread.store(false);
    m_thread = std::thread([this] { WriterLoop(); });
  }
}

void Downloader::WriterLoop() {
  m_state.store(DownloadState::Ing, std::memory_order_release);
  std::shared_ptr<PackStream> body;
  {
    std::lock_guard lock(m_streamsLock);
    // The shared copy keeps the body alive during Read even when Dispose empties m_ns meanwhile.
    body = m_ns;
  }
  if (!body) return;
  std::span<std::byte> buffer(*m_buff);
  while (!m_stopThread.load(std::memory_order_acquire)) {
    // Read may block, so it runs without the lock; otherwise Dispose could not get in to close the
    // body.
    engine::Outcome<size_t> read = body->Read(buffer);
    std::string failure;
    if (!read) {
      failure = read.Error();
    } else if (*read == 0) {
      m_stopThread.store(true);
      // End is published after the file is closed, so the planner never hashes an open file.
      Dispose();
      m_state.store(DownloadState::End, std::memory_order_release);
      return;
    } else {
      // Holding the lock through the write keeps Dispose from closing the descriptor halfway. A
      // negative m_fs means it was closed during the Read, and the bytes just read are dropped.
      std::lock_guard lock(m_streamsLock);
      if (m_fs < 0) {
        failure = "the download was stopped";
      } else {
        size_t done = 0;
        // write may take less than it is offered: if 600 of 1000 bytes go through, the next pass
        // offers the other 400. An interrupted call is simply repeated.
        while (done < *read) {
          ssize_t wrote = ::write(m_fs, buffer.data() + done, *read - done);
          if (wrote < 0 && errno == EINTR) continue;
          if (wrote <= 0) {
            failure = "cannot write " + m_path + ": " + std::strerror(errno);
            break;
          }
          done += static_cast<size_t>(wrote);
        }
        // Bytes written before a failure are counted too, because they are in the file and a later
        // resume starts after them.
        m_curDownloadSize.fetch_add(static_cast<int64_t>(done), std::memory_order_acq_rel);
      }
    }
    if (!failure.empty()) {
      // With the stop flag set, the failure is the expected result of Dispose closing the streams,
      // so it is not logged as an error.
      if (!m_stopThread.load()) GameLogger::LogError(failure);
      Dispose();
      m_state.store(DownloadState::DataProcessingError, std::memory_order_release);
      return;
    }
    std::this_thread::yield();
  }
  // Reached when the stop flag is noticed between two reads; the final state is the same as when
  // the stop breaks into a Read.
  m_state.store(DownloadState::DataProcessingError, std::memory_order_release);
}

// Can be called repeatedly, since a second call finds no descriptor and no body. It must not join,
// because the writer thread calls it too. The flag is set before anything closes, so a writer
// woken by the close already sees the stop.
void Downloader::Dispose() {
  m_stopThread.store(true, std::memory_order_release);
  std::shared_ptr<PackStream> body;
  {
    std::lock_guard lock(m_streamsLock);
    if (m_fs >= 0) ::close(m_fs);
    m_fs = -1;
    body = std::move(m_ns);
  }
  // Outside the lock: closing wakes a Read the writer may be blocked in.
  if (body) body->Close();
}
