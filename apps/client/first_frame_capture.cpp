/*
 * Builds a small two-camera scene for the demo and saves one captured picture of it as PNG.
 * CreateDemoCameras has to run before the first frame and WriteFirstFrameCapture after it, when
 * there is something to capture. The two share no variables: the capture goes through
 * ScreenCapture, whose camera list also supplies the count in the report.
 */
#include "apps/client/first_frame_capture.h"

#include <ostream>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/resources/screen_capture.h"

namespace {

// Ties a new canvas to one camera, so each of the two cameras gets its own.
engine::ui::Canvas* CameraCanvas(const char* name, engine::render::Camera* camera) {
  engine::SceneObject* object = engine::SceneObject::Create(name);
  object->AddComponent<engine::ui::RectTransform>();
  auto* canvas = object->AddComponent<engine::ui::Canvas>();
  canvas->renderMode = engine::ui::RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = camera;
  return canvas;
}

// A child rect stretched over its parent with the given insets (left, bottom, right, top).
engine::SceneObject* Stretched(const char* name, engine::ui::Canvas& canvas, engine::Vector4 insets) {
  engine::SceneObject* object = engine::SceneObject::Create(name, canvas.GetRectTransform());
  auto* rect = object->AddComponent<engine::ui::RectTransform>();
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({1, 1});
  // With the anchors on the parent's corners the offsets are plain margins. The upper pair is
  // negated because it is measured from the top right corner: insets of 80, 260, 80, 260 on
  // 1280x720 leave a rect of 1120x200.
  rect->SetOffsetMin({insets.x, insets.y});
  rect->SetOffsetMax({-insets.z, -insets.w});
  return object;
}

}  // namespace

void CreateDemoCameras() {
  auto* main = engine::SceneObject::Create("Main Camera")->AddComponent<engine::render::Camera>();
  main->depth = -1;
  main->backgroundColor = {0.08f, 0.1f, 0.18f, 1};
  engine::ui::Canvas* world = CameraCanvas("WorldCanvas", main);
  Stretched("Banner", *world, {80, 260, 80, 260})->AddComponent<engine::ui::Image>()->color = {0.75f, 0.2f, 0.2f, 1};

  auto* ui = engine::SceneObject::Create("UICamera")->AddComponent<engine::render::Camera>();
  // Clears depth but not colour, so the label is drawn over the main camera's picture, which the
  // lower depth value of -1 puts first.
  ui->clearFlags = engine::render::CameraClearFlags::Depth;
  ui->depth = 1;
  engine::ui::Canvas* overlay = CameraCanvas("CaptureCanvas", ui);
  auto* label = Stretched("Label", *overlay, {100, 300, 100, 300})->AddComponent<engine::ui::Text>();
  label->SetText("first frame, captured through ScreenCapture");
  label->fontSize = 40;
  label->alignment = engine::ui::TextAnchor::MiddleCenter;
}

bool WriteFirstFrameCapture(const std::filesystem::path& file, std::ostream& report) {
  // Called here and not at start-up, so that the demo's cameras already exist.
  ScreenCapture::Init();
  std::shared_ptr<engine::Texture2D> shot = ScreenCapture::StartScreenCapture();
  if (shot == nullptr) {
    report << "client: the first frame's capture failed (see the log)\n";
    return false;
  }
  // Takes its size from the capture, so the pixels assigned next fit it exactly.
  engine::render::Image image(shot->width(), shot->height());
  image.Pixels() = shot->Pixels();
  if (engine::Status written = image.WritePng(file); !written) {
    report << "client: the first frame's capture was not written: " << written.Error() << "\n";
    return false;
  }
  report << "client: first frame captured (" << ScreenCapture::s_camList.size() << " cameras) to " << file.string() << "\n";
  return true;
}
