/*
 * Drives a particle system with fixed time steps and checks what a camera would draw of it. One
 * test compares a rendered picture with a golden; the others collect the quads directly and check
 * their number, place and alpha. Each test starts from a reset engine with one camera and one
 * system, which has not been started.
 */
#include "engine/render/particle_system.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/golden_test_util.h"
#include "engine/render/render_texture.h"

namespace engine::render {
namespace {

class ParticleSystemTest : public ::testing::Test {
 protected:
  // Resets before creating anything, so objects and game time left by an earlier test cannot
  // affect the counts.
  void SetUp() override {
    Engine::Reset();
    camera = SceneObject::Create("Main Camera")->AddComponent<Camera>();
    camera->backgroundColor = {0.05f, 0.05f, 0.1f, 1};
    camera->orthographicSize = 32;  // one world unit a pixel on a 64-pixel-high target
    camera->SetTargetTexture(std::make_shared<RenderTexture>(96, 64));
    particles = SceneObject::Create("Sparks")->AddComponent<ParticleSystem>();
    particles->startColor = {1, 0.8f, 0.2f, 1};
    particles->startSize = 4;
    particles->startSpeed = 20;
    particles->maxParticles = 16;
  }
  void TearDown() override { Engine::Reset(); }

  // Collects the quads without rendering. The culling mask is read at each call, so a test can
  // change it between calls.
  size_t QuadsNow() {
    DrawList list;
    CollectDrawSources({camera, 96, 64, camera->cullingMask}, list);
    return list.Quads().size();
  }

  Camera* camera = nullptr;
  ParticleSystem* particles = nullptr;
};

TEST_F(ParticleSystemTest, APlayingSystemMatchesTheGolden) {
  // Moves the clock off zero before Play, so a picture based on the total game time instead of the
  // time since Play would not match.
  Engine::Step(0.25f);
  particles->Play();
  for (int i = 0; i < 15; ++i) Engine::Step(0.05f);  // 0.75 s: twelve of sixteen born
  camera->Render();
  Image picture(96, 64);
  // The buffer is replaced whole, so the picture has to be created with the render target's 96 x
  // 64 size.
  picture.Pixels() = camera->targetTexture()->ColorTexture()->Pixels();
  testing::ExpectMatchesGolden(picture, std::filesystem::path(RENDER_GOLDEN_DIR) / "particles.png");
}

TEST_F(ParticleSystemTest, ParticlesAreBornOverALifetimeAndDrawnOnlyWhilePlayingAndSeen) {
  EXPECT_EQ(QuadsNow(), 0u) << "not started";
  // The lifetime is still its default of 1 s, so the 16 particles are born 1/16 s apart.
  particles->Play();
  EXPECT_EQ(QuadsNow(), 1u) << "the first is born at once";
  for (int i = 0; i < 9; ++i) Engine::Step(0.05f);
  EXPECT_EQ(QuadsNow(), 8u) << "0.45 s: those born at 0, 1/16, ... 7/16 s";
  for (int i = 0; i < 30; ++i) Engine::Step(0.05f);
  EXPECT_EQ(QuadsNow(), 16u) << "looping keeps every one alive";

  // The last particle was born at 15/16 s and is now about 1.01 s old, just beyond its lifetime.
  particles->loop = false;
  EXPECT_EQ(QuadsNow(), 0u) << "at 1.95 s a single burst is over";
  particles->loop = true;
  // Clears just bit 3 and then moves the object to layer 3, so the mask alone hides it.
  camera->cullingMask = ~(1u << 3);
  particles->GetSceneObject()->SetLayer(3);
  EXPECT_EQ(QuadsNow(), 0u) << "culled";
  // Opens the mask again, so that the next zero can come only from Stop.
  camera->cullingMask = ~0u;
  particles->Stop();
  EXPECT_EQ(QuadsNow(), 0u) << "stopped";
  // A running system draws one quad here, so the zero after deactivation is not left over from
  // Stop.
  particles->Play();
  EXPECT_EQ(particles->playCount(), 2);
  EXPECT_EQ(QuadsNow(), 1u) << "a restart begins a new emission";
  particles->GetSceneObject()->SetActive(false);
  EXPECT_EQ(QuadsNow(), 0u) << "an inactive object draws nothing";
}

TEST_F(ParticleSystemTest, ParticlesFlyOutAndFade) {
  // A single particle has index 0: it is born at once, flies straight to the right and gets no
  // extra ring speed.
  particles->maxParticles = 1;
  particles->startLifetime = 2;
  particles->Play();
  // 0.125 has an exact binary form, so the four steps add up to 0.5 s without rounding.
  for (int i = 0; i < 4; ++i) Engine::Step(0.125f);
  DrawList list;
  CollectDrawSources({camera, 96, 64, ~0u}, list);
  ASSERT_EQ(list.Quads().size(), 1u);
  const Quad& quad = list.Quads()[0];
  // 0.5 s at 20 units a second to the right of the centre (48, 32), 4 units wide.
  EXPECT_FLOAT_EQ(quad.vertices[0].position.x, 48 + 10 - 2);
  EXPECT_FLOAT_EQ(quad.vertices[0].position.y, 32 - 2);
  // 255 * (1 - 0.5 / 2) is 191.25, which is stored as 191.
  EXPECT_EQ(quad.color.a, 191) << "a quarter of its life gone";
}

}  // namespace
}  // namespace engine::render
