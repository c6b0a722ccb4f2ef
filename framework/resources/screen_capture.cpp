/*
 * Renders the listed cameras one after another into one off-screen target and copies the result
 * into a texture. Init fills s_camList by scene-object name; StartScreenCapture then lends the
 * target to each live camera through CaptureScope, whose destructor undoes the lending. The pixels
 * are read while the scope is open, because closing it releases the target.
 */
#include "framework/resources/screen_capture.h"

#include <string>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/input/screen.h"
#include "engine/render/render_texture.h"
#include "framework/core/game_logger.h"

using engine::Ref;
using engine::Texture2D;
using engine::render::Camera;
using engine::render::RenderTexture;

std::vector<Ref<Camera>> ScreenCapture::s_camList;

void ScreenCapture::Init() {
  for (std::string_view name : s_camNameList) {
    engine::SceneObject* object = engine::SceneObject::Find(name);
    Camera* camera = object ? object->GetComponent<Camera>() : nullptr;
    if (!camera) {
      GameLogger::LogError("Camera does not exist, name: " + std::string(name));
      continue;
    }
    s_camList.emplace_back(camera);
  }
}

namespace {

// Puts back what a capture borrowed, whether it ends normally or by an exception.
class CaptureScope {
 public:
  explicit CaptureScope(std::shared_ptr<RenderTexture> target) : m_target(std::move(target)) {}
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;
  ~CaptureScope() {
    // The read source moves off the target before the target is released below.
    RenderTexture::SetActive(m_previousActive);
    // Newest first, so a camera listed twice ends with the target it had before the capture.
    for (auto it = m_borrowed.rbegin(); it != m_borrowed.rend(); ++it)
      if (it->first) it->first->SetTargetTexture(std::move(it->second));
    m_target->Release();
  }

  void Borrow(Camera& camera) {
    // The old target must be saved before the next line replaces it, or the restore would hand
    // back the capture's own target.
    m_borrowed.emplace_back(Ref<Camera>(&camera), camera.targetTexture());
    camera.SetTargetTexture(m_target);
  }
  void MakeActiveReadSource() { RenderTexture::SetActive(m_target.get()); }

 private:
  std::shared_ptr<RenderTexture> m_target;
  // Read while the scope is being built, so it holds the source from before MakeActiveReadSource.
  RenderTexture* m_previousActive = RenderTexture::Active();
  std::vector<std::pair<Ref<Camera>, std::shared_ptr<RenderTexture>>> m_borrowed;
};

}  // namespace

std::shared_ptr<Texture2D> ScreenCapture::StartScreenCapture() {
  const int width = engine::Screen::Width(), height = engine::Screen::Height();
  auto target = std::make_shared<RenderTexture>(width, height, 24);
  // A camera that clears nothing, or no camera at all, leaves opaque black, as on a device.
  std::vector<uint8_t>& pixels = target->ColorTexture()->MutablePixels();
  // Each pixel takes four bytes with alpha last, so this sets bytes 3, 7, 11 and so on.
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  target->ColorTexture()->Apply();

  auto texture = std::make_shared<Texture2D>(width, height, engine::TextureFormat::RGB24, false);
  {
    CaptureScope scope(target);
    for (const Ref<Camera>& camera : s_camList) {
      if (camera == nullptr) continue;
      scope.Borrow(*camera);
      camera->Render();
    }
    scope.MakeActiveReadSource();
    engine::Status read = engine::render::ReadPixels(*texture, {0, 0, width, height}, 0, 0);
    if (!read.Ok()) {
      GameLogger::LogError("ScreenCapture ReadPixels Error: " + read.Error());
      // Returning here still runs the scope's destructor, so a failed read restores the cameras
      // too.
      return nullptr;
    }
  }
  texture->Apply();
  return texture;
}
