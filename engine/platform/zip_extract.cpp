/*
 * Writes the entries of an open zip archive below one folder. An entry's name is turned into a
 * relative path, joined to the resolved root and compared with it, and the folders on the way are
 * checked for links that lead elsewhere. The data then runs from the reader through a callback
 * into an atomic writer, which is committed only if the stream ended well. A whole archive takes
 * two passes, one that checks and sums and one that writes. Progress and totals live in one run
 * object per call.
 */
#include "engine/platform/zip_extract.h"

#include "engine/platform/atomic_file.h"

#include <vector>

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string Quoted(std::string_view name) {
  std::string text;  // appended piece by piece: GCC 12 misreports operator+ chains here (-Wrestrict)
  text.reserve(name.size() + 2);
  text.append(1, '"').append(name).append(1, '"');
  return text;
}

// The folder made absolute and normalised, with no trailing separator.
Outcome<fs::path> RootOf(const fs::path& folder) {
  std::error_code ec;
  // Resolves links in the part of the path that exists and accepts a tail that does not, which
  // ExtractZip needs because it asks before the folder is made. Later comparisons work on text, so
  // the root must be in this resolved form.
  fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) return Fail("cannot resolve extraction folder " + folder.string() + ": " + ec.message());
  // IsUnder adds its own separator, so one left at the end would be doubled. The size test keeps a
  // lone "/".
  std::string text = root.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return fs::path(text);
}

// The separator after the root matters: without it /data/pack2/a would pass as being under
// /data/pack. The root itself does not count as under, so callers that accept it test for it
// first.
bool IsUnder(const std::string& candidate, const std::string& root) {
  std::string prefix = root == "/" ? root : root + "/";
  return candidate.size() > prefix.size() && candidate.compare(0, prefix.size(), prefix) == 0;
}

// Judges the entry by its link flag and name, without looking at the disk. Links in folders that
// already exist are left to MakeFolder.
Outcome<fs::path> TargetUnderRoot(const fs::path& root, const ZipEntry& entry) {
  if (entry.isSymlink) return Fail("zip entry " + Quoted(entry.name) + " is a symbolic link; links are not extracted");
  auto relative = ZipEntryRelativePath(entry.name);
  if (!relative) return Fail(relative.Error());
  if (relative->empty()) return root;
  fs::path target = (root / *relative).lexically_normal();
  if (!IsUnder(target.string(), root.string()))
    return Fail("zip entry " + Quoted(entry.name) + " leads out of " + root.string());
  return target;
}

// State of one extraction call. It refers to the caller's reader and callback, so it must not
// outlive them. state feeds the callback, stats becomes the result, and lastCheckedFolder spares a
// run of files in the same folder the repeated check.
struct ExtractRun {
  const ZipReader& reader;
  fs::path root;
  const ZipExtractProgressCallback& progress;
  ZipExtractProgress state;
  ZipExtractStats stats;
  std::string lastCheckedFolder;

  // A folder inside the root that is a link (left by something else) would carry the write
  // out of the root. The deepest part of the path that already exists is resolved before any
  // folder is made, so nothing is created through such a link either; what we create below
  // it are plain folders.
  Status MakeFolder(const fs::path& folder, const ZipEntry& entry) {
    if (folder == root || folder.string() == lastCheckedFolder) return {};
    std::error_code ec;
    fs::path existing = folder;
    // symlink_status looks at the link itself, so a link without a target counts as existing and
    // then fails in canonical. For a/b/c with only a present, the walk goes up two steps and stops
    // at a.
    while (existing != root && existing.has_relative_path() && !fs::exists(fs::symlink_status(existing, ec)))
      existing = existing.parent_path();
    if (existing != root) {
      fs::path real = fs::canonical(existing, ec);
      if (ec) return Fail("cannot resolve " + existing.string() + ": " + ec.message());
      // A link that ends up inside the root, or at the root itself, is accepted.
      if (real != root && !IsUnder(real.string(), root.string()))
        return Fail("zip entry " + Quoted(entry.name) + " would be written through a link out of " + root.string());
    }
    fs::create_directories(folder, ec);
    if (ec) return Fail("cannot create folder " + folder.string() + ": " + ec.message());
    lastCheckedFolder = folder.string();
    return {};
  }

  // A failure returns before the entry is counted, though bytesDone may already have moved with
  // the pieces written.
  Status Extract(size_t index) {
    const ZipEntry& entry = reader.Entries()[index];
    auto target = TargetUnderRoot(root, entry);
    if (!target) return Fail(target.Error());
    // A directory entry gets its folder even if no file lies in it, and is counted also when the
    // folder was already there.
    if (entry.isDirectory) {
      if (Status made = MakeFolder(*target, entry); !made) return made;
      ++stats.directories;
      return Finished();
    }
    if (Status made = MakeFolder(target->parent_path(), entry); !made) return made;

    // A pack holds thousands of files: one fsync each would cost more than the unpacking; the
    // caller syncs once before it records the new resource version.
    auto file = AtomicFileWriter::Open(*target, Durability::RenameOnly);
    if (!file) return Fail(file.Error());
    Status written = reader.Stream(index, [&](std::span<const uint8_t> piece) -> Status {
      if (Status put = file->Write(piece); !put) return put;
      state.bytesDone += piece.size();
      if (progress) progress(state);
      return {};
    });
    // Stream succeeds only when the length matches the stated size, so a short entry never reaches
    // the commit. For the same reason entry.size below equals the bytes written.
    if (written) written = file->Commit();
    if (!written) return written;  // the writer removes its temporary file
    ++stats.files;
    stats.bytes += entry.size;
    return Finished();
  }

  Status Finished() {
    ++state.entriesDone;
    if (progress) progress(state);
    return {};
  }
};

}  // namespace

Outcome<std::string> ZipEntryRelativePath(std::string_view entryName) {
  // Made from the name as stored, before backslashes are changed, so that errors show what the
  // archive holds.
  const std::string quoted = Quoted(entryName);
  if (entryName.empty()) return Fail("zip entry with an empty name");
  if (entryName.find('\0') != std::string_view::npos) return Fail("zip entry " + quoted + " has a NUL byte in its name");
  std::string name(entryName);
  // Must come before the checks: a leading backslash then counts as an absolute path, and "..\" as
  // a step up.
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.front() == '/') return Fail("zip entry " + quoted + " has an absolute path");
  // Looks only at the second character, so a file named a:b is refused as well.
  if (name.size() >= 2 && name[1] == ':') return Fail("zip entry " + quoted + " has a drive prefix");

  std::vector<std::string_view> parts;
  std::string_view rest(name);
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // In a/../../x the first ".." removes a and the second finds nothing left to remove, so the
      // name fails here.
      if (parts.empty()) return Fail("zip entry " + quoted + " leads out of the extraction folder");
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string relative;
  for (std::string_view part : parts) {
    if (!relative.empty()) relative += '/';
    relative += part;
  }
  return relative;
}

Outcome<fs::path> ZipEntryTarget(const fs::path& folder, const ZipEntry& entry) {
  auto root = RootOf(folder);
  if (!root) return Fail(root.Error());
  return TargetUnderRoot(*root, entry);
}

// A bad index or size is refused before the folder is made. The name is checked later, inside
// Extract, so a refused name can leave a new, empty folder. maxTotalBytes is not applied to a
// single entry.
Status ExtractZipEntry(const ZipReader& reader, size_t index, const fs::path& folder,
                       const ZipExtractProgressCallback& progress, const ZipLimits& limits) {
  if (index >= reader.Entries().size())
    return Fail(reader.Label() + ": no entry " + std::to_string(index));
  if (Status fits = CheckZipEntryLimits(reader.Entries()[index], reader.Label(), limits); !fits) return fits;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Fail("cannot create extraction folder " + folder.string() + ": " + ec.message());
  auto root = RootOf(folder);
  if (!root) return Fail(root.Error());
  ExtractRun run{reader, *root, progress, {}, {}, {}};
  run.state.entriesTotal = 1;
  run.state.bytesTotal = reader.Entries()[index].size;
  Status done = run.Extract(index);
  if (!done) return Fail(reader.Label() + ": " + done.Error());
  return {};
}

// If writing fails midway, files already committed stay in place and the error is returned instead
// of the stats.
Outcome<ZipExtractStats> ExtractZip(const ZipReader& reader, const fs::path& folder,
                                    const ZipExtractProgressCallback& progress, const ZipLimits& limits) {
  std::error_code ec;
  auto root = RootOf(folder);
  if (!root) return Fail(root.Error());
  ExtractRun run{reader, *root, progress, {}, {}, {}};
  run.state.entriesTotal = reader.Entries().size();
  for (const ZipEntry& entry : reader.Entries()) {
    if (auto target = TargetUnderRoot(*root, entry); !target) return Fail(reader.Label() + ": " + target.Error());
    if (Status fits = CheckZipEntryLimits(entry, reader.Label(), limits); !fits) return Fail(fits.Error());
    run.state.bytesTotal += entry.size;
  }
  // With the default limits, eight entries of 256 MiB come to exactly 2 GiB and pass; a ninth of
  // that size is too much.
  if (run.state.bytesTotal > limits.maxTotalBytes)
    return Fail(reader.Label() + " inflates to " + std::to_string(run.state.bytesTotal) +
                " bytes in all, more than the limit of " + std::to_string(limits.maxTotalBytes) + " bytes");
  // Made only after the checking pass, so a refused archive does not even leave a folder.
  fs::create_directories(*root, ec);
  if (ec) return Fail("cannot create extraction folder " + root->string() + ": " + ec.message());
  for (size_t i = 0; i < reader.Entries().size(); ++i)
    if (Status done = run.Extract(i); !done) return Fail(reader.Label() + ": " + done.Error());
  return run.stats;
}

}  // namespace engine
