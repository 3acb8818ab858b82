#pragma once
// Synthetic ventricular and arterial pressure signals whose measurements are known exactly:
// each waveform is a periodic function of continuous time built from analytic pieces, and
// comes with the true times and values of its cycle points. Sampled at any rate, with
// optional seeded noise, they prove the measurements and make sample recordings.
#include <cstdint>
#include <vector>

namespace Synthetic {

struct TimedValue {
  double time;   // seconds from the onset of the first cycle
  double value;  // mmHg, or mmHg/s for slopes
};

// A pressure waveform of period T, repeating from t = 0 (the onset of the first upstroke)
// in both directions.
class Waveform {
 public:
  virtual ~Waveform() = default;
  double Period() const { return period_; }
  double HeartRate() const { return 60.0 / period_; }
  double Pressure(double t) const;
  double Slope(double t) const;  // dP/dt, mmHg/s
  // The mean pressure over [t0, t1].
  double Mean(double t0, double t1) const;
  // The least-squares slope of the pressure over [t0, t1], mmHg/s.
  double LeastSquaresSlope(double t0, double t1) const;
  // The time of the first crossing of level, searching forward from t0 (up to one period).
  double Crossing(double t0, double level) const;

 protected:
  // One analytic piece of the cycle over [start, end).
  struct Piece {
    enum Kind { kUpstroke, kHermite, kExponential } kind;
    double start, end;
    double p0, m0, p1, m1;  // upstroke: p0 -> p1 starting with slope share m0; Hermite: values
                            // and slopes at both ends
    double A, tau, B;       // exponential: A exp(-(t - start) / tau) + B
  };
  void SetCycle(double period, std::vector<Piece> pieces);

 private:
  const Piece& PieceAt(double cycleTime) const;
  double period_ = 1.0;
  std::vector<Piece> pieces_;
};

struct Noise {
  double sd = 0.0;  // standard deviation, mmHg
  std::uint64_t seed = 1;
};

// Beat-to-beat variation: beat k (beat 0 starts at t = 0) lasts the period times
// 1 + periodSd x g and rises above the onset pressure by the waveform's rise times
// 1 + amplitudeSd x g', with g, g' seeded standard normal deviates of that beat. Each beat is the
// waveform's cycle stretched to its own period, so the signal stays continuous.
struct Variation {
  double periodSd = 0.0;     // relative
  double amplitudeSd = 0.0;  // relative
  std::uint64_t seed = 1;
};

// Samples the waveform at rate (Hz): sample i lies at time start + i / rate. Noise and
// variation are off by default: then every beat is the same.
std::vector<float> Sample(const Waveform& waveform, double rate, double start, double duration,
                          Noise noise = {}, Variation variation = {});

// Adds to samples made otherwise the noise that Sample adds: the same deviates of the seed, in
// the same order.
void AddNoise(std::vector<float>& samples, Noise noise);

// Left-ventricular pressure. The cycle starts with a sharp onset of contraction at EDP, rises
// to the peak, falls along a parabola into the minimum dP/dt point, relaxes as
// A exp(-t / tau) + B and turns smoothly into the diastolic minimum, from which rapid filling
// and the slow rise of diastasis bring it back to EDP.
struct VentricularShape {
  double heartRate = 70.0;      // beats per minute
  double edp = 10.0;            // end-diastolic pressure, at the onset of contraction
  double systolic = 120.0;      // peak pressure
  double diastolicMin = 3.0;    // lowest pressure of early diastole; above the asymptote
  double tau = 0.045;           // relaxation time constant, s
  double asymptote = 0.0;       // B, mmHg
  double riseTime = 0.12;        // onset to peak, s
  double peakToMinDpdt = 0.08;   // peak to the start of the relaxation, s; below 3 tau
  double ecgLead = 0.04;         // the ECG's R wave comes this long before the onset, s
};

VentricularShape HumanVentricle();
VentricularShape MouseVentricle();

struct VentricularTruth {
  TimedValue edp;      // onset of contraction
  TimedValue maxDpdt;  // value in mmHg/s
  TimedValue peak;
  TimedValue minDpdt;  // start of the exponential relaxation, mmHg/s
  TimedValue foot;     // diastolic minimum
  double tauA, tau, tauB;
  TimedValue ecgMaximum;  // R wave of the ECG, mV
  TimedValue ecgMinimum;  // S wave
};

class VentricularWaveform : public Waveform {
 public:
  explicit VentricularWaveform(const VentricularShape& shape);
  const VentricularTruth& Truth() const { return truth_; }
  // A lead-II-like ECG whose R wave precedes the onset of contraction; mV.
  double Ecg(double t) const;

 private:
  VentricularTruth truth_;
};

// Arterial pressure: an upstroke from the smooth foot at the diastolic pressure to the systolic peak, a
// smooth fall into the dicrotic notch, the dicrotic wave and the diastolic run-off back to
// the diastolic pressure.
struct ArterialShape {
  double heartRate = 70.0;
  double diastolic = 80.0;
  double systolic = 120.0;
  double notch = 96.0;          // pressure at the dicrotic notch
  double dicroticRise = 5.0;    // rise of the dicrotic wave above the notch
  double riseTime = 0.10;       // foot to peak, s
  double ejection = 0.30;       // foot to notch, s
  double dicroticWave = 0.06;   // notch to the top of the dicrotic wave, s
};

ArterialShape HumanArtery();
ArterialShape MouseArtery();

struct ArterialTruth {
  TimedValue diastolic;  // foot of the upstroke
  TimedValue maxDpdt;
  TimedValue systolic;
  TimedValue minDpdt;
  TimedValue notch;
  TimedValue dicroticPeak;
};

class ArterialWaveform : public Waveform {
 public:
  explicit ArterialWaveform(const ArterialShape& shape);
  const ArterialTruth& Truth() const { return truth_; }

 private:
  ArterialTruth truth_;
};

// Arterial pressure of a damped trace or a slow heart: from the diastolic pressure up to the
// systolic and back in the pulse's duration (each half a sine squared, no notch), then the
// diastolic pressure held flat to the end of the period.
struct FlatDiastoleShape {
  double heartRate = 75.0;
  double diastolic = 80.0;
  double systolic = 120.0;
  double pulseDuration = 0.48;  // the rise and the fall, s
};

class FlatDiastoleWaveform : public Waveform {
 public:
  explicit FlatDiastoleWaveform(const FlatDiastoleShape& shape);
  // The top of the pulse, half its duration after the onset.
  const TimedValue& Systolic() const { return systolic_; }

 private:
  TimedValue systolic_;
};

}  // namespace Synthetic
