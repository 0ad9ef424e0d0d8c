/*
 * Composes the looping level music from tables of notes and chords. A Section describes a stretch
 * of bars; Song::Add plays its drums, bass, pad, arpeggio and melody at the current bar into
 * separate buses, then moves the bar counter on. Once the sections are in, Song::Mix adds echo and
 * reverb from the send buses, folds the tail over the loop point and sets the level. Drum noise
 * and chance hits share one generator with a fixed seed, so reordering calls, even within a bar,
 * changes later random choices.
 */
#include "music.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "effects.hpp"
#include "instruments.hpp"

namespace soundgen {

namespace {

// At 96 beats a minute a sixteenth lasts 0.15625 s and a bar 2.5 s, so 40 bars make 100 s.
constexpr double kStep = 60.0 / kMusicBpm / 4.0;  // one sixteenth
constexpr double kBar = 16.0 * kStep;
constexpr double kSwing = 0.12;  // late fraction of the off sixteenths

// Pitch classes.
constexpr int C = 0, D = 2, Eb = 3, F = 5, G = 7, A = 9, Bb = 10;

struct Chord {
    int root;                  // pitch class
    std::array<int, 4> tones;  // semitones above the root
};

// Index 1 holds the third, or the fourth in kSus4. ScaleStepUp reads it to recognise a dominant
// chord, so the order matters.
constexpr std::array<int, 4> kMin7 = {0, 3, 7, 10};
constexpr std::array<int, 4> kMaj7 = {0, 4, 7, 11};
constexpr std::array<int, 4> kDom7 = {0, 4, 7, 10};
constexpr std::array<int, 4> kMaj = {0, 4, 7, 12};
constexpr std::array<int, 4> kMin = {0, 3, 7, 12};
constexpr std::array<int, 4> kMinAdd9 = {0, 3, 7, 14};
constexpr std::array<int, 4> kSus4 = {0, 5, 7, 10};

// A note of a melody, in sixteenths from the start of its phrase.
struct MelodyNote {
    // Counted from the start of the section, not of the song; Melody drops notes whose bar lies
    // beyond the section.
    int bar;
    int step;
    int length;
    int midi;
};

// Main theme: a question over bars 0-3, an answer that lands on D over bars 4-7.
const std::vector<MelodyNote> kThemeA = {
    {0, 0, 2, 69},  {0, 3, 3, 74},  {0, 6, 2, 72},  {0, 8, 4, 69},  {0, 12, 2, 65}, {0, 14, 2, 67},
    {1, 0, 6, 69},  {1, 6, 2, 67},  {1, 8, 4, 65},  {1, 12, 4, 62}, {2, 0, 3, 70},  {2, 3, 3, 69},
    {2, 6, 2, 67},  {2, 8, 2, 65},  {2, 10, 2, 67}, {2, 12, 4, 70}, {3, 0, 6, 69},  {3, 6, 2, 64},
    {3, 8, 2, 67},  {3, 10, 6, 69}, {4, 0, 2, 69},  {4, 3, 3, 74},  {4, 6, 2, 72},  {4, 8, 4, 69},
    {4, 12, 2, 65}, {4, 14, 2, 67}, {5, 0, 6, 69},  {5, 6, 2, 67},  {5, 8, 4, 65},  {5, 12, 4, 62},
    {6, 0, 3, 70},  {6, 3, 3, 69},  {6, 6, 2, 67},  {6, 8, 2, 65},  {6, 10, 2, 67}, {6, 12, 4, 70},
    {7, 0, 4, 69},  {7, 4, 2, 73},  {7, 6, 2, 76},  {7, 8, 8, 74},
};

// Second theme: longer, higher lines over the brighter progression.
const std::vector<MelodyNote> kThemeB = {
    {0, 0, 6, 72}, {0, 6, 2, 69},  {0, 8, 4, 72}, {0, 12, 4, 76}, {1, 0, 6, 74},  {1, 6, 2, 76},
    {1, 8, 4, 79}, {1, 12, 4, 76}, {2, 0, 8, 77}, {2, 8, 2, 76},  {2, 10, 2, 74}, {2, 12, 4, 72},
    {3, 0, 8, 74}, {3, 8, 6, 69},  {4, 0, 4, 70}, {4, 4, 4, 74},  {4, 8, 4, 77},  {4, 12, 4, 76},
    {5, 0, 6, 74}, {5, 6, 2, 77},  {5, 8, 8, 81}, {6, 0, 4, 79},  {6, 4, 2, 77},  {6, 6, 2, 75},
    {6, 8, 4, 74}, {6, 12, 4, 70}, {7, 0, 6, 73}, {7, 6, 2, 76},  {7, 8, 8, 69},
};

// Breakdown: sparse bells high above the pad.
const std::vector<MelodyNote> kBells = {
    {0, 0, 8, 86}, {0, 8, 8, 81}, {1, 0, 6, 88}, {1, 6, 10, 84},
    {2, 0, 8, 86}, {2, 8, 8, 81}, {3, 0, 8, 79}, {3, 8, 8, 76},
};

// Build-up: a slow climb D-E-F-G-A that hands over to the turnaround.
const std::vector<MelodyNote> kClimb = {
    {0, 0, 16, 74}, {1, 0, 16, 76}, {2, 0, 16, 77}, {3, 0, 8, 79}, {3, 8, 8, 81},
};

// Turnaround: the head of the main theme, left hanging so the intro can take over.
const std::vector<MelodyNote> kTurnaround = {
    {0, 0, 2, 69}, {0, 3, 3, 74}, {0, 6, 2, 72}, {0, 8, 8, 69},
    {1, 0, 6, 69}, {1, 6, 2, 67}, {1, 8, 8, 65},
};

enum class Groove { None, Intro, Main, Driving, Break, Build };
enum class BassLine { None, Long, Syncopated, Walking, Pedal };

// One stretch of the song with a single groove and texture. chords must not be empty, since Add
// takes the bar modulo its size, and melody is borrowed, so its table must outlive the call to
// Add; null means no melody.
struct Section {
    int bars;
    std::vector<Chord> chords;  // one a bar, repeated when shorter than the section
    Groove groove;
    BassLine bass;
    int arp;  // 0 off, 8 eighths, 16 sixteenths
    double padCutoff;
    const std::vector<MelodyNote>* melody;
    bool doubled;  // lead doubled an octave up, with ornaments
    bool bells;    // melody played on bells instead of the lead
};

// Seconds from the start of the song. Odd steps come 0.01875 s late for the swing: bar 1, step 3
// is 2.5 + 0.46875 + 0.01875 = 2.9875 s.
double StepTime(int bar, int step) {
    double t = bar * kBar + step * kStep;
    if (step % 2 == 1) t += kSwing * kStep;
    return t;
}

// Places a pitch class between 33 and 44, with A lowest: D gives 33 + 5 = 38, G gives 43. Adding
// 12 keeps the left side of the modulo from going negative.
int BassMidi(int pc) {
    return 33 + (pc - A + 12) % 12;
}

// Chord tones folded into [lo, lo + 12), sorted: compact voicings that lead smoothly.
std::vector<int> Voicing(const Chord& c, int lo) {
    // With lo = 55, D minor seventh becomes 62, 65, 57 and 60, sorted to 57, 60, 62, 65.
    std::vector<int> out;
    for (int t : c.tones) {
        int m = c.root + t;
        while (m < lo) m += 12;
        while (m >= lo + 12) m -= 12;
        out.push_back(m);
    }
    std::sort(out.begin(), out.end());
    // Chords with an octave on top, such as kMaj, fold the root and the octave onto the same
    // pitch, which would otherwise sound twice as loud. They come out with three notes.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Next note of D minor above `midi` (C# over the dominant chord).
int ScaleStepUp(int midi, const Chord& chord) {
    const bool dominant = chord.root == A && chord.tones[1] == 4;
    for (int m = midi + 1; m < midi + 3; ++m) {
        const int pc = m % 12;
        const bool inScale = pc == D || pc == 4 || pc == F || pc == G || pc == A || pc == Bb ||
                             (dominant ? pc == 1 : pc == C);
        if (inScale) return m;
    }
    return midi + 2;
}

// Collects the song section by section. Call Add in playing order, then Mix at the end; _bar is
// both where the next section goes and, once they are in, the loop length.
class Song {
public:
    Song() : _rng(0x5EED1E55) {
        _lead.wave = Wave::Triangle;
        _lead.wave2 = Wave::Pulse25;
        _lead.mix2 = 0.35;
        _lead.env = {0.012, 0.2, 0.7, 0.12};
        _lead.cutoff = 4500.0;
        _lead.vibratoCents = 12.0;
        _lead.vibratoDelay = 0.25;

        _leadHigh.wave = Wave::Pulse12;
        _leadHigh.env = {0.01, 0.15, 0.5, 0.1};
        _leadHigh.cutoff = 3500.0;
        _leadHigh.vibratoCents = 10.0;
        _leadHigh.vibratoDelay = 0.3;

        // The cutoff opens at 1180 Hz and drops towards 280 Hz within a fraction of a second,
        // which plucks each note, while the sine an octave below carries the weight.
        _bass.wave = Wave::Saw;
        _bass.wave2 = Wave::Sine;
        _bass.mix2 = 0.7;
        _bass.interval2 = -12.0;
        _bass.env = {0.004, 0.15, 0.7, 0.05};
        _bass.cutoff = 280.0;
        _bass.cutoffEnv = 900.0;
        _bass.cutoffDecay = 0.08;
        _bass.q = 1.2;

        _pad.wave = Wave::Saw;
        _pad.wave2 = Wave::Saw;
        _pad.mix2 = 0.8;
        _pad.interval2 = 0.11;
        _pad.env = {0.35, 0.6, 0.8, 0.7};

        // Arp holds notes for 0.078 s, less than the decay, so they are let go while still falling
        // and the zero sustain isn't reached before the release.
        _arp.wave = Wave::Pulse25;
        _arp.env = {0.002, 0.11, 0.0, 0.05};
        _arp.cutoff = 1800.0;
        _arp.cutoffEnv = 2200.0;
        _arp.cutoffDecay = 0.05;

        _bell.fmRatio = 3.5;
        _bell.fmIndex = 1.4;
        _bell.fmDecay = 0.4;
        _bell.env = {0.003, 1.4, 0.0, 0.3};
    }

    void Add(const Section& s) {
        for (int b = 0; b < s.bars; ++b) {
            const Chord& chord = s.chords[b % s.chords.size()];
            // The last bar looks ahead to the section's own first chord, as the following section
            // isn't known here. Just the walking bass uses it.
            const Chord& next = b + 1 < s.bars ? s.chords[(b + 1) % s.chords.size()] : s.chords[0];
            const int bar = _bar + b;
            const bool phraseEnd = s.bars >= 8 && b % 8 == 7;
            Drums(s.groove, bar, b, s.bars, phraseEnd);
            Bass(s.bass, bar, chord, next);
            Pad(bar, chord, s.padCutoff);
            Arp(s.arp, bar, chord, s.padCutoff);
        }
        // Comes before _bar moves on, since Melody places its notes relative to it.
        if (s.melody) Melody(s, *s.melody);
        _bar += s.bars;
    }

    Buffer Mix() {
        const double length = _bar * kBar;
        const double tail = 5.0;
        Echo leadEcho(3.0 * kStep, 0.3, 2500.0);
        Echo arpEcho(3.0 * kStep, 0.4, 2000.0);
        Reverb room(0.82, 0.35);

        const Buffer leadEchoes = ApplyEffect(_echoSend, leadEcho, tail);
        const Buffer arpEchoes = ApplyEffect(_arpSend, arpEcho, tail);
        Buffer wet = _reverbSend;
        MixInto(wet, leadEchoes, 0.6);
        MixInto(wet, arpEchoes, 0.3);

        Buffer mix;
        MixInto(mix, _drums, 1.0);
        MixInto(mix, _bassBus, 1.0);
        MixInto(mix, _padBus, 1.0);
        MixInto(mix, _arpBus, 1.0);
        MixInto(mix, _leadBus, 1.0);
        MixInto(mix, ApplyEffect(wet, room, tail), 0.35);
        MixInto(mix, leadEchoes, 0.22);
        MixInto(mix, arpEchoes, 0.3);

        // Take out sub-sonic rumble, then fold everything past the loop point back to the start.
        Svf dcBlock;
        // Filtering comes before the fold so that the filter runs on through the tail; started
        // afresh on the folded loop, it would react differently at the start than at the end.
        dcBlock.SetCutoff(28.0, 0.707);
        for (float& v : mix) v = static_cast<float>(dcBlock.High(v));
        const std::size_t loop = ToIndex(length);
        // The loop must be exactly this long to stay in time, so a short mix is padded with
        // silence.
        if (mix.size() < loop) mix.resize(loop, 0.0f);
        // Sound at 101 s is added at 1 s. This relies on the tail being shorter than the loop, as
        // a sample is moved back by one loop length only.
        for (std::size_t i = loop; i < mix.size(); ++i) mix[i - loop] += mix[i];
        mix.resize(loop);
        // Comes last because folding can raise peaks. -3 dB is a peak of about 0.71.
        Normalize(mix, -3.0);
        return mix;
    }

private:
    void Drums(Groove g, int bar, int inSection, int sectionBars, bool phraseEnd) {
        const double t0 = bar * kBar;
        auto at = [&](int step) { return StepTime(bar, step); };
        switch (g) {
            case Groove::None:
                return;
            case Groove::Intro:
                for (int s = 0; s < 16; s += 2)
                    Shaker(_drums, at(s), s % 4 == 2 ? 0.1 : 0.05, _rng);
                if (inSection >= 2) {
                    for (int s = 2; s < 16; s += 4) Hat(_drums, at(s), 0.09, 0.03, _rng);
                }
                if (inSection == sectionBars - 1) {
                    Tom(_drums, at(12), 50, 0.25);
                    Tom(_drums, at(14), 45, 0.3);
                }
                return;
            case Groove::Break:
                for (int s = 0; s < 16; s += 2)
                    Shaker(_drums, at(s), s % 4 == 2 ? 0.08 : 0.04, _rng);
                if (inSection % 2 == 1) Kick(_drums, t0, 0.4);
                return;
            case Groove::Build: {
                for (int s = 0; s < 16; s += 4) Kick(_drums, at(s), 0.6 + 0.05 * inSection);
                // Snare hits thicken towards the end: steps 4 and 12 in the first two bars,
                // eighths in the third, then sixteenths.
                const int every = inSection < 2 ? 8 : (inSection == 2 ? 2 : 1);
                for (int s = inSection < 2 ? 4 : 0; s < 16; s += every) {
                    // Runs from 0 towards 1 over the section. In a four-bar build the first hit
                    // gives 4 / 64 and a velocity near 0.14, the last 63 / 64 and near 0.42.
                    const double rise = (inSection * 16 + s) / (16.0 * sectionBars);
                    Snare(_drums, at(s), 0.12 + 0.3 * rise, _rng);
                }
                for (int s = 2; s < 16; s += 4) Hat(_drums, at(s), 0.12, 0.04, _rng);
                return;
            }
            case Groove::Main:
            case Groove::Driving:
                break;
        }
        const bool driving = g == Groove::Driving;
        const bool fill = phraseEnd;
        if (inSection == 0) Cymbal(_drums, t0, 0.12, 0.45, _rng);
        Kick(_drums, at(0), 0.85);
        Kick(_drums, at(10), 0.7);
        if (driving) Kick(_drums, at(3), 0.45);
        // Main leaves this kick to chance. Driving short-circuits, so it takes no random number
        // here.
        if (driving || _rng.Chance(0.3)) Kick(_drums, at(7), 0.35);
        Snare(_drums, at(4), 0.42, _rng);
        // The fill's toms take over steps 12 to 15, so the snare and the hats leave them free.
        if (!fill) Snare(_drums, at(12), 0.42, _rng);
        if (!fill && _rng.Chance(0.35)) Snare(_drums, at(15), 0.08, _rng);
        const int hatEnd = fill ? 12 : 16;
        for (int s = 0; s < hatEnd; s += driving ? 1 : 2) {
            const double v = s % 4 == 2 ? 0.24 : (s % 2 == 0 ? 0.15 : 0.09);
            if (driving && s == 14) {
                Hat(_drums, at(s), 0.1, 0.12, _rng);  // open hat into the next bar
            } else {
                Hat(_drums, at(s), v, 0.025, _rng);
            }
        }
        if (fill) {
            const int toms[] = {52, 50, 47, 43};
            for (int i = 0; i < 4; ++i) Tom(_drums, at(12 + i), toms[i], 0.35 + 0.05 * i);
        }
    }

    void Bass(BassLine line, int bar, const Chord& chord, const Chord& next) {
        struct Hit {
            int step, length, offset;
        };
        // A marker rather than an interval, so it must differ from every real offset in the
        // tables.
        constexpr int kApproach = 99;
        static const std::vector<Hit> longLine = {{0, 14, 0}};
        static const std::vector<Hit> syncopated = {{0, 3, 0},  {3, 1, 0},  {6, 2, 12}, {8, 3, 0},
                                                    {11, 1, 7}, {12, 2, 0}, {14, 2, 12}};
        static const std::vector<Hit> walking = {{0, 2, 0},   {2, 2, 7},         {4, 2, 12},
                                                 {6, 2, 7},   {8, 2, 0},         {10, 2, 7},
                                                 {12, 2, 12}, {14, 2, kApproach}};
        static const std::vector<Hit> pedal = {{0, 1, 0}, {2, 1, 0},   {4, 1, 12}, {6, 1, 0},
                                               {8, 1, 0}, {10, 1, 12}, {12, 1, 0}, {14, 1, 12}};
        const std::vector<Hit>* hits = nullptr;
        switch (line) {
            case BassLine::None:
                return;
            case BassLine::Long:
                hits = &longLine;
                break;
            case BassLine::Syncopated:
                hits = &syncopated;
                break;
            case BassLine::Walking:
                hits = &walking;
                break;
            case BassLine::Pedal:
                hits = &pedal;
                break;
        }
        const int root = BassMidi(chord.root);
        for (const Hit& h : *hits) {
            int midi = root + h.offset;
            if (h.offset == kApproach) {
                // Lead into the next chord from a semitone below (or above when it is lower).
                const int target = BassMidi(next.root);
                // From C (36) to D (38) it plays 37; from D (38) to Bb (34) it plays 35, a
                // semitone above the target.
                midi = target + (target > root ? -1 : 1);
            }
            const double accent = h.step % 4 == 0 ? 1.0 : 0.8;
            PlayNote(_bassBus, _bass, StepTime(bar, h.step), h.length * kStep * 0.9, midi,
                     0.28 * accent);
        }
    }

    void Pad(int bar, const Chord& chord, double cutoff) {
        Voice v = _pad;
        v.cutoff = cutoff;
        for (int m : Voicing(chord, 55)) {
            // The key is let go after 2.4 s of a 2.5 s bar, and the long release overlaps the next
            // chord. The second copy feeds the reverb alone.
            PlayNote(_padBus, v, bar * kBar, kBar * 0.96, m, 0.055);
            PlayNote(_reverbSend, v, bar * kBar, kBar * 0.96, m, 0.05);
        }
    }

    void Arp(int rate, int bar, const Chord& chord, double padCutoff) {
        if (rate == 0) return;
        std::vector<int> tones = Voicing(chord, 62);
        tones.push_back(tones[0] + 12);
        // Up and back down: 0 1 2 3 4 3 2 1 ...
        std::vector<int> order = tones;
        // Leaves out both ends, which would otherwise sound twice in a row at the turns. Four
        // chord tones give a cycle of 8 steps; a triad gives 6, so it shifts against the beat
        // until the next bar starts over.
        for (int i = static_cast<int>(tones.size()) - 2; i >= 1; --i) order.push_back(tones[i]);
        Voice v = _arp;
        // Follows the pad's brightness: 700 gives 1400, 1600 gives 3200, and anything above 1750
        // stays at 3500.
        v.cutoff = std::min(3500.0, padCutoff * 2.0);
        const int every = rate == 16 ? 1 : 2;
        int k = 0;
        for (int s = 0; s < 16; s += every, ++k) {
            const int midi = order[k % order.size()];
            const double vel = (s % 4 == 0 ? 0.11 : 0.08) * (rate == 16 ? 0.85 : 1.0);
            PlayNote(_arpBus, v, StepTime(bar, s), kStep * 0.5, midi, vel);
            PlayNote(_arpSend, v, StepTime(bar, s), kStep * 0.5, midi, vel);
        }
    }

    void Melody(const Section& s, const std::vector<MelodyNote>& notes) {
        for (const MelodyNote& n : notes) {
            if (n.bar >= s.bars) continue;
            const int bar = _bar + n.bar;
            const Chord& chord = s.chords[n.bar % s.chords.size()];
            const double start = StepTime(bar, n.step);
            const double gate = n.length * kStep * 0.9;
            if (s.bells) {
                PlayNote(_leadBus, _bell, start, gate, n.midi, 0.16);
                PlayNote(_reverbSend, _bell, start, gate, n.midi, 0.2);
                PlayNote(_echoSend, _bell, start, gate, n.midi, 0.12);
                continue;
            }
            // Long notes sometimes turn into a note and its upper neighbour on the repeat.
            const bool ornament = s.doubled && n.length >= 4 && _rng.Chance(0.4);
            auto play = [&](double at, double g, int midi) {
                PlayNote(_leadBus, _lead, at, g, midi, 0.2);
                PlayNote(_echoSend, _lead, at, g, midi, 0.16);
                PlayNote(_reverbSend, _lead, at, g, midi, 0.12);
                if (s.doubled) PlayNote(_leadBus, _leadHigh, at, g, midi + 12, 0.05);
            };
            if (ornament) {
                // A note of length 6 splits into 3 and 3. The second start goes through StepTime
                // again, so it gets the swing when it lands on an odd step.
                const int half = n.length / 2;
                play(start, half * kStep * 0.9, n.midi);
                play(StepTime(bar, n.step + half), (n.length - half) * kStep * 0.9,
                     ScaleStepUp(n.midi, chord));
            } else {
                play(start, gate, n.midi);
            }
        }
    }

    Rng _rng;
    int _bar = 0;
    Voice _lead, _leadHigh, _bass, _pad, _arp, _bell;
    Buffer _drums, _bassBus, _padBus, _arpBus, _leadBus;
    // Copies meant for the effects. Mix doesn't add them directly; they are heard through the echo
    // and reverb.
    Buffer _reverbSend, _echoSend, _arpSend;
};

}  // namespace

// The section bars add up to 40, matching kMusicBars, which Mix doesn't check. Both the last
// section and the intro use home, so the song ends on A7 and loops back to D minor.
Buffer MakeGamePlayMusic() {
    const std::vector<Chord> home = {{D, kMin7}, {Bb, kMaj7}, {G, kMin7}, {A, kDom7}};
    const std::vector<Chord> lift = {{F, kMaj7}, {C, kMaj}, {D, kMin7},  {Bb, kMaj7},
                                     {G, kMin7}, {D, kMin}, {Eb, kMaj7}, {A, kDom7}};
    const std::vector<Chord> still = {{D, kMinAdd9}, {D, kMinAdd9}, {Bb, kMaj7}, {A, kSus4}};
    const std::vector<Chord> climb = {{Bb, kMaj}, {C, kMaj}, {D, kMin}, {A, kDom7}};

    Song song;
    song.Add({4, home, Groove::Intro, BassLine::Long, 8, 700.0, nullptr, false, false});
    song.Add({8, home, Groove::Main, BassLine::Syncopated, 8, 1100.0, &kThemeA, false, false});
    song.Add({8, lift, Groove::Driving, BassLine::Walking, 16, 1300.0, &kThemeB, false, false});
    song.Add({4, still, Groove::Break, BassLine::Long, 0, 800.0, &kBells, false, true});
    song.Add({8, home, Groove::Driving, BassLine::Syncopated, 16, 1300.0, &kThemeA, true, false});
    song.Add({4, climb, Groove::Build, BassLine::Pedal, 16, 1600.0, &kClimb, false, false});
    song.Add({4, home, Groove::Main, BassLine::Syncopated, 8, 900.0, &kTurnaround, false, false});
    return song.Mix();
}

}  // namespace soundgen
