/*
 * Packs a folder into a zip bundle, lists a bundle and unpacks one, on top of the engine's zip
 * classes. Packing first collects and sorts all source files, then writes them in that order and
 * commits at the end. The functions share no state and hand errors back as failed outcomes with a
 * text.
 */
#include "tools/bundle/bundle_archive.h"

#include <algorithm>

#include "engine/platform/zip_extract.h"
#include "engine/platform/zip_reader.h"
#include "engine/platform/zip_writer.h"

namespace bundle_tool {
namespace fs = std::filesystem;
using engine::Fail;

engine::Outcome<std::vector<BundleEntry>> PackBundle(const fs::path& sourceDir, const fs::path& output) {
  std::error_code ec;
  if (!fs::is_directory(sourceDir, ec)) return Fail("source folder " + sourceDir.string() + " is not a folder");
  // The weak form also resolves a path whose last parts do not exist yet, as with a first bundle.
  const fs::path outputAbsolute = fs::weakly_canonical(fs::absolute(output), ec);

  struct Source {
    std::string name;
    fs::path path;
    uint64_t size;
  };
  std::vector<Source> sources;
  fs::recursive_directory_iterator walk(sourceDir, fs::directory_options::follow_directory_symlink, ec);
  // An error while advancing ends the loop with ec set, and the check after it turns that into a
  // failure, so a half-read tree is not packed.
  for (; !ec && walk != fs::recursive_directory_iterator(); walk.increment(ec)) {
    const fs::directory_entry& item = *walk;
    // Without this check a dangling link would be skipped below as "not a regular file" and be
    // missing from the bundle unnoticed.
    if (item.is_symlink(ec) && !fs::exists(item.path(), ec))
      return Fail("source " + item.path().string() + " is a link to nothing");
    if (!item.is_regular_file(ec)) continue;
    // Re-packing into the source folder must not pack the previous bundle into the new one.
    if (fs::weakly_canonical(fs::absolute(item.path()), ec) == outputAbsolute) continue;
    // The generic form uses forward slashes on every platform: sub/a.txt below the source becomes
    // the prefix followed by "sub/a.txt".
    std::string relative = item.path().lexically_relative(sourceDir).generic_string();
    sources.push_back({std::string(ASSET_PREFIX) + relative, item.path(), item.file_size(ec)});
  }
  if (ec) return Fail("cannot read source folder " + sourceDir.string() + ": " + ec.message());
  // Byte order, not locale collation: the same tree gives the same bundle everywhere.
  std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.name < b.name; });

  auto writer = engine::ZipWriter::Create(output);
  if (!writer) return Fail(writer.Error());
  std::vector<BundleEntry> entries;
  for (const Source& source : sources) {
    if (engine::Status added = writer->AddFile(source.name, source.path); !added) return Fail(added.Error());
    entries.push_back({source.name, source.size});
  }
  if (engine::Status committed = writer->Commit(); !committed) return Fail(committed.Error());
  return entries;
}

engine::Outcome<std::vector<BundleEntry>> ListBundle(const fs::path& bundle) {
  auto reader = engine::ZipReader::OpenFile(bundle);
  if (!reader) return Fail(reader.Error());
  std::vector<BundleEntry> entries;
  for (const engine::ZipEntry& entry : reader->Entries()) entries.push_back({entry.name, entry.size});
  return entries;
}

engine::Outcome<size_t> ExtractBundle(const fs::path& bundle, const fs::path& outDir) {
  auto reader = engine::ZipReader::OpenFile(bundle);
  if (!reader) return Fail(reader.Error());
  auto stats = engine::ExtractZip(*reader, outDir);
  if (!stats) return Fail(stats.Error());
  return stats->files;
}

}  // namespace bundle_tool
