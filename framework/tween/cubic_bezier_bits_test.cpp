// The easing outputs bit for bit as the x86-64 build computes them. The module is built
// without floating-point contraction, so an arm64 build (where a fused multiply-add would
// otherwise round differently) must produce the same bits; the arm64 test run checks that.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "framework/tween/cubic_bezier_easing.h"

namespace Ondrel::Code {
namespace {

constexpr double INPUTS[] = {0.01, 0.1, 0.25, 1.0 / 3.0, 0.37, 0.5, 0.62, 0.75, 0.9, 0.999};
// CustomCurve divides in single precision first.
constexpr float TIMES[] = {0.1f, 0.7f, 1.3f};
constexpr float DURATION = 1.7f;

struct CurveBits {
  const char* name;
  double x1, y1, x2, y2;
  uint64_t easing[std::size(INPUTS)];  // BezierEasing(INPUTS[i])
  uint32_t curve[std::size(TIMES)];    // CustomCurve(TIMES[i], DURATION)
};

// Recorded from the x86-64 build (SSE2 doubles, no contraction).
constexpr CurveBits TABLE[] = {
    {"ease", 0.25, 0.1, 0.25, 1.0,
     {0x3f7261d0b8cc74e8ull, 0x3fb8449218d4ff81ull, 0x3fda25099b7c3a18ull,
      0x3fe26d76cf9fd439ull, 0x3fe46649db3718edull, 0x3fe9ad49de7c0ce3ull,
      0x3fecbe9fa022099cull, 0x3feebc1477a511bfull, 0x3fefd170ca157161ull,
      0x3feffffee17e8c6dull},
     {0x3d2aad3fu, 0x3f32ef68u, 0x3f77222eu}},
    {"ease-in-out", 0.42, 0.0, 0.58, 1.0,
     {0x3f28e149d23ac5f7ull, 0x3f94321f73f28f8full, 0x3fc08860cede43daull,
      0x3fcdaacc14074262ull, 0x3fd24009ac074f9eull, 0x3fe0000000000000ull,
      0x3fe662a97668e9ccull, 0x3febdde7cc486f0aull, 0x3fef5e6f04606b84ull,
      0x3feffffc090b71f6ull},
     {0x3bdbdf9eu, 0x3eb3a0f7u, 0x3f62cd6cu}},
    {"back", 0.68, -0.55, 0.27, 1.55,
     {0xbf804ce1f2944136ull, 0xbfb0f729c25c0fe2ull, 0xbfb53b3bf8f30772ull,
      0xbf8372553e0ac22dull, 0x3fadff9646a78ce9ull, 0x3fe317511b6ac58full,
      0x3fef5fbaea26fa6full, 0x3ff16bd32101807aull, 0x3ff100ccf1a78a4bull,
      0x3ff00314d8d075dcull},
     {0xbd2f5c56u, 0x3e36f646u, 0x3f8bb281u}},
    {"steep", 0.17, 0.67, 0.83, 0.67,
     {0x3fa2cf3e83428bd2ull, 0x3fcfe07953dc4b5dull, 0x3fdc325e3b157869ull,
      0x3fe0703ca4c2390cull, 0x3fe1555a079c6d8eull, 0x3fe4147ae147ae15ull,
      0x3fe64934c768cd73ull, 0x3fe8a6b51863e89dull, 0x3fec070bac49eb49ull,
      0x3feff037a85c4920ull},
     {0x3e2d3db2u, 0x3f123994u, 0x3f477aefu}},
};

TEST(CubicBezierBitsTest, OutputsMatchTheX86BitPatterns) {
  for (const CurveBits& c : TABLE) {
    SCOPED_TRACE(c.name);
    CubicBezierEasing easing(c.x1, c.y1, c.x2, c.y2);
    ASSERT_FALSE(easing.IsLinear());
    for (size_t i = 0; i < std::size(INPUTS); ++i) {
      double y = easing.BezierEasing(INPUTS[i]);
      EXPECT_EQ(std::bit_cast<uint64_t>(y), c.easing[i]) << "x = " << INPUTS[i] << ", y = " << y;
    }
    for (size_t i = 0; i < std::size(TIMES); ++i) {
      float y = easing.CustomCurve(TIMES[i], DURATION, 0, 0);
      EXPECT_EQ(std::bit_cast<uint32_t>(y), c.curve[i]) << "time = " << TIMES[i] << ", y = " << y;
    }
  }
}

}  // namespace
}  // namespace Ondrel::Code
