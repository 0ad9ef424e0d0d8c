/*
 * Turns voice settings and drum recipes into samples, adding them to whatever the buffer already
 * holds. Tonal notes share one loop that works out pitch, oscillators, filter and envelope in turn
 * for each sample; the drums have short loops of their own. Oscillators and filters are created
 * fresh inside each call, so notes don't disturb one another and simply sum where they overlap.
 * The noise drums draw one random number per sample from the caller's generator, so changing the
 * length or order of hits changes the noise of those that follow.
 */
#include "instruments.hpp"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

// Shared renderer: `pitchAt(t)` gives the note (in MIDI units) at time t into the note.
template <typename PitchFn>
void Render(Buffer& out, const Voice& v, double start, double gate, double velocity,
            PitchFn pitchAt) {
    Oscillator osc1;
    Oscillator osc2(0.25);
    Oscillator modulator;
    Svf filter;
    const std::size_t first = ToIndex(start);
    const std::size_t count = ToIndex(v.env.Length(gate));
    double lastMidi = -1.0;
    double hz = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // New coefficients cost an exp and a tan, so they are refreshed once in 16 samples. Sample
        // 0 is among them, which sets the filter up before its first use.
        if (i % 16 == 0) {
            filter.SetCutoff(v.cutoff + v.cutoffEnv * std::exp(-t / v.cutoffDecay), v.q);
        }
        double midi = pitchAt(t);
        // A slide of -2 with a slideTime of 0.1 starts two semitones low, is one low at 0.05 s and
        // reaches the note at 0.1 s.
        if (v.slideTime > 0.0 && t < v.slideTime) midi += v.slide * (1.0 - t / v.slideTime);
        if (v.vibratoCents > 0.0 && t > v.vibratoDelay) {
            // Vibrato fades in over a quarter second, and its sine counts from the end of the
            // delay, so the pitch leaves the plain note without a jump.
            const double depth = std::min(1.0, (t - v.vibratoDelay) / 0.25) * v.vibratoCents;
            midi += depth / 100.0 * std::sin(2.0 * kPi * v.vibratoHz * (t - v.vibratoDelay));
        }
        // Skips the power function while the pitch stands still.
        if (midi != lastMidi) {
            lastMidi = midi;
            hz = MidiHz(midi);
        }
        double s = 0.0;
        if (v.fmRatio > 0.0) {
            const double index = v.fmIndex * std::exp(-t / v.fmDecay);
            // The modulator bends the carrier's frequency. An index of 1.4 swings it by up to 70
            // percent, from 0.3 to 1.7 times the note; above 2 the low side goes negative and
            // Oscillator::Next holds it at zero.
            const double mod = modulator.Next(Wave::Sine, hz * v.fmRatio) * index;
            s = osc1.Next(Wave::Sine, hz * (1.0 + mod * 0.5));
        } else {
            s = osc1.Next(v.wave, hz);
        }
        if (v.mix2 > 0.0) s += v.mix2 * osc2.Next(v.wave2, hz * std::pow(2.0, v.interval2 / 12.0));
        s = filter.Low(s);
        Accumulate(out, first + i, s * v.env.At(t, gate) * velocity);
    }
}

}  // namespace

void PlayNote(Buffer& out, const Voice& voice, double start, double gate, double midi,
              double velocity) {
    Render(out, voice, start, gate, velocity, [midi](double) { return midi; });
}

void PlaySweep(Buffer& out, const Voice& voice, double start, double gate, double midiFrom,
               double midiTo, double velocity) {
    Render(out, voice, start, gate, velocity, [=](double t) {
        // Past the gate f stays at 1, so the release rings on midiTo.
        const double f = std::min(1.0, t / gate);
        return midiFrom + (midiTo - midiFrom) * f;
    });
}

void Kick(Buffer& out, double start, double velocity) {
    Oscillator osc;
    const std::size_t first = ToIndex(start);
    const std::size_t count = ToIndex(0.45);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Falls from 136 Hz at the hit towards 46 Hz; after 35 ms it is near 79 Hz.
        const double hz = 46.0 + 90.0 * std::exp(-t / 0.035);
        double s = osc.Next(Wave::Sine, hz) * Perc(t, 0.002, 0.16);
        // A soft click gives the kick its edge on small speakers.
        s += 0.25 * std::sin(2.0 * kPi * 1600.0 * t) * Perc(t, 0.0005, 0.004);
        Accumulate(out, first + i, std::tanh(1.4 * s) * velocity);
    }
}

void Snare(Buffer& out, double start, double velocity, Rng& rng) {
    Oscillator body;
    Svf band;
    band.SetCutoff(2600.0, 0.6);
    const std::size_t first = ToIndex(start);
    const std::size_t count = ToIndex(0.3);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double noise = band.Band(rng.Signed()) * Perc(t, 0.001, 0.07);
        const double tone = body.Next(Wave::Triangle, 190.0 - 30.0 * t) * Perc(t, 0.001, 0.045);
        Accumulate(out, first + i, (0.9 * noise + 0.5 * tone) * velocity);
    }
}

void Hat(Buffer& out, double start, double velocity, double decay, Rng& rng) {
    Svf high;
    high.SetCutoff(7000.0, 0.8);
    const std::size_t first = ToIndex(start);
    // Six decay times bring the envelope down to about 0.0025, so the cut at the end is faint.
    const std::size_t count = ToIndex(decay * 6.0);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        Accumulate(out, first + i, high.High(rng.Signed()) * Perc(t, 0.0008, decay) * velocity);
    }
}

void Tom(Buffer& out, double start, double midi, double velocity) {
    Oscillator osc;
    const std::size_t first = ToIndex(start);
    const std::size_t count = ToIndex(0.4);
    const double base = MidiHz(midi);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Starts half as high again as the note, about seven semitones up, and settles towards it.
        const double hz = base * (1.0 + 0.5 * std::exp(-t / 0.04));
        Accumulate(out, first + i, osc.Next(Wave::Sine, hz) * Perc(t, 0.002, 0.12) * velocity);
    }
}

void Shaker(Buffer& out, double start, double velocity, Rng& rng) {
    Svf band;
    band.SetCutoff(5500.0, 1.2);
    const std::size_t first = ToIndex(start);
    const std::size_t count = ToIndex(0.09);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = t < 0.02 ? t / 0.02 : std::exp(-(t - 0.02) / 0.02);
        Accumulate(out, first + i, band.Band(rng.Signed()) * env * velocity);
    }
}

void Cymbal(Buffer& out, double start, double velocity, double decay, Rng& rng) {
    Svf high;
    high.SetCutoff(5000.0, 0.6);
    Oscillator ring1, ring2;
    const std::size_t first = ToIndex(start);
    const std::size_t count = ToIndex(decay * 5.0);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double s = high.High(rng.Signed());
        // Two inharmonic partials give the wash some metal.
        s *= 0.8 + 0.2 * ring1.Next(Wave::Square, 3517.0) * ring2.Next(Wave::Square, 4871.0);
        Accumulate(out, first + i, s * Perc(t, 0.002, decay) * velocity);
    }
}

}  // namespace soundgen
