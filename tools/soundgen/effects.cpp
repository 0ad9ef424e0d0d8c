#include "effects.hpp"

#include <cmath>

#include "instruments.hpp"

namespace soundgen {

Buffer WithReverb(const Buffer& dry, double wet, double tail, double room) {
    Reverb reverb(room, 0.35);
    Buffer out = ApplyEffect(dry, reverb, tail);
    for (float& v : out) v = static_cast<float>(v * wet);
    MixInto(out, dry, 1.0);
    return out;
}

namespace {

constexpr double kEffectPeakDb = -1.5;

Buffer Finish(Buffer buf) {
    TrimTail(buf, -60.0);
    FadeEdges(buf, 0.001, 0.02);
    Normalize(buf, kEffectPeakDb);
    return buf;
}

Voice Chip(Wave wave, double attack, double decay, double sustain, double release) {
    Voice v;
    v.wave = wave;
    v.env = {attack, decay, sustain, release};
    v.cutoff = 6000.0;
    return v;
}

// Two saws a fraction of a semitone apart, softened: a chorus-like chord pad.
Voice DetunedSaws(Adsr env, double cutoff, double detune) {
    Voice v = Chip(Wave::Saw, env.attack, env.decay, env.sustain, env.release);
    v.cutoff = cutoff;
    v.mix2 = 0.7;
    v.wave2 = Wave::Saw;
    v.interval2 = detune;
    return v;
}

Voice Bell(double ratio, double index, double decay) {
    Voice v;
    v.fmRatio = ratio;
    v.fmIndex = index;
    v.fmDecay = decay;
    v.env = {0.002, decay * 3.0, 0.0, 0.05};
    return v;
}

// Coin: the classic two-step chirp, B5 then a held E6, with a faint octave sparkle.
Buffer TakeMoney() {
    Buffer out;
    const Voice chirp = Chip(Wave::Pulse25, 0.002, 0.08, 0.55, 0.22);
    PlayNote(out, chirp, 0.0, 0.065, 83, 0.5);
    PlayNote(out, chirp, 0.065, 0.12, 88, 0.55);
    PlayNote(out, Bell(2.0, 1.2, 0.12), 0.065, 0.05, 100, 0.15);
    return Finish(WithReverb(out, 0.18, 0.4));
}

// Key revealed: a rising D major bell arpeggio over a soft shimmer.
Buffer KeyActive() {
    Buffer out;
    const double notes[] = {81, 86, 90, 93, 98};
    for (int i = 0; i < 5; ++i) {
        PlayNote(out, Bell(3.0, 1.5, 0.25), i * 0.07, 0.08, notes[i], 0.35);
    }
    Voice shimmer = Chip(Wave::Triangle, 0.15, 0.3, 0.6, 0.4);
    shimmer.vibratoCents = 30.0;
    shimmer.vibratoHz = 7.0;
    shimmer.vibratoDelay = 0.0;
    PlayNote(out, shimmer, 0.2, 0.4, 98, 0.12);
    PlayNote(out, shimmer, 0.2, 0.4, 93, 0.1);
    return Finish(WithReverb(out, 0.35, 1.2));
}

// Level start: a quick D minor pickup that lands on a held D6, with a thump and a wash.
Buffer StartGame() {
    Buffer out;
    Rng rng(301);
    Voice lead = Chip(Wave::Square, 0.004, 0.1, 0.6, 0.08);
    lead.cutoff = 3500.0;
    const double pickup[] = {69, 74, 77, 81};
    for (int i = 0; i < 4; ++i) PlayNote(out, lead, i * 0.11, 0.09, pickup[i], 0.3);
    Voice held = lead;
    held.env = {0.005, 0.3, 0.7, 0.45};
    held.vibratoCents = 18.0;
    held.vibratoDelay = 0.15;
    PlayNote(out, held, 0.46, 0.55, 86, 0.35);
    PlayNote(out, Chip(Wave::Triangle, 0.004, 0.3, 0.6, 0.45), 0.46, 0.55, 74, 0.3);
    Voice bass = Chip(Wave::Triangle, 0.003, 0.2, 0.5, 0.3);
    PlayNote(out, bass, 0.0, 0.3, 38, 0.5);
    PlayNote(out, bass, 0.46, 0.55, 38, 0.55);
    Kick(out, 0.0, 0.6);
    Kick(out, 0.46, 0.7);
    Cymbal(out, 0.46, 0.12, 0.35, rng);
    return Finish(WithReverb(out, 0.25, 1.0));
}

// Hero caught: a cartoon "wah-wah-waaah" on a muted square, last note drooping.
Buffer DeathHero() {
    Buffer out;
    Voice horn = Chip(Wave::Saw, 0.02, 0.1, 0.8, 0.08);
    horn.cutoff = 700.0;
    horn.cutoffEnv = 1400.0;
    horn.cutoffDecay = 0.12;
    horn.q = 1.6;
    PlayNote(out, horn, 0.0, 0.22, 67, 0.45);
    PlayNote(out, horn, 0.27, 0.22, 66, 0.45);
    Voice last = horn;
    last.env.release = 0.25;
    last.vibratoCents = 40.0;
    last.vibratoHz = 6.0;
    last.vibratoDelay = 0.12;
    PlaySweep(out, last, 0.54, 0.6, 65, 61, 0.5);
    Tom(out, 0.0, 40, 0.5);
    return Finish(WithReverb(out, 0.2, 0.8));
}

// Hero revived: a bright sweep up two octaves, then sparkles.
Buffer RevineHero() {
    Buffer out;
    Voice sweep = Chip(Wave::Triangle, 0.01, 0.2, 0.8, 0.15);
    sweep.mix2 = 0.3;
    sweep.wave2 = Wave::Pulse25;
    sweep.interval2 = 12.0;
    sweep.cutoff = 5000.0;
    PlaySweep(out, sweep, 0.0, 0.45, 62, 86, 0.35);
    const double sparkle[] = {86, 90, 93, 98};
    for (int i = 0; i < 4; ++i)
        PlayNote(out, Bell(2.0, 1.0, 0.2), 0.42 + i * 0.08, 0.06, sparkle[i], 0.3);
    return Finish(WithReverb(out, 0.35, 1.0));
}

// Hammer on a fan: a dull thud, a metallic inharmonic ring and a bright tick of noise.
Buffer HammerHit() {
    Buffer out;
    Rng rng(707);
    Tom(out, 0.0, 36, 0.7);
    PlayNote(out, Bell(1.41, 3.0, 0.05), 0.0, 0.02, 68, 0.35);
    PlayNote(out, Bell(2.76, 2.0, 0.04), 0.0, 0.02, 75, 0.2);
    Hat(out, 0.0, 0.5, 0.015, rng);
    Snare(out, 0.0, 0.3, rng);
    return Finish(WithReverb(out, 0.12, 0.3, 0.7));
}

// Guard set on fire: a whoosh of noise opening up, with crackles and a low rumble.
Buffer Burn() {
    Buffer out;
    Rng rng(911);
    Svf band;
    Svf rumble;
    rumble.SetCutoff(160.0, 0.8);
    const double length = 1.0;
    const std::size_t count = ToIndex(length);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        if (i % 16 == 0) band.SetCutoff(350.0 + 2200.0 * (1.0 - std::exp(-t / 0.18)), 0.9);
        const double swell = t < 0.12 ? t / 0.12 : std::exp(-(t - 0.12) / 0.35);
        const double n = rng.Signed();
        Accumulate(out, i, (0.8 * band.Band(n) + 1.2 * rumble.Low(n)) * swell * 0.6);
    }
    for (int i = 0; i < 18; ++i) {
        const double at = rng.Range(0.05, 0.8);
        Hat(out, at, rng.Range(0.15, 0.45) * std::exp(-at / 0.6), 0.004, rng);
    }
    return Finish(WithReverb(out, 0.2, 0.6));
}

// Level won: a D major fanfare with a snare roll and a held chord.
Buffer LevelWin() {
    Buffer out;
    Rng rng(1201);
    Voice lead = Chip(Wave::Pulse25, 0.004, 0.1, 0.65, 0.1);
    lead.cutoff = 4000.0;
    const double run[] = {74, 78, 81, 86};
    for (int i = 0; i < 4; ++i) PlayNote(out, lead, i * 0.12, 0.1, run[i], 0.3);
    PlayNote(out, lead, 0.5, 0.1, 83, 0.3);
    PlayNote(out, lead, 0.62, 0.1, 85, 0.3);
    Voice held = lead;
    held.env = {0.005, 0.4, 0.6, 0.6};
    held.vibratoCents = 20.0;
    PlayNote(out, held, 0.76, 0.8, 86, 0.38);
    const Voice pad = DetunedSaws({0.02, 0.5, 0.5, 0.6}, 1800.0, 0.1);
    for (double m : {62.0, 66.0, 69.0, 74.0}) PlayNote(out, pad, 0.76, 0.8, m, 0.12);
    Voice bass = Chip(Wave::Triangle, 0.003, 0.3, 0.6, 0.4);
    PlayNote(out, bass, 0.76, 0.8, 38, 0.5);
    for (int i = 0; i < 12; ++i) Snare(out, 0.04 + i * 0.06, 0.08 + 0.02 * i, rng);
    Kick(out, 0.76, 0.7);
    Cymbal(out, 0.76, 0.18, 0.5, rng);
    for (int i = 0; i < 3; ++i)
        PlayNote(out, Bell(3.0, 1.2, 0.3), 0.9 + i * 0.1, 0.05, 93 + 5 * i, 0.12);
    return Finish(WithReverb(out, 0.3, 1.4));
}

// Level lost: a slow, soft descent in D minor that settles on the tonic.
Buffer LevelLose() {
    Buffer out;
    Voice lead = Chip(Wave::Triangle, 0.02, 0.2, 0.7, 0.2);
    lead.mix2 = 0.25;
    lead.wave2 = Wave::Square;
    lead.cutoff = 1800.0;
    lead.vibratoCents = 15.0;
    lead.vibratoDelay = 0.1;
    const double line[] = {69, 67, 65, 64};
    for (int i = 0; i < 4; ++i) PlayNote(out, lead, i * 0.26, 0.22, line[i], 0.35);
    Voice last = lead;
    last.env = {0.02, 0.5, 0.6, 0.7};
    PlayNote(out, last, 1.04, 0.8, 62, 0.38);
    const Voice pad = DetunedSaws({0.3, 0.5, 0.6, 0.8}, 900.0, 0.12);
    for (double m : {50.0, 53.0, 57.0}) PlayNote(out, pad, 0.0, 1.0, m, 0.1);
    for (double m : {50.0, 53.0, 57.0, 62.0}) PlayNote(out, pad, 1.04, 0.8, m, 0.09);
    Voice bass = Chip(Wave::Triangle, 0.01, 0.3, 0.6, 0.6);
    PlayNote(out, bass, 1.04, 0.8, 38, 0.45);
    return Finish(WithReverb(out, 0.3, 1.4));
}

}  // namespace

const std::vector<Effect>& Effects() {
    static const std::vector<Effect> effects = {
        {"levelLose", &LevelLose}, {"levelWin", &LevelWin},    {"takeMoney", &TakeMoney},
        {"startGame", &StartGame}, {"keyActive", &KeyActive},  {"revineHero", &RevineHero},
        {"deathHero", &DeathHero}, {"hammer_hit", &HammerHit}, {"burn", &Burn},
    };
    return effects;
}

}  // namespace soundgen
