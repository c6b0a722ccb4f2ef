#pragma once
// The property names a tween clip may animate, one static instance per name. Matching is
// exact, letter case included; `Other` (the empty name) stands for anything else.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Ondrel::Code {

class PropertyName {
 public:
  static const PropertyName AnchoredPositionX;
  static const PropertyName AnchoredPositionY;
  static const PropertyName LocalScaleX;
  static const PropertyName LocalScaleY;
  static const PropertyName LocalScaleZ;
  static const PropertyName LocalRotateX;
  static const PropertyName LocalRotateY;
  static const PropertyName LocalRotateZ;
  static const PropertyName ColorR;
  static const PropertyName ColorG;
  static const PropertyName ColorB;
  static const PropertyName ColorA;
  static const PropertyName Alpha;
  static const PropertyName SizeDeltaX;
  static const PropertyName SizeDeltaY;
  static const PropertyName AnchorMinX;
  static const PropertyName AnchorMinY;
  static const PropertyName AnchorMaxX;
  static const PropertyName AnchorMaxY;
  static const PropertyName PivotX;
  static const PropertyName PivotY;
  static const PropertyName LocalPositionX;
  static const PropertyName LocalPositionY;
  static const PropertyName LocalPositionZ;
  static const PropertyName SceneObjectActive;
  static const PropertyName ComponentEnable;
  static const PropertyName Other;

  const std::string Name;

  // Every instance above, in declaration order.
  static std::span<const PropertyName* const> GetAll();
  // Null when no instance has exactly this name.
  static const PropertyName* Find(std::string_view name);

  bool operator==(const PropertyName& other) const { return this == &other || Name == other.Name; }
  size_t GetHashCode() const;

  PropertyName(const PropertyName&) = delete;
  PropertyName& operator=(const PropertyName&) = delete;

 private:
  explicit PropertyName(std::string name) : Name(std::move(name)) {}

  static std::vector<const PropertyName*> _cache;
};

}  // namespace Ondrel::Code
