/*
 * Supplies the sound building blocks and the final WAV writing: random noise, oscillators, a
 * filter, envelopes, echo, reverb and buffer tools. Oscillators, filters, echoes and reverbs keep
 * state from sample to sample, so each sound needs its own object, fed one call per sample in time
 * order. Envelopes are plain functions of time and can be asked in any order. Buffers grow as
 * sound is added, and levels are free to pass 1.0 until Normalize or the clamp in WriteWav.
 */
#include "synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace soundgen {

// A xorshift generator with a multiply at the end. The state must never be zero, since shifts and
// xors would keep it there.
uint64_t Rng::Next() {
    _state ^= _state >> 12;
    _state ^= _state << 25;
    _state ^= _state >> 27;
    return _state * 0x2545F4914F6CDD1Dull;
}

double Rng::Uniform() {
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
    // is at least 0 and below 1.
    return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
}

double MidiHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

double DbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

namespace {

// Correction that rounds off a waveform's jump within one sample either side of the phase wrap, to
// reduce aliasing. t is the phase and dt its step per sample. At t = 0 it gives -1, which puts a
// pulse rising from -1 to 1 at the midpoint 0; further away it is 0.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Pulse(double phase, double dt, double duty) {
    double v = phase < duty ? 1.0 : -1.0;
    v += PolyBlep(phase, dt);
    // Shifts the phase so that the falling edge at duty lands on 0, where PolyBlep expects a jump;
    // the minus sign suits a fall.
    v -= PolyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
    // Centre the waveform so narrow pulses carry no DC.
    return v - (2.0 * duty - 1.0);
}

}  // namespace

double Oscillator::Next(Wave wave, double hz) {
    const double dt = std::clamp(hz / kRate, 0.0, 0.5);
    double v = 0.0;
    switch (wave) {
        case Wave::Sine:
            v = std::sin(2.0 * kPi * _phase);
            break;
        case Wave::Triangle:
            v = 1.0 - 4.0 * std::fabs(_phase - 0.5);
            break;
        case Wave::Saw:
            v = 2.0 * _phase - 1.0 - PolyBlep(_phase, dt);
            break;
        case Wave::Square:
            v = Pulse(_phase, dt, 0.5);
            break;
        case Wave::Pulse25:
            v = Pulse(_phase, dt, 0.25);
            break;
        case Wave::Pulse12:
            v = Pulse(_phase, dt, 0.125);
            break;
    }
    _phase += dt;
    if (_phase >= 1.0) _phase -= 1.0;
    return v;
}

void Svf::SetCutoff(double hz, double q) {
    // tan grows without bound towards half the sample rate, so the cutoff stops at 45 percent of
    // it. The filter memory is left alone, which lets a caller move the cutoff in mid-note.
    hz = std::clamp(hz, 10.0, kRate * 0.45);
    _g = std::tan(kPi * hz / kRate);
    _k = 1.0 / q;
    _a1 = 1.0 / (1.0 + _g * (_g + _k));
    _a2 = _g * _a1;
    _a3 = _g * _a2;
}

// One step yields low, band and high together. Low, Band and High each advance the filter, so use
// just one of them per input sample.
void Svf::Tick(double x) {
    const double v3 = x - _ic2;
    const double v1 = _a1 * _ic1 + _a2 * v3;
    const double v2 = _ic2 + _a2 * _ic1 + _a3 * v3;
    _ic1 = 2.0 * v1 - _ic1;
    _ic2 = 2.0 * v2 - _ic2;
    _low = v2;
    _band = v1;
    _high = x - _k * v1 - v2;
}

double Svf::Low(double x) {
    Tick(x);
    return _low;
}

double Svf::Band(double x) {
    Tick(x);
    return _band;
}

double Svf::High(double x) {
    Tick(x);
    return _high;
}

double Adsr::At(double t, double gate) const {
    if (t < 0.0) return 0.0;
    auto held = [&](double u) {
        if (u < attack) return u / attack;
        u -= attack;
        if (u < decay) return 1.0 - (1.0 - sustain) * (u / decay);
        return sustain;
    };
    if (t < gate) return held(t);
    // The release falls from the level at the moment of letting go. With attack 0.1 and gate 0.05
    // it starts at 0.5 instead of jumping to the sustain level.
    const double level = held(gate);
    const double r = t - gate;
    if (r >= release) return 0.0;
    return level * (1.0 - r / release);
}

double Perc(double t, double attack, double decay) {
    if (t < 0.0) return 0.0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

std::size_t ToIndex(double seconds) {
    return static_cast<std::size_t>(std::lround(std::max(0.0, seconds) * kRate));
}

void Accumulate(Buffer& buf, std::size_t index, double v) {
    // Adds a spare quarter second so that a growing note doesn't resize at each sample. The buffer
    // may therefore end in silence.
    if (index >= buf.size()) buf.resize(index + 1 + kRate / 4, 0.0f);
    buf[index] += static_cast<float>(v);
}

// The line is at least one sample long, or the modulo in Process would divide by zero.
Echo::Echo(double seconds, double feedback, double dampHz)
    : _line(std::max<std::size_t>(1, ToIndex(seconds)), 0.0), _feedback(feedback) {
    _damp.SetCutoff(dampHz, 0.707);
}

double Echo::Process(double x) {
    const double delayed = _line[_pos];
    _line[_pos] = x + _damp.Low(delayed) * _feedback;
    _pos = (_pos + 1) % _line.size();
    return delayed;
}

Reverb::Reverb(double roomFeedback, double damping) : _feedback(roomFeedback), _damping(damping) {
    // Mutually prime lengths (in samples at our rate) keep the echoes from piling up.
    const std::size_t combLengths[4] = {557, 593, 641, 677};
    const std::size_t allPassLengths[2] = {277, 211};
    for (int i = 0; i < 4; ++i) _combs[i].line.assign(combLengths[i], 0.0);
    for (int i = 0; i < 2; ++i) _allPasses[i].line.assign(allPassLengths[i], 0.0);
}

double Reverb::Process(double x) {
    double sum = 0.0;
    for (Comb& c : _combs) {
        const double out = c.line[c.pos];
        // Smooths what goes back into the loop, so the highs of the tail die first.
        c.store = out * (1.0 - _damping) + c.store * _damping;
        c.line[c.pos] = x + c.store * _feedback;
        c.pos = (c.pos + 1) % c.line.size();
        sum += out;
    }
    double y = sum * 0.25;
    for (AllPass& a : _allPasses) {
        const double delayed = a.line[a.pos];
        const double out = delayed - 0.5 * y;
        a.line[a.pos] = y + 0.5 * delayed;
        a.pos = (a.pos + 1) % a.line.size();
        y = out;
    }
    return y;
}

void MixInto(Buffer& dst, const Buffer& src, double gain, std::size_t offset) {
    if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i) {
        dst[offset + i] += static_cast<float>(src[i] * gain);
    }
}

double Peak(const Buffer& buf) {
    double peak = 0.0;
    for (float v : buf) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    return peak;
}

void Normalize(Buffer& buf, double peakDb) {
    const double peak = Peak(buf);
    // Silence has no peak to scale and would divide by zero.
    if (peak <= 0.0) return;
    const double gain = DbToGain(peakDb) / peak;
    for (float& v : buf) v = static_cast<float>(v * gain);
}

void FadeEdges(Buffer& buf, double inSeconds, double outSeconds) {
    const std::size_t in = std::min(buf.size(), ToIndex(inSeconds));
    const std::size_t out = std::min(buf.size(), ToIndex(outSeconds));
    for (std::size_t i = 0; i < in; ++i) buf[i] *= static_cast<float>(i) / in;
    for (std::size_t i = 0; i < out; ++i) buf[buf.size() - 1 - i] *= static_cast<float>(i) / out;
}

void TrimTail(Buffer& buf, double thresholdDb) {
    const float threshold = static_cast<float>(DbToGain(thresholdDb));
    std::size_t last = 0;
    for (std::size_t i = 0; i < buf.size(); ++i) {
        if (std::fabs(buf[i]) > threshold) last = i;
    }
    // Keeps 10 ms after the last sample above the threshold; the min stops a sound that ends
    // abruptly from being lengthened.
    buf.resize(std::min(buf.size(), last + ToIndex(0.01) + 1));
}

namespace {

void PutLe(std::vector<unsigned char>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool WriteWav(const std::string& path, const Buffer& buf, int rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(buf.size() * 2);
    std::vector<unsigned char> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);                               // fmt chunk size
    PutLe(out, 1, 2);                                // PCM
    PutLe(out, 1, 2);                                // mono
    PutLe(out, static_cast<uint32_t>(rate), 4);      // sample rate
    PutLe(out, static_cast<uint32_t>(rate * 2), 4);  // byte rate
    PutLe(out, 2, 2);                                // block align
    PutLe(out, 16, 2);                               // bits per sample
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataBytes, 4);
    for (float v : buf) {
        // Clamped first, so that loud samples flatten at the limit instead of wrapping round in 16
        // bits.
        const long s = std::lround(std::clamp(static_cast<double>(v), -1.0, 1.0) * 32767.0);
        PutLe(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(s))), 2);
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    return std::fwrite(out.data(), 1, out.size(), file.get()) == out.size();
}

}  // namespace soundgen
