#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the game keeps about each level beside the player record (whose stored form is fixed):
// the losses in a row, for the hint, and the best time of a win, for the level list. Stored as
// its own key of the preference store.
struct LevelStat {
    int32_t lossesInARow = 0;
    int32_t bestTimeMs = 0;     // 0: never won (or won before best times were kept)
    bool hintNextPlay = false;  // the next play of the level shows the ghost path

    bool operator==(const LevelStat&) const = default;
};

// How the lose popup offers the hint.
enum class HintOffer { None, ForVideo, Free };

class LevelStats {
public:
    static constexpr std::string_view kKey = "LevelStats";
    static constexpr int32_t kLossesForHint = 3;

    // Reads the store's entry. What cannot be read is left out, with one warning naming it; a
    // bad entry never costs the others.
    static LevelStats Load();
    // Reads `text` as Load does; `warnings` gets one line per member left out.
    static LevelStats Parse(std::string_view text, std::vector<std::string>* warnings = nullptr);
    std::string ToJsonText() const;
    // Writes the entry and flushes the store.
    void Save() const;

    // A loss of `level` (zero-based): one more in a row.
    void RecordLoss(int level);
    // A win of `level` after `seconds` of play: the row of losses ends; a faster time is kept.
    void RecordWin(int level, double seconds);

    // After three losses in a row the lose popup offers a hint: for a rewarded video when one is
    // ready, else free.
    HintOffer OfferAfterLoss(int level, bool videoReady) const;
    // The hint was taken (watched or free): the next play of the level shows the ghost path.
    void GrantHint(int level);
    // Whether this play shows the ghost path; the grant is used up by the play that shows it.
    bool TakeHint(int level);

    LevelStat Get(int level) const;
    std::optional<double> BestSeconds(int level) const;
    const std::map<int, LevelStat>& all() const { return _levels; }

private:
    std::map<int, LevelStat> _levels;
};

// The level controller's note, loading, changing and saving the store's entry: a level ended,
// won after `seconds` of play, or lost (a loss counts once it stands: not while save-me offers
// a revival).
void NoteLevelEnd(int level, bool won, double seconds);

// The line the level list shows under a won level: its coins (from the record) and its best
// time ("1,300 coins, best 0:42"); the time is left out when none was kept.
std::string LevelListSummary(int32_t coins, std::optional<double> bestSeconds);
