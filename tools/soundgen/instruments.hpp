// The instruments shared by the effects and the music: one generic tonal voice and a small
// drum kit. Every function adds into a buffer at a start time given in seconds.
#pragma once

#include "synth.hpp"

namespace soundgen {

struct Voice {
    Wave wave = Wave::Square;
    // A second oscillator, `interval2` semitones above the note (negative for a sub octave,
    // a fraction of a semitone for a chorus-like detune), mixed in at `mix2`.
    Wave wave2 = Wave::Sine;
    double mix2 = 0.0;
    double interval2 = 0.0;
    Adsr env;
    // Low-pass: the cutoff starts at cutoff + cutoffEnv and falls to cutoff with cutoffDecay.
    double cutoff = 9000.0;
    double cutoffEnv = 0.0;
    double cutoffDecay = 0.2;
    double q = 0.707;
    double vibratoCents = 0.0;
    double vibratoHz = 5.5;
    double vibratoDelay = 0.2;
    // Pitch slide: starts `slide` semitones away and reaches the note after slideTime.
    double slide = 0.0;
    double slideTime = 0.0;
    // FM bell: when fmRatio > 0 the sound is a sine carrier modulated at fmRatio x the note,
    // with an index falling from fmIndex with fmDecay.
    double fmRatio = 0.0;
    double fmIndex = 0.0;
    double fmDecay = 0.3;
};

void PlayNote(Buffer& out, const Voice& voice, double start, double gate, double midi,
              double velocity);

// Like PlayNote, with the pitch gliding evenly from midiFrom to midiTo while the key is held.
void PlaySweep(Buffer& out, const Voice& voice, double start, double gate, double midiFrom,
               double midiTo, double velocity);

void Kick(Buffer& out, double start, double velocity);
void Snare(Buffer& out, double start, double velocity, Rng& rng);
void Hat(Buffer& out, double start, double velocity, double decay, Rng& rng);
void Tom(Buffer& out, double start, double midi, double velocity);
void Shaker(Buffer& out, double start, double velocity, Rng& rng);
// Long noise wash, for the end of a roll or a fanfare.
void Cymbal(Buffer& out, double start, double velocity, double decay, Rng& rng);

}  // namespace soundgen
