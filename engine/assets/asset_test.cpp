/*
 * Checks how raw bytes become typed assets: the path's suffix picks the kind, DecodeAsset builds
 * the object, and malformed input gives an error that names the path. The later tests go below
 * that level to ParseWav, Texture2D and Material. Byte offsets patched into WAV data follow the
 * header that MakeWav writes, and pixel indexes follow row-by-row storage with four bytes per
 * pixel, even for RGB24.
 */
#include "engine/assets/asset.h"

#include <gtest/gtest.h>

#include "engine/assets/asset_test_util.h"
#include "engine/assets/wav.h"

namespace engine {
namespace {

using testing::Bytes;
using testing::MakePng;
using testing::MakeWav;

// The table also fixes the less obvious rules: matching is case-sensitive, so "BG.PNG" is text,
// "tff" counts as a font just like "ttf", and an unknown or absent suffix falls back to TextAsset.
TEST(AssetKindTest, SuffixTable) {
  struct Case {
    const char* path;
    AssetKind kind;
  } cases[] = {
      {"Assets/AssetsPackage/GUI/LoadPanel.prefab", AssetKind::Template},
      {"a/click.wav", AssetKind::AudioClip},       {"a/bgm.ogg", AssetKind::AudioClip},
      {"a/ui.spriteatlas", AssetKind::SpriteAtlas}, {"a/glow.mat", AssetKind::Material},
      {"a/pop.anim", AssetKind::AnimationClip},    {"a/icons.asset", AssetKind::DataObject},
      {"a/bg.png", AssetKind::Texture2D},          {"a/font.ttf", AssetKind::Font},
      {"a/font.tff", AssetKind::Font},             {"a/list.json", AssetKind::TextAsset},
      {"a/resources", AssetKind::TextAsset},       {"a/BG.PNG", AssetKind::TextAsset},
      {"a/sprite2atlas.bytes", AssetKind::TextAsset},
  };
  for (const auto& c : cases) EXPECT_EQ(AssetKindOf(c.path), c.kind) << c.path;
}

TEST(AssetDecodeTest, EachKindDecodesItsBytes) {
  auto texture = DecodeAsset("x/bg.png", MakePng(3, 2));
  ASSERT_TRUE(texture) << texture.Error();
  auto* tex = dynamic_cast<Texture2D*>(texture->get());
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->width(), 3);
  EXPECT_EQ(tex->height(), 2);
  // MakePng gives pixel (x, y) the value (x*40, y*40, 200, 255), so (2, 1) has red 80 and green
  // 40.
  EXPECT_NEAR(tex->GetPixel(2, 1).r, 80 / 255.0f, 1e-6);
  EXPECT_NEAR(tex->GetPixel(2, 1).g, 40 / 255.0f, 1e-6);

  // Four interleaved values over two channels make two samples per channel, which is what
  // samples() counts. Data() stays interleaved, so index 1 is the right channel of the first
  // frame.
  auto clip = DecodeAsset("x/click.wav", MakeWav(2, 22050, 16, {0, 32767, -32768, 16384}));
  ASSERT_TRUE(clip) << clip.Error();
  auto* audio = dynamic_cast<AudioClip*>(clip->get());
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->channels(), 2);
  EXPECT_EQ(audio->samples(), 2u);
  // 16-bit values are divided by 32768, so the largest positive value falls just short of 1 while
  // -32768 gives exactly -1.
  EXPECT_NEAR(audio->Data()[1], 32767 / 32768.0f, 1e-6);
  EXPECT_FLOAT_EQ(audio->Data()[2], -1.0f);

  auto text = DecodeAsset("x/notes.txt", Bytes("\xEF\xBB\xBF中文 text"));
  ASSERT_TRUE(text);
  EXPECT_EQ(dynamic_cast<TextAsset*>(text->get())->text(), "中文 text") << "the byte-order mark is dropped";

  auto atlas = DecodeAsset("x/ui.spriteatlas",
                           Bytes(R"({"texture": "ui.png", "sprites": [{"name": "btn", "rect": [0, 0, 32, 16], "pivot": [0, 1]}]})"));
  ASSERT_TRUE(atlas) << atlas.Error();
  const SpriteInfo* btn = dynamic_cast<SpriteAtlas*>(atlas->get())->Find("btn");
  ASSERT_NE(btn, nullptr);
  EXPECT_EQ(btn->width, 32);
  EXPECT_EQ(btn->pivot, (Vector2{0, 1}));

  auto material = DecodeAsset("x/glow.mat", Bytes(R"({"shader": "UI/Mask", "floats": {"_Radius": 0.5}, "colors": {"_Color": [1, 0, 0, 1]}})"));
  ASSERT_TRUE(material) << material.Error();
  auto* mat = dynamic_cast<Material*>(material->get());
  EXPECT_EQ(mat->Shader(), "UI/Mask");
  EXPECT_FLOAT_EQ(mat->GetFloat("_Radius"), 0.5f);
  EXPECT_EQ(mat->GetColor("_Color"), (Color{1, 0, 0, 1}));

  auto data = DecodeAsset("x/icons.asset", Bytes(R"({"type": "GameIconSO", "icons": []})"));
  ASSERT_TRUE(data);
  EXPECT_EQ(dynamic_cast<JsonAsset*>(data->get())->Document()["type"], "GameIconSO");
}

TEST(AssetDecodeTest, BadBytesGiveAReasonNamingThePath) {
  std::vector<uint8_t> png = MakePng(4, 4);
  // Keeps the signature and header but loses the rest of the image, so the failure comes from
  // incomplete data and not from an unknown format.
  png.resize(png.size() / 2);
  struct Case {
    const char* path;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"x/bg.png", Bytes("not an image"), "not a PNG"},
      {"x/cut.png", png, "cut.png"},
      {"x/header.png", Bytes("P55454  545   545 "), "not a PNG or JPEG"},  // a PNM stb would read past
      {"x/click.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "no fmt chunk"},
      {"x/bgm.ogg", Bytes("OggS garbage"), "Ogg Vorbis"},
      {"x/font.ttf", Bytes("abcd"), "not a TrueType"},
      {"x/ui.spriteatlas", Bytes(R"({"texture": "ui.png", "sprites": [{"name": "a", "rect": [1, 2]}]})"), "\"rect\" must be"},
      {"x/glow.mat", Bytes(R"({"floats": {}})"), "\"shader\""},
      {"x/panel.prefab", Bytes("{\"children\": ["), "panel.prefab"},
      {"x/bad.prefab", Bytes(R"({"template": 1, "root": {"name": "P", "components": [{"type": "game.Nope"}]}})"), "game.Nope"},
  };
  for (const auto& c : cases) {
    auto result = DecodeAsset(c.path, c.bytes);
    ASSERT_FALSE(result) << c.path;
    EXPECT_NE(result.Error().find(c.reason), std::string::npos) << c.path << ": " << result.Error();
    // Drops the leading "x/" and looks for the file name, so the error must identify the asset as
    // well as the reason.
    EXPECT_NE(result.Error().find(std::string(c.path).substr(2)), std::string::npos) << result.Error();
  }
}

TEST(WavTest, SampleFormatsAndHostileSizes) {
  // 8-bit WAV samples are unsigned with silence at 128, so 0 maps to -1 and 128 maps to 0.
  auto eight = ParseWav(MakeWav(1, 8000, 8, {0, 128, 255}), "w");
  ASSERT_TRUE(eight);
  EXPECT_FLOAT_EQ(eight->samples[0], -1.0f);
  EXPECT_FLOAT_EQ(eight->samples[1], 0.0f);
  // The 24-bit minimum must be sign-extended from three bytes before scaling: -0x800000 divided by
  // 0x800000 is -1.
  auto deep = ParseWav(MakeWav(1, 48000, 24, {0x7fffff, -0x800000}), "w");
  ASSERT_TRUE(deep);
  EXPECT_FLOAT_EQ(deep->samples[1], -1.0f);

  std::vector<uint8_t> huge = MakeWav(1, 8000, 16, {1, 2, 3});
  // The data size field sits at bytes 40 to 43: 12 bytes of RIFF header, 24 of fmt chunk and 4 of
  // "data" tag come before it.
  huge[40] = huge[41] = huge[42] = huge[43] = 0xff;  // data chunk claims 4 GiB
  auto cut = ParseWav(huge, "w");
  ASSERT_TRUE(cut) << cut.Error();
  EXPECT_EQ(cut->samples.size(), 3u) << "a size beyond the file is cut to the data there";

  std::vector<uint8_t> badFmt = MakeWav(1, 8000, 16, {1});
  // Byte 16 is the low byte of the fmt chunk size, so the size goes from 16 to 255 in a file of
  // only 46 bytes.
  badFmt[16] = 0xff;  // fmt chunk size past the end
  EXPECT_FALSE(ParseWav(badFmt, "w"));
  std::vector<uint8_t> noChannels = MakeWav(1, 8000, 16, {1});
  // Byte 22 is the low byte of the channel count. The high byte is already 0, so the count becomes
  // zero.
  noChannels[22] = 0;
  EXPECT_FALSE(ParseWav(noChannels, "w"));
  EXPECT_FALSE(ParseWav(MakeWav(1, 8000, 12, {1}), "w")) << "12-bit samples are refused";
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(RuntimeTextureTest, PixelWritesAndBlockReadsAreChecked) {
  Texture2D texture(4, 3, TextureFormat::RGB24, false);
  EXPECT_EQ(texture.format(), TextureFormat::RGB24);
  EXPECT_FALSE(texture.mipChain());
  EXPECT_EQ(texture.GetPixel(0, 0), (Color{0, 0, 0, 1}));  // RGB24 starts opaque
  EXPECT_TRUE(texture.SetPixel(3, 2, {1, 0.5f, 0, 0.25f}));
  // Pixel (3, 2) in a texture 4 wide is number 2*4+3 = 11, so its green byte is at 11*4+1 = 45. A
  // green of 0.5 scales to 127.5 and is stored rounded up as 128.
  EXPECT_EQ(texture.Pixels()[(2 * 4 + 3) * 4 + 1], 128);
  EXPECT_EQ(texture.GetPixel(3, 2).a, 1);  // no alpha in RGB24
  // Covers one step outside each edge: x of -1 and 4, y of -1 and 3.
  for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, 3}, {0, -1}}) EXPECT_FALSE(texture.SetPixel(x, y, Color::White()));

  // The block covers x 2 to 3 and y 1 to 2, returned row by row. Its last element is therefore
  // pixel (3, 2), the one written above.
  auto block = texture.GetPixels({2, 1, 2, 2});
  ASSERT_TRUE(block) << block.Error();
  ASSERT_EQ(block->size(), 4u);
  EXPECT_EQ((*block)[3].r, 1);
  // In turn: a block running past the right edge (3+2 > 4), a negative width, a y whose sum with
  // the height overflows a 32-bit int, and a negative x. The overflow case needs a range check
  // that does not wrap.
  for (RectInt bad : {RectInt{3, 0, 2, 1}, RectInt{0, 0, -1, 1}, RectInt{0, 2147483647, 1, 1}, RectInt{-1, 0, 1, 1}}) {
    auto failed = texture.GetPixels(bad);
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.Error().find("(" + std::to_string(bad.x) + ", "), std::string::npos) << failed.Error();
  }

  // Apply must raise the counter by exactly one, which lets code that compares counts notice new
  // pixel content.
  const uint64_t before = texture.ApplyCount();
  texture.Apply();
  EXPECT_EQ(texture.ApplyCount(), before + 1);
  // Both a zero side and an oversized one are refused by throwing, since a constructor has no
  // Outcome to return.
  EXPECT_THROW(Texture2D(0, 4), std::invalid_argument);
  EXPECT_THROW(Texture2D(4, 20000), std::invalid_argument);
}

TEST(RuntimeTextureTest, ReadPixelsCopiesABlockAndRefusesOneOutOfRange) {
  std::vector<uint8_t> source(3 * 2 * 4);
  // Each source byte holds its own offset, so an expected value can be read straight from the
  // source position.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i);
  Texture2D rgba(4, 4), rgb(4, 4, TextureFormat::RGB24);
  // Copies the 2x2 block at source (1, 0) to texture position (2, 2), which just fits the 4x4
  // texture.
  ASSERT_TRUE(rgba.ReadPixels(source.data(), 3, 2, {1, 0, 2, 2}, 2, 2));
  // Source pixel (1, 0) starts at byte 1*4 = 4.
  EXPECT_EQ(rgba.Pixels()[(2 * 4 + 2) * 4], 4);   // source (1, 0)
  // Source pixel (2, 1) starts at byte (1*3+2)*4 = 20, so its alpha is byte 23.
  EXPECT_EQ(rgba.Pixels()[(3 * 4 + 3) * 4 + 3], 23);  // source (2, 1) alpha
  ASSERT_TRUE(rgb.ReadPixels(source.data(), 3, 2, {0, 0, 3, 2}, 0, 0));
  EXPECT_EQ(rgb.Pixels()[3], 255);  // alpha dropped
  // The block needs columns 2 and 3, but the source is only 3 wide.
  EXPECT_FALSE(rgba.ReadPixels(source.data(), 3, 2, {2, 0, 2, 1}, 0, 0));  // past the source
  EXPECT_FALSE(rgba.ReadPixels(source.data(), 3, 2, {0, 0, 2, 2}, 3, 0));  // past the texture
}

TEST(MaterialTest, ACloneCarriesEverythingAndChangesApart) {
  auto parsed = Material::Parse("glow.mat", nlohmann::json::parse(R"({"shader": "UI/GuideMask", "renderQueue": 3100,
      "floats": {"_Slider": 0.5}, "vectors": {"_Center": [1, 2, 3, 4]}})"));
  ASSERT_TRUE(parsed);
  const std::shared_ptr<Material>& original = *parsed;
  // These two properties are set after parsing, so the clone is checked for runtime changes as
  // well as for values from the document.
  original->SetColor("_Tint", Color{1, 0, 0, 1});
  original->SetTexture("_MainTex", "a/b.png");
  std::shared_ptr<Material> copy = original->Clone();
  EXPECT_EQ(copy->AssetPath(), "glow.mat");
  EXPECT_EQ(copy->Shader(), "UI/GuideMask");
  EXPECT_EQ(copy->renderQueue(), 3100);
  EXPECT_EQ(copy->GetFloat("_Slider"), 0.5f);
  EXPECT_EQ(copy->GetVector("_Center").w, 4);
  EXPECT_EQ(copy->GetColor("_Tint").g, 0);
  EXPECT_EQ(copy->GetTexture("_MainTex"), "a/b.png");
  // Changing the copy must leave the original untouched, which shows that the property tables are
  // not shared.
  copy->SetRenderQueue(4000);
  copy->SetFloat("_Slider", 1);
  EXPECT_EQ(original->renderQueue(), 3100);
  EXPECT_EQ(original->GetFloat("_Slider"), 0.5f);
}

TEST(MaterialVectorTest, VectorsParseAndDefaultToZero) {
  auto material = Material::Parse("m.mat", nlohmann::json::parse(R"({"shader": "UI/GuideMask", "vectors": {"_Center": [1, 2, 3, 4]}})"));
  ASSERT_TRUE(material) << material.Error();
  EXPECT_EQ((*material)->GetVector("_Center"), (Vector4{1, 2, 3, 4}));
  EXPECT_TRUE((*material)->HasProperty("_Center"));
  // An unset vector reads as zero, so HasProperty is the way to tell it from a stored zero.
  EXPECT_EQ((*material)->GetVector("_Other"), (Vector4{}));
  // A vector needs exactly four numbers. Two make the whole parse fail instead of being padded.
  EXPECT_FALSE(Material::Parse("m.mat", nlohmann::json::parse(R"({"shader": "s", "vectors": {"_Center": [1, 2]}})")));
}

}  // namespace
}  // namespace engine
