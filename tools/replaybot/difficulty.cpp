/*
 * Turns the figures of the won levels into a Markdown page and a PNG bar chart, and picks the
 * level titles out of their source files. The functions share no state: titles go back to the
 * caller, which puts them into its Difficulty records, and the same records then feed both
 * writers. The page is returned as text for the caller to save, while the chart writes its own
 * file. The page links to the chart by the name it is given, so that name has to resolve from
 * where the page is saved.
 */
#include "difficulty.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

std::vector<std::string> LevelTitles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        if (e.path().extension() == ".level") files.push_back(e.path());
    }
    // Directory order is unspecified, so this sort decides which title belongs to which level.
    // Paths compare as text: 10.level would come before 2.level, so numbers in the names need
    // equal width.
    std::sort(files.begin(), files.end());
    std::vector<std::string> titles;
    for (const auto& f : files) {
        std::ifstream in(f);
        std::string line;
        std::string title;
        while (std::getline(in, line)) {
            if (line.rfind("title ", 0) == 0) {
                title = line.substr(6);
                break;
            }
        }
        // Pushed even when empty, so that an index into the titles stays the index of the file.
        titles.push_back(title);
    }
    return titles;
}

namespace {

std::string Fixed(double v, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

}  // namespace

std::string DifficultyPage(const std::vector<Difficulty>& levels, const std::string& plotName) {
    std::ostringstream out;
    out << "# The levels and their curve\n\n"
           "Written by the replay bot from the play with which it won each level: the same "
           "play as the level's golden replay. Regenerate it with the replays, from the top of "
           "the source tree:\n\n"
           "    cmake --build build/test --target nightshift_replaybot\n"
           "    taskset -c 2 build/test/tools/replaybot/nightshift_replaybot --out "
           "tests/data/replays --docs docs/levels.md\n\n"
           "That proves every level and writes the replays, the hints' paths in assets/Hints, "
           "this page and its plot; `taskset` keeps the whole run on one core. docs/replay.md "
           "tells how the bot plays and how long the run takes.\n\n"
           "- **time**: game seconds from the start to the win, walking as a careful player "
           "would (the bot keeps a tenth of a unit clear of every danger).\n"
           "- **closest**: the nearest the hero's touch circle came to a danger's outline, in "
           "units, and whose; small numbers mean a pass that needs timing.\n"
           "- **longest wait**: the longest the hero stood still, waiting for a way to open.\n"
           "- **skills**: the fewest hammer and burn uses with which the bot won: it tries "
           "without skills first, then one use, then two (docs/replay.md).\n\n"
        << "![time to win by level](" << plotName << ")\n\n"
        << "Bars: time to win; red bars pass close to a danger, green ones keep their distance; "
           "the dark tick on a bar is its longest wait. The lines are 30 s apart.\n\n"
           "| level | title | time (s) | closest (units) | closest to | longest wait (s) | "
           "skills |\n|---|---|---|---|---|---|---|\n";
    for (const Difficulty& d : levels) {
        out << "| " << d.level << " | " << d.title << " | " << Fixed(d.seconds, 1) << " | "
            << (d.closest < 0 ? std::string("none met") : Fixed(d.closest, 2)) << " | "
            << (d.closestTo.empty() ? "-" : d.closestTo) << " | " << Fixed(d.longestWait, 1)
            << " | " << d.skills << " |\n";
    }
    return out.str();
}

bool DrawDifficultyPlot(const std::vector<Difficulty>& levels, const std::filesystem::path& file,
                        std::string& error) {
    constexpr int kWidth = 1200;
    constexpr int kHeight = 600;
    constexpr int kMargin = 40;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    auto fill = [&](int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
        SDL_Rect rect{x, y, w, h};
        SDL_FillRect(s, &rect, SDL_MapRGBA(s->format, r, g, b, 255));
    };
    fill(0, 0, kWidth, kHeight, 18, 20, 28);
    double top = 30.0;
    for (const Difficulty& d : levels) top = std::max(top, d.seconds);
    // Rounds up to a multiple of 30 strictly above the longest win, so no bar reaches the top: 95
    // s gives 120, 60 s gives 90, and an empty list gives 60.
    top = 30.0 * (static_cast<int>(top / 30.0) + 1);
    const int plotHeight = kHeight - 2 * kMargin;
    auto yOf = [&](double seconds) {
        return kHeight - kMargin - static_cast<int>(seconds / top * plotHeight);
    };
    for (double t = 0.0; t <= top; t += 30.0)
        fill(kMargin, yOf(t), kWidth - 2 * kMargin, 2, 70, 76, 92);
    // At least 1, or an empty list would divide by zero below.
    const int n = std::max<int>(1, static_cast<int>(levels.size()));
    const int slot = (kWidth - 2 * kMargin) / n;
    for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
        const Difficulty& d = levels[static_cast<size_t>(i)];
        // Red at a tenth of a unit or less, green from a unit and a half.
        const double c = d.closest < 0 ? 1.0 : std::clamp((d.closest - 0.1) / 1.4, 0.0, 1.0);
        // A pass at 0.1 units gives red 235 and green 80; one at 1.5 or more gives 65 and 210.
        const Uint8 r = static_cast<Uint8>(235 - 170 * c);
        const Uint8 g = static_cast<Uint8>(80 + 130 * c);
        const int x = kMargin + i * slot + slot / 6;
        const int w = slot - slot / 3;
        const int y = yOf(d.seconds);
        fill(x, y, w, kHeight - kMargin - y, r, g, 70);
        const int wait = yOf(d.longestWait);
        // The wait is measured down from the bar's top. With a scale of 120 s, a 90 s win starts
        // at y 170 and a 30 s wait is 130 pixels, so the tick lands at 300.
        fill(x, y + (kHeight - kMargin - wait), w, 3, 20, 20, 30);
    }
    fill(kMargin, kHeight - kMargin, kWidth - 2 * kMargin, 2, 200, 200, 210);
    const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    // The message is copied before the surface is freed, and the surface is freed whether or not
    // the save worked.
    if (!ok) error = IMG_GetError();
    SDL_FreeSurface(s);
    return ok;
}
