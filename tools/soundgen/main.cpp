// Writes the game's sound effects as WAV files and the level music as Ogg Vorbis (streamed by
// the game rather than held whole in memory) into one folder:
//   soundgen <output-folder>
//   soundgen --ogg-effects <output-folder>   the effects as Ogg Vorbis too (the web build, whose
//                                            data a phone downloads; same lengths to the sample)
// The output is the same, byte for byte, on every run.
#include <cstdio>
#include <filesystem>
#include <string>

#include "effects.hpp"
#include "music.hpp"
#include "synth.hpp"
#include "vorbis.hpp"

int main(int argc, char** argv) {
    const bool oggEffects = argc == 3 && std::string(argv[1]) == "--ogg-effects";
    if (argc != 2 && !oggEffects) {
        std::fprintf(stderr, "usage: %s [--ogg-effects] <output-folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[argc - 1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return 1;
    }
    auto write = [&](const std::string& name, const soundgen::Buffer& buf) {
        // The game looks for a WAV first: the other kind's file is removed.
        std::filesystem::remove(folder / (name + (oggEffects ? ".wav" : ".ogg")), error);
        const std::string path = (folder / (name + (oggEffects ? ".ogg" : ".wav"))).string();
        if (!(oggEffects ? soundgen::WriteOggVorbis(path, buf) : soundgen::WriteWav(path, buf))) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
            return false;
        }
        return true;
    };
    for (const soundgen::Effect& effect : soundgen::Effects()) {
        if (!write(effect.name, effect.make())) return 1;
    }
    // A music WAV left by an older build would be found before the Ogg file.
    std::filesystem::remove(folder / "gamePlayMusic.wav", error);
    const std::string music = (folder / "gamePlayMusic.ogg").string();
    if (!soundgen::WriteOggVorbis(music, soundgen::MakeGamePlayMusic())) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", music.c_str());
        return 1;
    }
    return 0;
}
