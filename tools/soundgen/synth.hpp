// Small synthesiser toolkit for the sound generator: oscillators, envelopes, filters, a delay
// and a reverb, all deterministic (no clocks, no std distributions) so every build writes the
// same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

inline constexpr int kRate = 22050;
inline constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// xorshift64*: the same sequence on every platform, unlike the std distributions.
class Rng {
public:
    explicit Rng(uint64_t seed) : _state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t Next();
    double Uniform();  // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    double Signed() { return Range(-1.0, 1.0); }
    bool Chance(double p) { return Uniform() < p; }

private:
    uint64_t _state;
};

double MidiHz(double midi);
double DbToGain(double db);

enum class Wave { Sine, Triangle, Saw, Square, Pulse25, Pulse12 };

// Phase-accumulating oscillator; saw and pulses are band-limited with PolyBLEP so high notes
// do not alias at our low sample rate.
class Oscillator {
public:
    explicit Oscillator(double phase = 0.0) : _phase(phase) {}
    double Next(Wave wave, double hz);

private:
    double _phase;
};

// Zero-delay-feedback state-variable filter (stable at any cutoff below Nyquist).
class Svf {
public:
    void SetCutoff(double hz, double q);
    double Low(double x);
    double Band(double x);
    double High(double x);

private:
    void Tick(double x);
    double _g = 0.0, _k = 1.0, _a1 = 0.0, _a2 = 0.0, _a3 = 0.0;
    double _ic1 = 0.0, _ic2 = 0.0;
    double _low = 0.0, _band = 0.0, _high = 0.0;
};

// Attack/decay/sustain/release; `gate` is how long the key is held, the release follows it.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.05;
    double At(double t, double gate) const;
    double Length(double gate) const { return gate + release; }
};

// Exponential decay envelope with a short linear attack, for percussive sounds.
double Perc(double t, double attack, double decay);

// Adds `v` to the sample at time t (seconds), growing the buffer when needed.
void Accumulate(Buffer& buf, std::size_t index, double v);
std::size_t ToIndex(double seconds);

// Mono feedback delay with a damping low-pass in the loop.
class Echo {
public:
    Echo(double seconds, double feedback, double dampHz);
    double Process(double x);

private:
    std::vector<double> _line;
    std::size_t _pos = 0;
    double _feedback;
    Svf _damp;
};

// Schroeder-style room: four damped combs into two all-passes.
class Reverb {
public:
    explicit Reverb(double roomFeedback = 0.8, double damping = 0.35);
    double Process(double x);

private:
    struct Comb {
        std::vector<double> line;
        std::size_t pos = 0;
        double store = 0.0;
    };
    struct AllPass {
        std::vector<double> line;
        std::size_t pos = 0;
    };
    Comb _combs[4];
    AllPass _allPasses[2];
    double _feedback;
    double _damping;
};

// Runs a whole buffer through an effect, `tail` extra seconds long so the decay is kept.
template <typename Effect>
Buffer ApplyEffect(const Buffer& in, Effect& fx, double tail) {
    Buffer out(in.size() + ToIndex(tail), 0.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<float>(fx.Process(i < in.size() ? in[i] : 0.0));
    }
    return out;
}

void MixInto(Buffer& dst, const Buffer& src, double gain, std::size_t offset = 0);
double Peak(const Buffer& buf);
// Scales so the loudest sample sits at `peakDb` dBFS.
void Normalize(Buffer& buf, double peakDb);
// Short fades at both ends so a clip never starts or stops on a click.
void FadeEdges(Buffer& buf, double inSeconds, double outSeconds);
// Drops trailing near-silence (keeps a few ms after the last audible sample).
void TrimTail(Buffer& buf, double thresholdDb);

// Writes 16-bit mono PCM WAV. Returns false when the file cannot be written.
bool WriteWav(const std::string& path, const Buffer& buf, int rate = kRate);

}  // namespace soundgen
