/*
 * Opens a zip archive through libzip, from a file or from bytes in memory, and reads its entries.
 * Opening copies the directory into a list and a name index, so later lookups and limit checks
 * need no call to libzip. Data passes through Stream, which hands pieces of one shared buffer to a
 * callback and holds their length against the stated size. Read finds an entry by name and goes on
 * to ReadAt, which checks the limits and collects the pieces. Failures found here come back as
 * error texts that name the archive.
 */
#include "engine/platform/zip_reader.h"

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>

namespace engine {
namespace {

// The most that one sink call receives: 1 MiB.
constexpr size_t STREAM_CHUNK = 1 << 20;

std::string ZipErrorText(zip_error_t* error) { return zip_error_strerror(error); }

std::string ArchiveErrorText(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

}  // namespace

// Kept on the heap so that moving a ZipReader moves only a pointer: libzip goes on reading bytes,
// and the keys of byName go on pointing into the names in entries. For the same reason entries
// must not change once LoadEntries is done.
struct ZipReader::Impl {
  std::string label;
  std::vector<uint8_t> bytes;  // backing store for archives opened from memory
  zip_t* archive = nullptr;
  std::vector<ZipEntry> entries;
  std::unordered_map<std::string_view, size_t> byName;  // first entry of each name
  // Sized by the first Stream call and reused by later ones. A sink must not stream from the same
  // reader, because that would overwrite the piece it is holding.
  std::vector<uint8_t> buffer;

  ~Impl() {
    // Closes the archive without writing. This body runs before the members are destroyed, so
    // bytes still exists while libzip lets go of it.
    if (archive) zip_discard(archive);
  }

  std::string Describe(size_t index) const {
    return "entry \"" + (index < entries.size() ? entries[index].name : std::to_string(index)) + "\" of " + label;
  }

  Status LoadEntries() {
    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) return Fail(label + ": cannot count entries: " + ArchiveErrorText(archive));
    // The count comes from the archive, so the memory reserved up front is capped at 65536
    // entries. A larger archive still loads, as the vector grows.
    entries.reserve(static_cast<size_t>(std::min<zip_int64_t>(count, 1 << 16)));
    for (zip_int64_t i = 0; i < count; ++i) {
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0)
        return Fail(label + ": cannot read entry " + std::to_string(i) + ": " + ArchiveErrorText(archive));
      ZipEntry entry;
      entry.index = static_cast<size_t>(i);
      // Fields that libzip does not mark as valid become empty or 0. With a size of 0, Stream
      // refuses the entry as soon as it yields a byte.
      entry.name = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "";
      entry.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
      entry.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
      entry.isDirectory = !entry.name.empty() && entry.name.back() == '/';
      zip_uint8_t opsys = 0;
      zip_uint32_t attributes = 0;
      // Unix archivers keep the file mode in the upper 16 bits. Attributes of 0xA1FF0000 shift
      // down to 0xA1FF, whose type bits 0xA000 are S_IFLNK. Other systems do not promise a mode
      // there, so their entries keep the flag false.
      if (zip_file_get_external_attributes(archive, static_cast<zip_uint64_t>(i), 0, &opsys, &attributes) == 0 &&
          opsys == ZIP_OPSYS_UNIX)
        entry.isSymlink = ((attributes >> 16) & S_IFMT) == S_IFLNK;
      entries.push_back(std::move(entry));
    }
    // Needs its own loop, because the keys are views: while entries grows its strings move, and a
    // short name stored inside its string object would leave a dangling key. emplace keeps the
    // first of several equal names.
    for (const ZipEntry& entry : entries) byName.emplace(entry.name, entry.index);
    return {};
  }
};

ZipReader::ZipReader(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// The moves and the destructor are defined here because destroying the unique_ptr needs the
// complete Impl. A reader that was moved from has no Impl left and may only be assigned to or
// destroyed.
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

Outcome<ZipReader> ZipReader::OpenFile(const std::filesystem::path& path) {
  auto impl = std::make_unique<Impl>();
  impl->label = path.string();
  // libzip takes a zero-length file for an empty archive; for us it is a truncated one.
  std::error_code ec;
  // A missing path is not a regular file, so it goes on to zip_open, which supplies the reason.
  if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0 && !ec)
    return Fail("cannot open zip " + impl->label + ": Not a zip archive (the file is empty)");
  int code = 0;
  impl->archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!impl->archive) {
    // zip_open gives a bare code, which needs an error object to become text. The text is copied
    // into reason before that object is released.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string reason = ZipErrorText(&error);
    zip_error_fini(&error);
    return Fail("cannot open zip " + impl->label + ": " + reason);
  }
  if (Status loaded = impl->LoadEntries(); !loaded) return Fail(loaded.Error());
  return ZipReader(std::move(impl));
}

Outcome<ZipReader> ZipReader::OpenBytes(std::vector<uint8_t> bytes, std::string label) {
  auto impl = std::make_unique<Impl>();
  impl->label = std::move(label);
  // Moved in before the source is made, since libzip gets a pointer to this final buffer. The 0
  // passed below tells it not to free the memory.
  impl->bytes = std::move(bytes);
  if (impl->bytes.empty()) return Fail("cannot open zip " + impl->label + ": Not a zip archive (no bytes)");
  zip_error_t error;
  zip_error_init(&error);
  // libzip reads the buffer in place; Impl keeps it alive as long as the archive.
  zip_source_t* source = zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &error);
  if (source) {
    impl->archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    // The archive takes over the source only when opening succeeds; after a failure it is still
    // ours to free.
    if (!impl->archive) zip_source_free(source);
  }
  if (!impl->archive) {
    std::string reason = ZipErrorText(&error);
    zip_error_fini(&error);
    return Fail("cannot open zip " + impl->label + ": " + reason);
  }
  zip_error_fini(&error);
  if (Status loaded = impl->LoadEntries(); !loaded) return Fail(loaded.Error());
  return ZipReader(std::move(impl));
}

const std::string& ZipReader::Label() const { return m_impl->label; }

const std::vector<ZipEntry>& ZipReader::Entries() const { return m_impl->entries; }

// The pointer leads into the entry list, so it stays valid when the reader is moved but not after
// the reader is destroyed.
const ZipEntry* ZipReader::Find(std::string_view name) const {
  auto found = m_impl->byName.find(name);
  return found == m_impl->byName.end() ? nullptr : &m_impl->entries[found->second];
}

Status ZipReader::Stream(size_t index, const Sink& sink) const {
  if (index >= m_impl->entries.size())
    return Fail(m_impl->label + ": no entry " + std::to_string(index) + " (" +
                std::to_string(m_impl->entries.size()) + " entries)");
  zip_file_t* file = zip_fopen_index(m_impl->archive, index, 0);
  if (!file) return Fail("cannot open " + m_impl->Describe(index) + ": " + ArchiveErrorText(m_impl->archive));
  if (m_impl->buffer.empty()) m_impl->buffer.resize(STREAM_CHUNK);
  uint64_t total = 0;
  const uint64_t stated = m_impl->entries[index].size;
  Status result;
  for (;;) {
    zip_int64_t got = zip_fread(file, m_impl->buffer.data(), m_impl->buffer.size());
    if (got < 0) {
      result = Fail("cannot read " + m_impl->Describe(index) + ": " + zip_error_strerror(zip_file_get_error(file)));
      break;
    }
    if (got == 0) break;
    total += static_cast<uint64_t>(got);
    // Tested before the sink is called, so surplus data is not passed on: with 10 bytes stated and
    // 12 read at once, the sink gets nothing.
    if (total > stated) {
      result = Fail(m_impl->Describe(index) + " holds more than its stated " + std::to_string(stated) + " bytes");
      break;
    }
    result = sink({m_impl->buffer.data(), static_cast<size_t>(got)});
    if (!result) break;
  }
  // Errors leave the loop by break rather than return, so the entry is closed on those paths too.
  zip_fclose(file);
  // Checked only when nothing failed before, so an earlier error from libzip or the sink is not
  // replaced.
  if (result && total != stated)
    return Fail(m_impl->Describe(index) + " ends after " + std::to_string(total) + " of its stated " +
                std::to_string(stated) + " bytes");
  return result;
}

Status CheckZipEntryLimits(const ZipEntry& entry, const std::string& archiveLabel, const ZipLimits& limits) {
  auto describe = [&] { return "entry \"" + entry.name + "\" of " + archiveLabel; };
  if (entry.size > limits.maxEntryBytes)
    return Fail(describe() + " inflates to " + std::to_string(entry.size) + " bytes, more than the limit of " +
                std::to_string(limits.maxEntryBytes) + " bytes per entry");
  // Dividing cannot overflow, as multiplying by maxRatio could, and a compressed size of 0 needs
  // no case of its own. For 100 MiB at a ratio of 200 the quotient is 524288: that many compressed
  // bytes pass, one fewer fails. A maxRatio of 0 counts as 1.
  if (entry.size > limits.ratioFloorBytes && entry.size / std::max<uint64_t>(limits.maxRatio, 1) > entry.compressedSize)
    return Fail(describe() + " inflates " + std::to_string(entry.compressedSize) + " bytes to " +
                std::to_string(entry.size) + ", more than the limit of " + std::to_string(limits.maxRatio) +
                " : 1 (a zip bomb?)");
  return {};
}

// maxSize replaces only the limit per entry; the ratio limits keep their defaults. An index out of
// range skips the limits and the reservation, and Stream then reports it.
Outcome<std::vector<uint8_t>> ZipReader::ReadAt(size_t index, uint64_t maxSize) const {
  if (index < m_impl->entries.size()) {
    ZipLimits limits;
    limits.maxEntryBytes = maxSize;
    if (Status fits = CheckZipEntryLimits(m_impl->entries[index], m_impl->label, limits); !fits) return Fail(fits.Error());
  }
  std::vector<uint8_t> bytes;
  // Reserves by the stated size, which has passed the limit by now. Stream lets no more than that
  // through, so the vector does not have to grow.
  if (index < m_impl->entries.size()) bytes.reserve(static_cast<size_t>(m_impl->entries[index].size));
  Status read = Stream(index, [&](std::span<const uint8_t> piece) -> Status {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
    return {};
  });
  if (!read) return Fail(read.Error());
  return bytes;
}

// With equal names this reads the first entry; the others can be reached by index through ReadAt.
Outcome<std::vector<uint8_t>> ZipReader::Read(std::string_view name, uint64_t maxSize) const {
  const ZipEntry* entry = Find(name);
  if (!entry) return Fail(m_impl->label + ": no entry \"" + std::string(name) + "\"");
  return ReadAt(entry->index, maxSize);
}

}  // namespace engine
