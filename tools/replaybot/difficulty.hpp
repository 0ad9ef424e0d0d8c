#pragma once

#include <filesystem>
#include <string>
#include <vector>

// How hard a level is, read off the bot's winning play: how long the win took, how close the
// hero passed to a danger, the longest it stood waiting, and how many skill uses the win needed.
struct Difficulty {
    int level = 0;  // shown number, 1 for the first
    std::string title;
    double seconds = 0.0;      // game time from the start to the win popup
    double closest = -1.0;     // units between the hero's touch circle and a danger (-1: none met)
    std::string closestTo;     // whose outline that was
    double longestWait = 0.0;  // seconds, the longest run of frames with no key held
    int skills = 0;            // skill uses in the win
};

// The titles of the level sources in `folder`, in level order ("" where a file has none).
std::vector<std::string> LevelTitles(const std::filesystem::path& folder);

// The table of every level's figure as Markdown, and the page of docs/levels.md around it.
std::string DifficultyPage(const std::vector<Difficulty>& levels, const std::string& plotName);

// A bar chart of the figure by level, drawn with SDL2 and saved as PNG: one bar per level, its
// height the time to win, its colour the closest pass (red close, green far); a dark tick above
// each bar for the longest wait. Lines mark every 30 seconds. False when it could not be saved.
bool DrawDifficultyPlot(const std::vector<Difficulty>& levels, const std::filesystem::path& file,
                        std::string& error);
