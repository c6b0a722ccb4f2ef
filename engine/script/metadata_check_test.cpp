#include "engine/script/metadata_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "engine/platform/atomic_file.h"

namespace engine::script {
namespace {

using ::testing::HasSubstr;

std::vector<uint8_t> Image() {
  auto text = ReadWholeFile(SCRIPT_TEST_DLL);
  if (!text) throw std::runtime_error(text.Error());
  return {text->begin(), text->end()};
}

void WriteCell(std::vector<uint8_t>& image, const MetadataTable& table, uint32_t row, const MetadataColumn& column,
               uint32_t value) {
  size_t at = table.fileOffset + size_t(row) * table.rowSize + column.offset;
  for (size_t i = 0; i < column.size; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A value the column cannot hold in this image, or nullopt when every value of its width fits.
std::optional<uint32_t> OutOfRange(const MetadataLayout& layout, const MetadataColumn& column, std::mt19937& random) {
  uint64_t limit = column.size == 2 ? 0xFFFF : 0xFFFFFFFF;
  uint64_t first = 0;
  switch (column.kind) {
    case MetadataColumnKind::Constant: return std::nullopt;
    case MetadataColumnKind::String: first = layout.strings.size; break;
    case MetadataColumnKind::Blob: first = layout.blobs.size; break;
    case MetadataColumnKind::Guid: first = layout.guids.size / 16 + 1; break;
    case MetadataColumnKind::Table: first = layout.tables[column.target].rows + 1; break;
    case MetadataColumnKind::List: first = layout.tables[column.target].rows + 2; break;
    case MetadataColumnKind::Coded: first = limit; break;  // every tag bit set: an unused tag or a row far past any table
  }
  if (first > limit) return std::nullopt;
  return static_cast<uint32_t>(first + random() % (limit - first + 1));
}

TEST(MetadataCheckTest, ASoundImagePassesAndItsLayoutIsRead) {
  std::vector<uint8_t> image = Image();
  EXPECT_TRUE(CheckAssemblyMetadata(image).Ok()) << CheckAssemblyMetadata(image).Error();
  auto layout = ReadMetadataLayout(image);
  ASSERT_TRUE(layout) << layout.Error();
  EXPECT_EQ(layout->tables[0x00].rows, 1u) << "one Module row";
  EXPECT_GT(layout->tables[0x02].rows, 3u) << "the test classes";
  EXPECT_EQ(std::string(layout->tables[0x02].columns[1].name), "TypeName");
}

// The damage that used to end the process: the last type's name far outside #Strings.
TEST(MetadataCheckTest, ANameOutsideTheStringHeapIsRefusedNamingTheCell) {
  std::vector<uint8_t> image = Image();
  auto layout = ReadMetadataLayout(image);
  ASSERT_TRUE(layout);
  const MetadataTable& types = layout->tables[0x02];
  ASSERT_LT(layout->strings.size, 0xFFFFu);
  WriteCell(image, types, types.rows - 1, types.columns[1], 0xFFFF);
  Status checked = CheckAssemblyMetadata(image);
  ASSERT_FALSE(checked);
  EXPECT_THAT(checked.Error(), HasSubstr("TypeDef row " + std::to_string(types.rows) + " column TypeName holds 0xFFFF"));
}

// Any index column of any row set out of its range, chosen at random with a fixed seed.
TEST(MetadataCheckTest, EveryIndexOutOfRangeIsRefused) {
  const std::vector<uint8_t> sound = Image();
  auto layout = ReadMetadataLayout(sound);
  ASSERT_TRUE(layout);
  std::mt19937 random(20261226);
  int tried = 0;
  while (tried < 200) {
    const MetadataTable& table = layout->tables[random() % 0x2D];
    if (table.rows == 0) continue;
    const MetadataColumn& column = table.columns[random() % table.columns.size()];
    auto value = OutOfRange(*layout, column, random);
    if (!value) continue;
    ++tried;
    std::vector<uint8_t> image = sound;
    uint32_t row = static_cast<uint32_t>(random() % table.rows);
    WriteCell(image, table, row, column, *value);
    Status checked = CheckAssemblyMetadata(image);
    EXPECT_FALSE(checked) << table.name << " row " << row + 1 << " " << column.name << " = " << *value;
  }
}

TEST(MetadataCheckTest, DamagedStructureIsRefused) {
  const std::vector<uint8_t> sound = Image();
  auto layout = ReadMetadataLayout(sound);
  ASSERT_TRUE(layout);
  const MetadataTable& types = layout->tables[0x02];
  struct Case {
    const char* label;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* error;
  } cases[] = {
      {"cut short", [](std::vector<uint8_t>& i) { i.resize(i.size() / 2); }, "outside the file"},
      {"no MZ", [](std::vector<uint8_t>& i) { i[0] = 'X'; }, "no MZ header"},
      {"strings not terminated",
       [&](std::vector<uint8_t>& i) { i[layout->strings.fileOffset + layout->strings.size - 1] = 'x'; }, "NUL"},
      {"a type extends itself",
       [&](std::vector<uint8_t>& i) { WriteCell(i, types, types.rows - 1, types.columns[3], types.rows << 2); },
       "extends itself"},
      {"method runs fall back",
       [&](std::vector<uint8_t>& i) { WriteCell(i, types, types.rows - 1, types.columns[5], 1); }, "MethodList"},
      // A signature index that lands on other bytes: the runtime asserts when it parses them.
      {"a member reference signature that is no signature",
       [&](std::vector<uint8_t>& i) {
         const MetadataTable& refs = layout->tables[0x0A];
         uint32_t blob = ReadMetadataCell(i, refs, 0, refs.columns[2]);
         i[layout->blobs.fileOffset + blob + 1] = 0x0F;  // after a one-byte length: no calling convention
       },
       "MemberRef row 1 column Signature is not a readable signature"},
      // The runtime reads row index - 1 of a reference the format does not let be empty.
      {"a member reference of no class",
       [&](std::vector<uint8_t>& i) {
         const MetadataTable& refs = layout->tables[0x0A];
         WriteCell(i, refs, 0, refs.columns[0], ReadMetadataCell(i, refs, 0, refs.columns[0]) & 7);
       },
       "MemberRef row 1 column Class holds"},
      // Null is the value 0 alone: a scope tagged AssemblyRef with row 0 is read as row -1.
      {"a type reference scoped to assembly reference 0",
       [&](std::vector<uint8_t>& i) {
         const MetadataTable& typeRefs = layout->tables[0x01];
         WriteCell(i, typeRefs, 0, typeRefs.columns[0], 2);
       },
       "TypeRef row 1 column ResolutionScope holds"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image = sound;
    c.damage(image);
    Status checked = CheckAssemblyMetadata(image);
    ASSERT_FALSE(checked) << c.label;
    EXPECT_THAT(checked.Error(), HasSubstr(c.error)) << c.label;
  }
}

}  // namespace
}  // namespace engine::script
