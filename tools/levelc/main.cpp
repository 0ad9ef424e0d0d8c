// levelc: compiles the readable level sources (levels/*.level) into what the game ships: the
// map picture and the enciphered level record under its enciphered name; for people, and only
// in the build tree, the record as readable JSON. A level that fails its checks fails the build
// and leaves the last good outputs as they were.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "checker.hpp"
#include "game/world/write_handler.hpp"
#include "level_record.hpp"
#include "level_source.hpp"
#include "map_picture.hpp"

namespace fs = std::filesystem;

namespace {

struct Compiled {
    std::string file;
    levelc::LevelSource level;
    levelc::Picture picture;
    levelc::CheckReport report;
    // What is written, made before anything is: a level that cannot be made leaves the last
    // good outputs in place.
    MapConfig config;
    std::string record;    // enciphered
    std::string readable;  // the record as indented JSON
};

bool ReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// The record's texts; false (with the reason) when the record cannot be written as JSON.
bool MakeTexts(Compiled& c, int index, std::string& error) {
    c.config = levelc::BuildMapConfig(c.level, index);
    try {
        const engine::OrderedJson json = c.config;
        c.readable = json.dump(2) + "\n";
        c.record = WriteHandler().Encrypt(json.dump());
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool WritePlan(const fs::path& path, const levelc::LevelSource& level) {
    return WriteFile(path, WriteMapPlan(levelc::MapPlanOf(level)));
}

// Removes what an earlier run generated, so a renamed or deleted level leaves nothing behind.
void RemoveGenerated(const fs::path& out, const fs::path& jsonOut) {
    const auto sweep = [](const fs::path& dir, const std::string& prefix, const std::string& ext) {
        if (!fs::is_directory(dir)) return;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name.rfind(prefix, 0) == 0 &&
                entry.path().extension() == ext) {
                fs::remove(entry.path());
            }
        }
    };
    sweep(out / "MapConfig", "", ".txt");
    sweep(out / "Maps", "level", ".plan");
    // Map pictures used to be shipped as pixels; an older build tree may still hold them.
    sweep(out / "Maps", "level", ".png");
    // Readable copies used to lie among the assets; an older build tree may still hold them.
    sweep(out / "MapJson", "", ".json");
    std::error_code ec;
    fs::remove(out / "MapJson", ec);  // only when nothing else is in it
    if (!jsonOut.empty()) sweep(jsonOut, "", ".json");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Compiles and checks the level sources into the game's level files"};
    std::string outDir;
    std::vector<std::string> sources;
    std::string stamp;
    std::string jsonDir;
    bool checkOnly = false;
    app.add_option("--out", outDir, "assets folder to write into (Maps/, MapConfig/)");
    app.add_option("--json-out", jsonDir,
                   "folder for a readable JSON copy of each level record (not shipped)");
    bool tutorial = false;
    app.add_flag("--check-only", checkOnly, "check the sources, write nothing");
    app.add_option("--stamp", stamp, "file to touch after a successful run");
    app.add_flag("--tutorial", tutorial,
                 "compile the one source given as the tutorial's warehouse (Tutorial/), apart "
                 "from the numbered levels; its standing fan may block the way to the key");
    app.add_option("sources", sources, "level sources; their sorted order numbers the levels")
        ->required();
    CLI11_PARSE(app, argc, argv);
    if (outDir.empty() && !checkOnly) {
        std::fprintf(stderr, "levelc: --out is required unless --check-only\n");
        return 2;
    }

    // The level number is the position of the file name in sorted order.
    std::sort(sources.begin(), sources.end(), [](const std::string& a, const std::string& b) {
        return fs::path(a).filename() < fs::path(b).filename();
    });

    if (tutorial && sources.size() != 1) {
        std::fprintf(stderr, "levelc: --tutorial takes exactly one source\n");
        return 2;
    }
    levelc::CheckOptions options;
    options.standingFansBlock = !tutorial;

    // Each level is made and checked on its own, several at once; the faults are reported in
    // the order of the sources whatever order the levels finish in.
    std::vector<std::optional<Compiled>> made(sources.size());
    std::vector<levelc::Diagnostics> faultsOf(sources.size());
    const auto make = [&](size_t i) {
        const std::string& file = sources[i];
        levelc::Diagnostics& faults = faultsOf[i];
        std::string text;
        if (!ReadFile(file, text)) {
            faults.push_back({file, 0, "cannot read the file"});
            return;
        }
        auto parsed = levelc::ParseLevelSource(text, file);
        if (!parsed.errors.empty()) {
            faults.insert(faults.end(), parsed.errors.begin(), parsed.errors.end());
            return;
        }
        Compiled c{file, std::move(parsed.level), {}, {}, {}, {}, {}};
        c.picture = levelc::DrawMapPicture(c.level);
        auto found = levelc::CheckLevel(c.level, c.picture, &c.report, options);
        faults.insert(faults.end(), found.begin(), found.end());
        std::string error;
        // (Its number is its place among the sources: when one fails nothing is written.)
        if (!MakeTexts(c, static_cast<int>(i), error)) {
            faults.push_back({file, 0, "the level record cannot be written: " + error});
        }
        made[i] = std::move(c);
    };
    std::atomic<size_t> next{0};
    const auto worker = [&] {
        for (size_t i = next++; i < sources.size(); i = next++) make(i);
    };
    const size_t threads =
        std::min<size_t>(sources.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();

    std::vector<Compiled> levels;
    levelc::Diagnostics faults;
    for (size_t i = 0; i < sources.size(); ++i) {
        faults.insert(faults.end(), faultsOf[i].begin(), faultsOf[i].end());
        if (made[i]) levels.push_back(std::move(*made[i]));
    }
    for (const auto& d : faults) std::fprintf(stderr, "%s\n", d.Format().c_str());
    if (!faults.empty()) {
        std::fprintf(stderr, "levelc: %zu fault%s; no level written\n", faults.size(),
                     faults.size() == 1 ? "" : "s");
        return 1;
    }
    if (checkOnly) return 0;

    // Everything is checked and made: only now are the old outputs replaced.
    const WriteHandler cipher;
    const fs::path out(outDir);
    const fs::path jsonOut(jsonDir);
    std::error_code ec;
    if (tutorial) {
        Compiled& c = levels.front();
        MapConfig config = levelc::BuildMapConfig(c.level, 0);
        config.spriteMap = std::string(levelc::kTutorialMapPicture);
        fs::create_directories(out / levelc::kTutorialFolder, ec);
        std::error_code gone;
        fs::remove(out / (config.spriteMap + ".png"), gone);  // from an older build
        bool ok = WritePlan(out / (config.spriteMap + ".plan"), c.level) &&
                  WriteFile(out / (std::string(levelc::kTutorialRecord) + ".txt"),
                            cipher.Encrypt(config.ToString()));
        if (!ok) {
            std::fprintf(stderr, "%s:0: cannot write the tutorial's files into %s\n",
                         c.file.c_str(), outDir.c_str());
            return 1;
        }
        std::printf("levelc: tutorial %s: %zu coins, %zu guards and fans\n",
                    fs::path(c.file).filename().string().c_str(), c.level.coins.size(),
                    c.level.threats.size());
        if (!stamp.empty() && !WriteFile(stamp, "tutorial\n")) {
            std::fprintf(stderr, "levelc: cannot write %s\n", stamp.c_str());
            return 1;
        }
        return 0;
    }
    fs::create_directories(out / "Maps", ec);
    fs::create_directories(out / "MapConfig", ec);
    RemoveGenerated(out, jsonOut);
    if (!jsonOut.empty()) fs::create_directories(jsonOut, ec);

    for (size_t i = 0; i < levels.size(); ++i) {
        Compiled& c = levels[i];
        const int index = static_cast<int>(i);
        const fs::path plan = out / (c.config.spriteMap + ".plan");
        const fs::path record = out / (MapConfigResourceName(index) + ".txt");
        bool ok = WritePlan(plan, c.level);
        ok = ok && WriteFile(record, c.record);
        if (ok && !jsonOut.empty()) {
            ok = WriteFile(jsonOut / (std::to_string(index) + ".json"), c.readable);
        }
        if (!ok) {
            std::fprintf(stderr, "%s:0: cannot write the level's files into %s\n", c.file.c_str(),
                         outDir.c_str());
            return 1;
        }
        std::printf("levelc: level %d %s: %zu coins, %zu guards and fans, walk about %.0f s\n",
                    index, fs::path(c.file).filename().string().c_str(), c.level.coins.size(),
                    c.level.threats.size(), c.report.walkSeconds);
    }
    if (!stamp.empty() && !WriteFile(stamp, std::to_string(levels.size()) + " levels\n")) {
        std::fprintf(stderr, "levelc: cannot write %s\n", stamp.c_str());
        return 1;
    }
    return 0;
}
