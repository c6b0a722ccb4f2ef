/*
 * Checks the quads a sprite renderer hands to a pass: their corners, texture coordinates and
 * object id, and when there are none. The fixture sets up one camera at one pixel per world unit
 * on a 200 x 100 target, so expected positions are world positions shifted by (100, 50). Each test
 * changes the renderer or its object, then collects a pass and reads the quads.
 */
#include "engine/ui/sprite_renderer.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/draw_list.h"

namespace engine::ui {
namespace {

class SpriteRendererTest : public ::testing::Test {
 protected:
  // The engine's state is global, so it is reset on both sides of a test to keep objects from
  // leaking into the next.
  void SetUp() override {
    Engine::Reset();
    camera = SceneObject::Create("Main Camera")->AddComponent<render::Camera>();
    camera->orthographicSize = 50;  // one world unit a pixel on a 100-pixel-high target
    camera->SetTargetTexture(std::make_shared<render::RenderTexture>(200, 100));
    object = SceneObject::Create("Hero");
    renderer = object->AddComponent<SpriteRenderer>();
  }
  void TearDown() override { Engine::Reset(); }

  // Builds the pass by hand, so a test can give a null camera or its own culling mask; the default
  // mask holds every layer.
  std::vector<render::Quad> Pass(const render::Camera* pass, uint32_t mask = ~0u) {
    render::DrawList list;
    render::CollectDrawSources({pass, 200, 100, mask}, list);
    return list.Quads();
  }

  render::Camera* camera = nullptr;
  SceneObject* object = nullptr;
  SpriteRenderer* renderer = nullptr;
};

TEST_F(SpriteRendererTest, ASpriteIsCentredOnItsObjectAtItsPixelsPerUnit) {
  auto atlas = std::make_shared<Texture2D>(64, 32);
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = atlas;
  sprite->info.x = 16;
  sprite->info.width = 32;
  sprite->info.height = 16;
  sprite->pixelsPerUnit = 2;  // 16 x 8 world units
  renderer->sprite = sprite;
  object->GetTransform()->SetPosition({10, -5, 0});
  object->GetTransform()->SetLocalScale({2, 1, 1});

  auto quads = Pass(camera);
  ASSERT_EQ(quads.size(), 1u);
  const render::Quad& quad = quads[0];
  EXPECT_EQ(quad.texture, atlas.get());
  EXPECT_EQ(quad.objectId, object->InstanceId());
  // Centre (100 + 10, 50 - 5), 32 x 8 pixels.
  EXPECT_EQ(quad.vertices[0].position, (Vector2{94, 41}));
  // The 16 x 8 units are scaled by (2, 1) to 32 x 8, so the corners lie 16 and 4 from the centre
  // (110, 45).
  EXPECT_EQ(quad.vertices[2].position, (Vector2{126, 49}));
  // The sprite's rect of the atlas, v up: rows 0..16 from the top are v 0.5..1.
  EXPECT_EQ(quad.vertices[0].uv, (Vector2{0.25f, 0.5f}));
  // Across, the rect covers columns 16..48 of 64, hence u 0.25..0.75.
  EXPECT_EQ(quad.vertices[2].uv, (Vector2{0.75f, 1}));
}

TEST_F(SpriteRendererTest, DrawnOnlyByCamerasThatSeeItsLayer) {
  renderer->color = {0, 1, 0, 1};
  object->SetLayer(4);
  EXPECT_EQ(Pass(camera).size(), 1u);
  EXPECT_EQ(Pass(nullptr).size(), 0u) << "never in the overlay pass";
  EXPECT_EQ(Pass(camera, ~(1u << 4)).size(), 0u) << "culled";
  // AppendQuads does not look at the enabled flag; OnDisable takes the renderer off the draw
  // sources.
  renderer->SetEnabled(false);
  EXPECT_EQ(Pass(camera).size(), 0u) << "disabled";
}

TEST_F(SpriteRendererTest, WithoutASpriteOrWithADestroyedTextureItIsAPlainQuad) {
  renderer->size = {4, 2};
  auto quads = Pass(camera);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].texture, nullptr);
  // 4 x 2 around the screen centre (100, 50) starts at (98, 49).
  EXPECT_EQ(quads[0].vertices[0].position, (Vector2{98, 49}));

  auto texture = std::make_shared<Texture2D>(4, 4);
  renderer->sprite = Sprite::FromTexture(texture);
  // The sprite still holds its pointer to the texture afterwards, so this covers the IsAlive test
  // and not the null one.
  DestroyImmediate(texture.get());
  quads = Pass(camera);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].texture, nullptr);
}

}  // namespace
}  // namespace engine::ui
