// Tween hot paths beside their peers: the cubic-bezier easing beside a plain solver with the
// common constants, and stepping 10,000 tweens beside a bare loop that lerps 10,000 floats.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/tween/tween.h"
#include "framework/tween/cubic_bezier_easing.h"

namespace {

// The widely used cubic-bezier solver: 11 samples, 8 Newton steps, subdivision to 1e-7.
class PlainBezierSolver {
 public:
  PlainBezierSolver(double x1, double y1, double x2, double y2) : m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2) {
    // Stores the curve's x at t = 0, 0.1 and so on up to 1, which SolveT uses to find a starting
    // interval.
    for (int i = 0; i < TABLE; ++i) m_samples[i] = Coord(i * STEP, m_x1, m_x2);
  }
  double Ease(double x) const {
    // The curve runs from 0 to 1, so the ends need no solving, and SolveT can count on x lying
    // strictly between them.
    if (x <= 0.0 || x >= 1.0) return x;
    return Coord(SolveT(x), m_y1, m_y2);
  }

 private:
  static constexpr int TABLE = 11;
  static constexpr double STEP = 1.0 / (TABLE - 1);
  // One coordinate of a cubic whose end points are 0 and 1. With a1 = 0.42, a2 = 0.58 and t = 0.5
  // it gives -0.13 + 0.63 = 0.5.
  static double Coord(double t, double a1, double a2) {
    return ((1.0 - 3.0 * a2 + 3.0 * a1) * t + (3.0 * a2 - 6.0 * a1)) * t * t + 3.0 * a1 * t;
  }
  static double Slope(double t, double a1, double a2) {
    return 3.0 * (1.0 - 3.0 * a2 + 3.0 * a1) * t * t + 2.0 * (3.0 * a2 - 6.0 * a1) * t + 3.0 * a1;
  }
  // Inverts x(t): picks a table interval, guesses t by straight interpolation, then refines it.
  // This needs samples that rise with t, so x1 and x2 must lie within 0 to 1.
  double SolveT(double x) const {
    int i = 1;
    double start = 0.0;
    // Stops at the last entry, so after the step back i is at most 9 and i + 1 stays in the table.
    // start then equals i * STEP.
    for (; i != TABLE - 1 && m_samples[i] <= x; ++i) start += STEP;
    --i;
    double t = start + (x - m_samples[i]) / (m_samples[i + 1] - m_samples[i]) * STEP;
    double slope = Slope(t, m_x1, m_x2);
    // Newton divides by the slope, and a flat curve would throw t far off, so shallow spots use
    // halving instead.
    if (slope >= 0.001) {
      for (int n = 0; n < 8; ++n) {
        double s = Slope(t, m_x1, m_x2);
        if (s == 0.0) break;
        t -= (Coord(t, m_x1, m_x2) - x) / s;
      }
      return t;
    }
    if (slope == 0.0) return t;
    double a = start, b = start + STEP, d = 0.0;
    int n = 0;
    // Narrows the interval toward x and gives up after ten halvings.
    do {
      t = a + (b - a) / 2.0;
      d = Coord(t, m_x1, m_x2) - x;
      (d > 0.0 ? b : a) = t;
    } while (std::abs(d) > 1e-7 && ++n < 10);
    return t;
  }

  double m_x1, m_y1, m_x2, m_y2;
  double m_samples[TABLE];
};

std::vector<double> Inputs() {
  std::vector<double> xs(1024);
  // Midpoints of 1024 equal steps, all strictly inside 0 to 1, so the shortcut in Ease isn't what
  // gets timed.
  for (size_t i = 0; i < xs.size(); ++i) xs[i] = (static_cast<double>(i) + 0.5) / static_cast<double>(xs.size());
  return xs;
}

// The second curve has y values outside 0 to 1, so its result overshoots.
const double CURVES[][4] = {{0.42, 0.0, 0.58, 1.0}, {0.68, -0.55, 0.27, 1.55}};

void BM_CubicBezierEasing(benchmark::State& state) {
  const double* c = CURVES[state.range(0)];
  Ondrel::Code::CubicBezierEasing easing(c[0], c[1], c[2], c[3]);
  const auto xs = Inputs();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(easing.BezierEasing(xs[i]));
    // The mask wraps the index because 1024 is a power of two.
    i = (i + 1) & (xs.size() - 1);
  }
}
BENCHMARK(BM_CubicBezierEasing)->Arg(0)->Arg(1)->ArgName("curve");

void BM_PlainBezierSolver(benchmark::State& state) {
  const double* c = CURVES[state.range(0)];
  PlainBezierSolver solver(c[0], c[1], c[2], c[3]);
  const auto xs = Inputs();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(solver.Ease(xs[i]));
    i = (i + 1) & (xs.size() - 1);
  }
}
BENCHMARK(BM_PlainBezierSolver)->Arg(0)->Arg(1)->ArgName("curve");

constexpr int TWEENS = 10000;
constexpr float FRAME = 1.0f / 60.0f;

// Seconds per tween per frame (printed with an SI prefix, "n" for nanoseconds).
void SetPerTween(benchmark::State& state) {
  // Inverting the rate gives time per tween: 100 frames in 0.01 s are a million steps, or 10 ns
  // each.
  state.counters["per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * TWEENS,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arg: 0 linear, 1 InOutSine.
void BM_TweenStep10k(benchmark::State& state) {
  engine::TweenManager tweens;
  tweens.SetTweensCapacity(TWEENS, 0);
  std::vector<float> values(TWEENS, 0.0f);
  const engine::Ease ease = state.range(0) == 0 ? engine::Ease::Linear : engine::Ease::InOutSine;
  for (int i = 0; i < TWEENS; ++i) {
    // These pointers hold because values isn't resized after this.
    float* v = &values[i];
    tweens.To([v] { return *v; }, [v](float x) { *v = x; }, static_cast<float>(i), 1.0f + (i % 7) * 0.1f)
        .SetEase(ease)
        .SetLoops(-1, engine::LoopType::Yoyo);
  }
  for (auto _ : state) {
    tweens.Update(FRAME, FRAME);
    benchmark::ClobberMemory();
  }
  SetPerTween(state);
}
BENCHMARK(BM_TweenStep10k)->Arg(0)->Arg(1)->ArgName("ease");

// The floor: the same values moved by a bare loop, no callbacks, no bookkeeping.
void BM_PlainLerp10k(benchmark::State& state) {
  std::vector<float> values(TWEENS, 0.0f), from(TWEENS, 0.0f), change(TWEENS), elapsed(TWEENS, 0.0f),
      duration(TWEENS);
  for (int i = 0; i < TWEENS; ++i) {
    change[i] = static_cast<float>(i);
    duration[i] = 1.0f + (i % 7) * 0.1f;
  }
  for (auto _ : state) {
    for (int i = 0; i < TWEENS; ++i) {
      float e = elapsed[i] + FRAME;
      // One subtraction is enough, since a frame is far shorter than the shortest duration of 1
      // second.
      if (e >= duration[i]) e -= duration[i];
      elapsed[i] = e;
      values[i] = from[i] + change[i] * (e / duration[i]);
    }
    benchmark::ClobberMemory();
  }
  SetPerTween(state);
}
BENCHMARK(BM_PlainLerp10k);

}  // namespace

BENCHMARK_MAIN();
