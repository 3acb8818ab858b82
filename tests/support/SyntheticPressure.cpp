#include "tests/support/SyntheticPressure.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace Synthetic {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The upstroke g(u), 0 <= u <= 1, rises from 0 to 1: its slope starts at onset (0 gives a
// smooth foot, a positive value a sharp corner as at the start of contraction), peaks inside
// and falls to 0 at the top.
double SineWeight(double onset) { return (1.0 - onset / 2.0) * kPi / 2.0; }  // makes g(1) = 1
double UpstrokeShape(double u, double onset) {
  return onset * (u - u * u / 2.0) + SineWeight(onset) / kPi * (1.0 - std::cos(kPi * u));
}
double UpstrokeSlope(double u, double onset) { return onset * (1.0 - u) + SineWeight(onset) * std::sin(kPi * u); }
double SteepestUpstroke(double onset) { return std::acos(onset / (SineWeight(onset) * kPi)) / kPi; }

// The ventricular upstroke starts with this slope share: a sharp onset of contraction.
constexpr double kVentricularOnset = 0.3;

// Mean-value steps of the numerical integration, seconds.
constexpr double kIntegrationStep = 1e-5;
// The turn from the relaxation into the diastolic minimum lasts this share of tau.
constexpr double kTurnShare = 0.25;
// Rapid filling lasts this share of the time from the diastolic minimum to the next onset
// and makes this share of the diastolic rise.
constexpr double kRapidFillingTime = 0.3;
constexpr double kRapidFillingRise = 0.8;

void Require(bool condition, const char* what) {
  if (!condition) throw std::invalid_argument(what);
}

}  // namespace

void Waveform::SetCycle(double period, std::vector<Piece> pieces) {
  period_ = period;
  pieces_ = std::move(pieces);
}

const Waveform::Piece& Waveform::PieceAt(double cycleTime) const {
  for (const Piece& piece : pieces_)
    if (cycleTime < piece.end) return piece;
  return pieces_.back();
}

double Waveform::Pressure(double t) const {
  double cycleTime = t - std::floor(t / period_) * period_;
  const Piece& p = PieceAt(cycleTime);
  double length = p.end - p.start, s = (cycleTime - p.start) / length;
  switch (p.kind) {
    case Piece::kUpstroke:
      return p.p0 + (p.p1 - p.p0) * UpstrokeShape(s, p.m0);
    case Piece::kHermite:
      return (2 * s * s * s - 3 * s * s + 1) * p.p0 + (s * s * s - 2 * s * s + s) * length * p.m0 +
             (-2 * s * s * s + 3 * s * s) * p.p1 + (s * s * s - s * s) * length * p.m1;
    case Piece::kExponential:
      return p.A * std::exp(-(cycleTime - p.start) / p.tau) + p.B;
  }
  return 0.0;
}

double Waveform::Slope(double t) const {
  double cycleTime = t - std::floor(t / period_) * period_;
  const Piece& p = PieceAt(cycleTime);
  double length = p.end - p.start, s = (cycleTime - p.start) / length;
  switch (p.kind) {
    case Piece::kUpstroke:
      return (p.p1 - p.p0) / length * UpstrokeSlope(s, p.m0);
    case Piece::kHermite:
      return ((6 * s * s - 6 * s) * p.p0 + (3 * s * s - 4 * s + 1) * length * p.m0 +
              (-6 * s * s + 6 * s) * p.p1 + (3 * s * s - 2 * s) * length * p.m1) /
             length;
    case Piece::kExponential:
      return -p.A / p.tau * std::exp(-(cycleTime - p.start) / p.tau);
  }
  return 0.0;
}

double Waveform::Mean(double t0, double t1) const {
  // Composite Simpson rule; the pieces meet with continuous values, so the error stays far
  // below what any test resolves.
  int steps = 2 * static_cast<int>(std::ceil((t1 - t0) / kIntegrationStep / 2.0));
  double h = (t1 - t0) / steps, sum = Pressure(t0) + Pressure(t1);
  for (int i = 1; i < steps; ++i) sum += (i % 2 ? 4.0 : 2.0) * Pressure(t0 + i * h);
  return sum * h / 3.0 / (t1 - t0);
}

double Waveform::LeastSquaresSlope(double t0, double t1) const {
  const int steps = 2000;
  double sumT = 0, sumP = 0, sumTT = 0, sumTP = 0;
  for (int i = 0; i <= steps; ++i) {
    double t = t0 + (t1 - t0) * i / steps, p = Pressure(t);
    sumT += t;
    sumP += p;
    sumTT += t * t;
    sumTP += t * p;
  }
  const double n = steps + 1;
  return (sumTP - sumT * sumP / n) / (sumTT - sumT * sumT / n);
}

double Waveform::Crossing(double t0, double level) const {
  double step = kIntegrationStep, a = t0;
  bool above = Pressure(a) > level;
  for (double b = a + step; b <= t0 + period_; a = b, b += step) {
    if ((Pressure(b) > level) == above) continue;
    for (int i = 0; i < 60; ++i) {
      double mid = (a + b) / 2.0;
      ((Pressure(mid) > level) == above ? a : b) = mid;
    }
    return (a + b) / 2.0;
  }
  throw std::invalid_argument("the waveform never crosses that level");
}

namespace {

// Standard normal deviates from a seed, by Box-Muller: the same numbers on every platform.
class NormalDeviates {
 public:
  explicit NormalDeviates(std::uint64_t seed) : random_(seed) {}
  double Next() {
    const double radius = std::sqrt(-2.0 * std::log(Uniform()));  // drawn first, in this order
    return radius * std::cos(2.0 * kPi * Uniform());
  }

 private:
  double Uniform() { return (static_cast<double>(random_() >> 11) + 0.5) / 9007199254740992.0; }
  std::mt19937_64 random_;
};

// A beat of a varied signal: where it starts, how long it lasts and how its rise is scaled.
struct Beat {
  double onset, period, scale;
};

// The beats that cover [first, last]: beat 0 starts at 0; later beats draw their deviates from
// the seed, earlier ones from the seed + 1.
std::vector<Beat> BeatsCovering(const Waveform& w, const Variation& v, double first, double last) {
  auto draw = [&](NormalDeviates& g) {
    const double period = w.Period() * std::max(0.2, 1.0 + v.periodSd * g.Next());
    return Beat{0.0, period, 1.0 + v.amplitudeSd * g.Next()};
  };
  std::vector<Beat> beats;
  NormalDeviates earlier(v.seed + 1);
  for (double onset = 0.0; onset > first;) {
    Beat beat = draw(earlier);
    onset -= beat.period;
    beat.onset = onset;
    beats.insert(beats.begin(), beat);
  }
  NormalDeviates later(v.seed);
  for (double onset = 0.0; onset <= last;) {
    Beat beat = draw(later);
    beat.onset = onset;
    onset += beat.period;
    beats.push_back(beat);
  }
  return beats;
}

}  // namespace

std::vector<float> Sample(const Waveform& waveform, double rate, double start, double duration, Noise noise,
                          Variation variation) {
  std::vector<float> samples(static_cast<std::size_t>(duration * rate));
  NormalDeviates noiseDeviates(noise.seed);
  const bool varied = variation.periodSd != 0.0 || variation.amplitudeSd != 0.0;
  const std::vector<Beat> beats =
      varied ? BeatsCovering(waveform, variation, start, start + duration) : std::vector<Beat>{};
  const double onsetPressure = waveform.Pressure(0.0);
  std::size_t beat = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = start + i / rate;
    double value;
    if (varied) {
      while (beat + 1 < beats.size() && beats[beat + 1].onset <= t) ++beat;
      const Beat& b = beats[beat];
      const double cycleTime = (t - b.onset) * waveform.Period() / b.period;
      value = onsetPressure + b.scale * (waveform.Pressure(cycleTime) - onsetPressure);
    } else {
      value = waveform.Pressure(t);
    }
    if (noise.sd > 0.0) value += noise.sd * noiseDeviates.Next();
    samples[i] = static_cast<float>(value);
  }
  return samples;
}

void AddNoise(std::vector<float>& samples, Noise noise) {
  if (noise.sd <= 0.0) return;
  NormalDeviates deviates(noise.seed);
  for (float& x : samples) x = static_cast<float>(x + noise.sd * deviates.Next());
}

VentricularShape HumanVentricle() { return VentricularShape{}; }

VentricularShape MouseVentricle() {
  VentricularShape shape;
  shape.heartRate = 500.0;
  shape.edp = 5.0;
  shape.systolic = 100.0;
  shape.diastolicMin = 1.0;
  shape.tau = 0.010;
  shape.riseTime = 0.018;
  shape.peakToMinDpdt = 0.025;
  shape.ecgLead = 0.006;
  return shape;
}

VentricularWaveform::VentricularWaveform(const VentricularShape& s) {
  const double period = 60.0 / s.heartRate;
  const double tau = s.tau, B = s.asymptote, h = s.peakToMinDpdt;
  Require(s.systolic > s.edp && s.edp > s.diastolicMin && s.diastolicMin > B, "pressures out of order");
  // The parabola from the peak reaches the relaxation with its slope -A / tau.
  const double A = (s.systolic - B) / (1.0 + h / (2.0 * tau));
  const double relaxation = s.riseTime + h;
  // The relaxation hands over to a quadratic turn of length turn that ends, with slope 0,
  // at the diastolic minimum.
  const double turn = kTurnShare * tau;
  const double handOver = ((1.0 / (kTurnShare / 2.0)) * s.diastolicMin - B) / (1.0 / (kTurnShare / 2.0) - 1.0);
  const double turnStart = relaxation + tau * std::log(A / (handOver - B));
  const double footTime = turnStart + turn;
  // Rapid filling takes the first part of diastole and most of its rise; the slow rise of
  // diastasis follows as a straight line into the onset.
  const double rapidEnd = footTime + kRapidFillingTime * (period - footTime);
  const double diastasisSlope = (1.0 - kRapidFillingRise) * (s.edp - s.diastolicMin) / (period - rapidEnd);
  const double diastasisStart = s.edp - diastasisSlope * (period - rapidEnd);
  Require(footTime < period, "the cycle is too short for this relaxation");

  SetCycle(period, {
      {Piece::kUpstroke, 0.0, s.riseTime, s.edp, kVentricularOnset, s.systolic, 0, 0, 0, 0},
      {Piece::kHermite, s.riseTime, relaxation, s.systolic, 0.0, A + B, -A / tau, 0, 0, 0},
      {Piece::kExponential, relaxation, turnStart, 0, 0, 0, 0, A, tau, B},
      {Piece::kHermite, turnStart, footTime, handOver, -(handOver - B) / tau, s.diastolicMin, 0.0, 0, 0, 0},
      {Piece::kHermite, footTime, rapidEnd, s.diastolicMin, 0.0, diastasisStart, diastasisSlope, 0, 0, 0},
      {Piece::kHermite, rapidEnd, period, diastasisStart, diastasisSlope, s.edp, diastasisSlope, 0, 0, 0},
  });
  const double steepest = SteepestUpstroke(kVentricularOnset) * s.riseTime;
  truth_.edp = {0.0, s.edp};
  truth_.maxDpdt = {steepest, Slope(steepest)};
  truth_.peak = {s.riseTime, s.systolic};
  truth_.minDpdt = {relaxation, -A / tau};
  truth_.foot = {footTime, s.diastolicMin};
  truth_.tauA = A;
  truth_.tau = tau;
  truth_.tauB = B;
  truth_.ecgMaximum = {-s.ecgLead, 1.0};
  truth_.ecgMinimum = {-s.ecgLead / 2.0, -0.3};
}

double VentricularWaveform::Ecg(double t) const {
  const double width = (truth_.ecgMinimum.time - truth_.ecgMaximum.time) / 3.0;
  double k = std::round(t / Period()), ecg = 0.0;
  for (double cycle = k - 1; cycle <= k + 1; ++cycle) {
    for (const TimedValue& wave : {truth_.ecgMaximum, truth_.ecgMinimum}) {
      double x = (t - cycle * Period() - wave.time) / width;
      ecg += wave.value * std::exp(-x * x / 2.0);
    }
  }
  return ecg;
}

ArterialShape HumanArtery() { return ArterialShape{}; }

ArterialShape MouseArtery() {
  ArterialShape shape;
  shape.heartRate = 600.0;
  shape.diastolic = 70.0;
  shape.systolic = 105.0;
  shape.notch = 88.0;
  shape.dicroticRise = 4.0;
  shape.riseTime = 0.015;
  shape.ejection = 0.045;
  shape.dicroticWave = 0.010;
  return shape;
}

ArterialWaveform::ArterialWaveform(const ArterialShape& s) {
  const double period = 60.0 / s.heartRate;
  const double waveTop = s.notch + s.dicroticRise, waveEnd = s.ejection + s.dicroticWave;
  Require(s.systolic > s.notch && s.notch > s.diastolic && s.dicroticRise > 0, "pressures out of order");
  Require(s.riseTime < s.ejection && waveEnd < period, "times out of order");
  SetCycle(period, {
      {Piece::kUpstroke, 0.0, s.riseTime, s.diastolic, 0.0, s.systolic, 0, 0, 0, 0},
      {Piece::kHermite, s.riseTime, s.ejection, s.systolic, 0.0, s.notch, 0.0, 0, 0, 0},
      {Piece::kHermite, s.ejection, waveEnd, s.notch, 0.0, waveTop, 0.0, 0, 0, 0},
      {Piece::kHermite, waveEnd, period, waveTop, 0.0, s.diastolic, 0.0, 0, 0, 0},
  });
  const double steepest = SteepestUpstroke(0.0) * s.riseTime;
  // A smooth step falls fastest at its middle, by 1.5 x its mean slope.
  const double fallMiddle = (s.riseTime + s.ejection) / 2.0, runOffMiddle = (waveEnd + period) / 2.0;
  const double steepestFall = Slope(fallMiddle) < Slope(runOffMiddle) ? fallMiddle : runOffMiddle;
  truth_.diastolic = {0.0, s.diastolic};
  truth_.maxDpdt = {steepest, Slope(steepest)};
  truth_.systolic = {s.riseTime, s.systolic};
  truth_.minDpdt = {steepestFall, Slope(steepestFall)};
  truth_.notch = {s.ejection, s.notch};
  truth_.dicroticPeak = {waveEnd, waveTop};
}

FlatDiastoleWaveform::FlatDiastoleWaveform(const FlatDiastoleShape& s) {
  const double period = 60.0 / s.heartRate, top = s.pulseDuration / 2.0;
  Require(s.systolic > s.diastolic, "pressures out of order");
  Require(s.pulseDuration > 0 && s.pulseDuration < period, "times out of order");
  // An upstroke piece without a slope at its onset is a half sine squared, down as well as up.
  SetCycle(period, {
      {Piece::kUpstroke, 0.0, top, s.diastolic, 0.0, s.systolic, 0, 0, 0, 0},
      {Piece::kUpstroke, top, s.pulseDuration, s.systolic, 0.0, s.diastolic, 0, 0, 0, 0},
      {Piece::kHermite, s.pulseDuration, period, s.diastolic, 0.0, s.diastolic, 0.0, 0, 0, 0},
  });
  systolic_ = {top, s.systolic};
}

}  // namespace Synthetic
