/*
 * Queues entries in a libzip archive opened under a temporary name, then writes it and renames it
 * to its final path. Create opens the archive, AddBytes and AddFile each build a libzip source and
 * pass it to Impl::Add, and Commit does the writing. The archive pointer doubles as the state:
 * once it is null the writer is committed and further calls fail. Whatever Commit did not finish
 * is undone by Impl's destructor.
 */
#include "engine/platform/zip_writer.h"

#include <zip.h>

#include "engine/platform/atomic_file.h"

#include <deque>
#include <string>

namespace engine {
namespace {

// 1981-01-01 00:00 as DOS date and time, set directly so the time zone cannot change it.
constexpr zip_uint16_t FIXED_DOS_DATE = ((1981 - 1980) << 9) | (1 << 5) | 1;
// Midnight. The date above packs to 512 + 32 + 1 = 545.
constexpr zip_uint16_t FIXED_DOS_TIME = 0;

}  // namespace

struct ZipWriter::Impl {
  std::filesystem::path path;
  // Non-empty while a temporary file may need removing; emptied after a successful rename.
  std::string tempPath;
  zip_t* archive = nullptr;
  // A deque leaves its elements in place as it grows, so sources made earlier keep valid pointers.
  std::deque<std::vector<uint8_t>> buffers;  // libzip reads them during zip_close
  size_t entryCount = 0;

  // The archive is discarded while `buffers` still exists, since members are destroyed after this
  // body. Removing a temporary that was never written does no more than report false.
  ~Impl() {
    if (archive) zip_discard(archive);
    std::error_code ignored;
    if (!tempPath.empty()) std::filesystem::remove(tempPath, ignored);
  }

  // Takes over `source`: libzip owns it after a successful add, and it is freed here after a
  // failed one.
  Status Add(std::string_view name, zip_source_t* source, ZipCompression compression) {
    // A string_view need not end in a NUL, which the C call requires.
    std::string entryName(name);
    zip_int64_t index = zip_file_add(archive, entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      std::string reason = zip_error_strerror(zip_get_error(archive));
      zip_source_free(source);
      return Fail("cannot add \"" + entryName + "\" to " + path.string() + ": " + reason);
    }
    auto at = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(archive, at, compression == ZipCompression::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    zip_file_set_dostime(archive, at, FIXED_DOS_TIME, FIXED_DOS_DATE, 0);
    ++entryCount;
    return {};
  }
};

ZipWriter::ZipWriter(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// A moved-from writer has a null m_impl and may only be assigned to or destroyed.
ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;
ZipWriter& ZipWriter::operator=(ZipWriter&&) noexcept = default;
ZipWriter::~ZipWriter() = default;

Outcome<ZipWriter> ZipWriter::Create(const std::filesystem::path& path) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->tempPath = TempPathBeside(path);
  int code = 0;
  impl->archive = zip_open(impl->tempPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!impl->archive) {
    // Without an archive there is nothing to ask for the error, so the text is built from the code
    // and copied before zip_error_fini releases it.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    return Fail("cannot create zip " + path.string() + ": " + reason);
  }
  return ZipWriter(std::move(impl));
}

Status ZipWriter::AddBytes(std::string_view name, std::vector<uint8_t> bytes, ZipCompression compression) {
  if (!m_impl->archive) return Fail("zip " + m_impl->path.string() + " is already committed");
  // Stored before the source is made, because the source refers to these bytes and does not own
  // them.
  const std::vector<uint8_t>& kept = m_impl->buffers.emplace_back(std::move(bytes));
  zip_source_t* source = zip_source_buffer(m_impl->archive, kept.data(), kept.size(), 0);
  if (!source) return Fail("cannot add \"" + std::string(name) + "\": " + zip_error_strerror(zip_get_error(m_impl->archive)));
  return m_impl->Add(name, source, compression);
}

Status ZipWriter::AddFile(std::string_view name, const std::filesystem::path& sourcePath, ZipCompression compression) {
  if (!m_impl->archive) return Fail("zip " + m_impl->path.string() + " is already committed");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(sourcePath, ec))
    return Fail("cannot add " + sourcePath.string() + ": not a readable regular file");
  // Offset 0 and length -1 mean the whole file, which must stay in place until Commit.
  zip_source_t* source = zip_source_file(m_impl->archive, sourcePath.c_str(), 0, -1);
  if (!source)
    return Fail("cannot add " + sourcePath.string() + ": " + zip_error_strerror(zip_get_error(m_impl->archive)));
  return m_impl->Add(name, source, compression);
}

Status ZipWriter::Commit() {
  if (!m_impl->archive) return Fail("zip " + m_impl->path.string() + " is already committed");
  if (m_impl->entryCount == 0) {
    // libzip writes no file for an empty archive; an empty zip is its end record alone.
    zip_discard(m_impl->archive);
    // Stops the destructor from discarding the archive a second time.
    m_impl->archive = nullptr;
    static constexpr uint8_t EMPTY_ZIP[22] = {'P', 'K', 5, 6};
    return WriteFileAtomic(m_impl->path, EMPTY_ZIP);
  }
  // A failed zip_close leaves the archive open, so the pointer is kept for the destructor to
  // discard.
  if (zip_close(m_impl->archive) != 0)
    return Fail("cannot write zip " + m_impl->path.string() + ": " + zip_error_strerror(zip_get_error(m_impl->archive)));
  // zip_close has freed the archive. If the rename below fails, tempPath is still set and the
  // destructor deletes the file.
  m_impl->archive = nullptr;
  std::error_code ec;
  std::filesystem::rename(m_impl->tempPath, m_impl->path, ec);
  if (ec) return Fail("cannot move zip into place at " + m_impl->path.string() + ": " + ec.message());
  m_impl->tempPath.clear();
  m_impl->buffers.clear();
  return {};
}

}  // namespace engine
