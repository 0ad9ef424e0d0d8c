/*
 * Turns the text of a level into a LevelSource and a list of faults. ParseLevelSource first
 * refuses text that is not UTF-8, then a Parser walks the lines: map rows, single statements, and
 * threat blocks that stay open until the next top-level statement. Marker names and coordinates
 * are kept as tokens and looked up in Finish, after the last line, so the map may stand before or
 * after the statements that refer to it. A fault is recorded with its line and reading goes on.
 */
#include "level_source.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

namespace levelc {
namespace {

// A place as written, with the line to blame should Finish fail to resolve it.
struct PendingRef {
    std::string token;
    int line = 0;
};

std::vector<std::string> SplitWords(std::string_view s) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        if (j > i) words.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return words;
}

// Takes off '\r' too: with Windows line ends a map row would otherwise count one column too many,
// and a blank line would not end the map.
std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// The number has to fill the whole text. The fixed format reads no exponent, so '1e3' stops at the
// e and is refused; a leading plus, an empty text and a value out of float range are refused as
// well.
std::optional<float> ParseFloat(std::string_view s) {
    float v = 0.0f;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

// H and K are left out because they mark the hero start and the key; the other capitals and the
// digits name places that statements refer to.
bool IsMarker(char c) {
    return (c >= 'A' && c <= 'Z' && c != 'H' && c != 'K') || (c >= '0' && c <= '9');
}

// Finish casts characters that are neither places nor markers straight to Cell, so such a
// character admitted here has to be a value of Cell.
bool IsKnownCell(char c) {
    switch (c) {
        case '.':
        case '#':
        case '=':
        case 'x':
        case '-':
        case '|':
        case '+':
        case '%':
        case 'c':
        case 'H':
        case 'K':
            return true;
        default:
            return IsMarker(c);
    }
}

// Has to stay the inverse of KindWord below: a kind missing there is reported as unknown by the
// checker.
std::optional<int> KindFromWord(std::string_view w) {
    static const std::map<std::string_view, ThreatKind> kinds{
        {"guard", ThreatKind::Guard},          {"ninja", ThreatKind::Ninja},
        {"fan-curved", ThreatKind::FanCurved}, {"fan-straight", ThreatKind::FanStraight},
        {"fan-single", ThreatKind::FanSingle},
    };
    auto it = kinds.find(w);
    if (it == kinds.end()) return std::nullopt;
    return static_cast<int>(it->second);
}

// Named settings of a block, before they are laid out as the kind's _params.
struct Settings {
    // Values stay text, with their line; the checker decides whether they are numbers.
    std::optional<std::pair<std::string, int>> scale, spin, hide;
    std::optional<std::pair<std::vector<std::string>, int>> raw;
};

// text_ and lines_ are views, so the caller's text has to live until Run returns. Run moves
// result_ out, so a parser serves for one text.
class Parser {
public:
    Parser(std::string_view text, const std::string& file) : text_(text) {
        result_.level.file = file;
    }

    ParseResult Run() {
        SplitLines();
        for (size_t i = 0; i < lines_.size(); ++i) {
            const int lineNo = static_cast<int>(i) + 1;
            std::string_view raw = TrimRight(lines_[i]);
            // Map rows are taken before the cut at '#', because '#' is a cell there and starts a
            // comment elsewhere.
            if (inMap_) {
                if (raw.empty()) {
                    inMap_ = false;
                    continue;
                }
                MapRow(raw, lineNo);
                continue;
            }
            std::string_view s = raw.substr(0, raw.find('#'));
            auto words = SplitWords(s);
            // Blank and comment lines do not end a threat block; the next top-level statement or
            // the end of the text does.
            if (words.empty()) continue;
            Statement(words, lineNo, s);
        }
        // The last block has no statement after it to close it, and Finish reads only blocks_.
        CloseBlock();
        Finish();
        return std::move(result_);
    }

private:
    void Error(int line, std::string message) {
        result_.errors.push_back({result_.level.file, line, std::move(message)});
    }

    void SplitLines() {
        size_t start = 0;
        // Blank lines are kept, since Run takes the index plus one as the line number. A newline
        // at the very end adds no extra line: 'a\n' gives one line, 'a\nb' two.
        while (start <= text_.size()) {
            size_t nl = text_.find('\n', start);
            if (nl == std::string_view::npos) {
                if (start < text_.size()) lines_.push_back(text_.substr(start));
                break;
            }
            lines_.push_back(text_.substr(start, nl - start));
            start = nl + 1;
        }
    }

    void MapRow(std::string_view row, int lineNo) {
        LevelSource& lv = result_.level;
        // Surplus rows are dropped after the report, so Finish only has to look for too few.
        if (lv.rows.size() == static_cast<size_t>(kMapRows)) {
            Error(lineNo, "the map has more than " + std::to_string(kMapRows) +
                              " rows (end it with a blank line)");
            return;
        }
        if (row.size() != static_cast<size_t>(kMapColumns)) {
            Error(lineNo, "map row has " + std::to_string(row.size()) + " columns, needs " +
                              std::to_string(kMapColumns));
        }
        std::string cells(row.substr(0, kMapColumns));
        // A short row is filled up with wall and a long one has been cut, so Finish can index
        // kMapColumns cells in each row.
        cells.resize(kMapColumns, '#');
        for (int c = 0; c < kMapColumns; ++c) {
            if (!IsKnownCell(cells[c])) {
                Error(lineNo, std::string("unknown map character '") + cells[c] + "' in column " +
                                  std::to_string(c + 1));
                cells[c] = '#';
            }
        }
        lv.rows.push_back(cells);
        lv.rowLines.push_back(lineNo);
    }

    std::optional<float> Number(const std::string& word, int lineNo, const char* what) {
        auto v = ParseFloat(word);
        if (!v) Error(lineNo, std::string(what) + " '" + word + "' is not a decimal number");
        return v;
    }

    // Top-level words are tried before the settings of an open block, and each of them closes that
    // block. A new setting therefore cannot share its name with one of them: Property would never
    // see it.
    void Statement(const std::vector<std::string>& w, int lineNo, std::string_view s) {
        const std::string& key = w[0];
        LevelSource& lv = result_.level;
        auto needArgs = [&](size_t n) {
            if (w.size() - 1 == n) return true;
            Error(lineNo,
                  "'" + key + "' takes " + std::to_string(n) + " value" + (n == 1 ? "" : "s"));
            return false;
        };
        if (key == "map") {
            CloseBlock();
            if (!lv.rows.empty()) {
                Error(lineNo, "a level has one map");
                return;
            }
            mapLine_ = lineNo;
            inMap_ = true;
        } else if (key == "title") {
            CloseBlock();
            size_t at = s.find("title") + 5;
            // Taken from the line, not from the words, so that blanks inside the title stay as
            // typed. at + 1 skips one separator, and min covers a bare 'title', where at already
            // equals the size, 5. The trim drops the blank left in front of a comment.
            lv.title = std::string(TrimRight(s.substr(std::min(at + 1, s.size()))));
        } else if (key == "seed") {
            CloseBlock();
            if (!needArgs(1)) return;
            uint32_t v = 0;
            auto [p, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), v);
            if (ec != std::errc() || p != w[1].data() + w[1].size()) {
                Error(lineNo, "seed '" + w[1] + "' is not a whole number");
            } else {
                lv.seed = v;
            }
        } else if (key == "tint") {
            CloseBlock();
            if (!needArgs(3)) return;
            for (int i = 0; i < 3; ++i) {
                auto v = Number(w[i + 1], lineNo, "tint");
                // A bad channel keeps its earlier value and the others are still read, so one line
                // can report several faults.
                if (!v) continue;
                if (*v < 0.05f || *v > 1.0f) {
                    Error(lineNo, "tint channels go from 0.05 to 1");
                    continue;
                }
                lv.tint[i] = *v;
            }
        } else if (key == "light") {
            CloseBlock();
            if (!needArgs(2)) return;
            auto r = Number(w[2], lineNo, "light radius");
            if (!r) return;
            // A lamp of no size would divide by zero in the painter.
            if (!(*r > 0.0f)) {
                Error(lineNo, "light radius " + w[2] + " must be above 0");
                return;
            }
            lights_.push_back({{w[1], lineNo}, *r});
        } else if (key == "coin") {
            CloseBlock();
            if (!needArgs(1)) return;
            extraCoins_.push_back({w[1], lineNo});
        } else if (auto kind = KindFromWord(key)) {
            // Closed before the name is checked; otherwise the settings under a faulty header
            // would go to the block before it.
            CloseBlock();
            if (w.size() != 2) {
                Error(lineNo, "'" + key + "' takes a name");
                return;
            }
            open_ = Threat{};
            open_->kind = *kind;
            open_->kindWord = key;
            open_->name = w[1];
            open_->line = lineNo;
            // CloseBlock leaves settings_ as it is, so this reset keeps the last block's scale,
            // spin or hide out of the new one.
            settings_ = Settings{};
            refs_.clear();
            startRef_.reset();
        } else if (open_) {
            Property(w, lineNo);
        } else {
            Error(lineNo, "unknown statement '" + key +
                              "' (kinds are guard, ninja, fan-curved, fan-straight, fan-single)");
        }
    }

    // Needs an open block. A repeated setting replaces the earlier one, whereas the points of
    // route and segment lines add up.
    void Property(const std::vector<std::string>& w, int lineNo) {
        const std::string& key = w[0];
        Threat& t = *open_;
        const auto kind = static_cast<ThreatKind>(t.kind);
        const bool isFan = kind == ThreatKind::FanCurved || kind == ThreatKind::FanStraight ||
                           kind == ThreatKind::FanSingle;
        auto one = [&](const char* what) -> bool {
            if (w.size() == 2) return true;
            Error(lineNo, std::string("'") + what + "' takes one value");
            return false;
        };
        auto notFor = [&](const char* what) {
            Error(lineNo, "'" + std::string(what) + "' is not a setting of a " + t.kindWord);
        };
        if (key == "speed") {
            if (!one("speed")) return;
            if (auto v = Number(w[1], lineNo, "speed")) {
                t.speed = *v;
                t.speedLine = lineNo;
            }
        } else if (key == "start" || key == "at") {
            if (!one(key.c_str())) return;
            startRef_ = PendingRef{w[1], lineNo};
        } else if (key == "route" || key == "segment") {
            if (kind == ThreatKind::FanSingle) {
                Error(lineNo, "a fan-single turns in place; it has no route");
                return;
            }
            if (key == "segment" && kind != ThreatKind::Ninja) return notFor("segment");
            if (key == "segment" && w.size() != 3) {
                Error(lineNo, "'segment' takes a start and an end");
                return;
            }
            if (w.size() < 2) {
                Error(lineNo, "'route' needs at least one point");
                return;
            }
            // 'segment A B' and then 'segment C D' give A, B, C, D; the checker pairs them up
            // again two by two, so the order matters.
            for (size_t i = 1; i < w.size(); ++i) refs_.push_back({w[i], lineNo});
        } else if (key == "scale") {
            if (!isFan) return notFor("scale");
            if (one("scale")) settings_.scale = {{w[1], lineNo}};
        } else if (key == "spin") {
            if (!isFan) return notFor("spin");
            if (one("spin")) settings_.spin = {{w[1], lineNo}};
        } else if (key == "hide") {
            if (kind != ThreatKind::Ninja) return notFor("hide");
            if (one("hide")) settings_.hide = {{w[1], lineNo}};
        } else if (key == "blocks") {
            if (!isFan) return notFor("blocks");
            if (w.size() != 1) {
                Error(lineNo, "'blocks' takes no value");
                return;
            }
            // The line doubles as the flag: the checker reads 0 as a fan without 'blocks'.
            t.blocksLine = lineNo;
        } else if (key == "params") {
            settings_.raw = {{std::vector<std::string>(w.begin() + 1, w.end()), lineNo}};
        } else {
            Error(lineNo, "unknown setting '" + key + "' of " + t.kindWord + " '" + t.name + "'");
        }
    }

    // Turns the named settings into the positional params of the kind and files the block for
    // Finish. Without an open block it does nothing, so a top-level statement can call it
    // unconditionally.
    void CloseBlock() {
        if (!open_) return;
        Threat& t = *open_;
        using Entry = std::optional<std::pair<std::string, int>>;
        std::vector<Entry> layout;
        switch (static_cast<ThreatKind>(t.kind)) {
            case ThreatKind::Ninja:
                layout = {settings_.hide};
                break;
            case ThreatKind::FanCurved:
            case ThreatKind::FanStraight:
                layout = {settings_.scale, settings_.spin};
                break;
            case ThreatKind::FanSingle:
                // The order differs from the other fans and has to match ParamNames in
                // checker.cpp.
                layout = {settings_.spin, settings_.scale};
                break;
            default:
                break;
        }
        if (settings_.raw) {
            t.params = settings_.raw->first;
            t.paramLines.assign(t.params.size(), settings_.raw->second);
        } else {
            while (!layout.empty() && !layout.back()) layout.pop_back();
            for (const Entry& e : layout) {
                t.params.push_back(e ? e->first : "");
                t.paramLines.push_back(e ? e->second : 0);
            }
        }
        blocks_.push_back({std::move(t), std::move(refs_), startRef_});
        // Moving the threat out leaves open_ engaged; the reset is what makes the next CloseBlock
        // do nothing.
        open_.reset();
        refs_.clear();
        startRef_.reset();
    }

    // A token of one character is taken as a marker, so '5' never means a number. A longer one has
    // to be x,y, with or without brackets: '(1.5,-2)' loses its brackets and splits at the comma
    // into 1.5 and -2. It holds no blanks, as the line was split at them.
    std::optional<Vec2> Resolve(const PendingRef& ref) {
        std::string_view tok = ref.token;
        if (tok.size() == 1) {
            auto it = markers_.find(tok[0]);
            if (it != markers_.end()) return it->second;
            Error(ref.line, "marker '" + ref.token + "' is not on the map");
            return std::nullopt;
        }
        if (tok.size() >= 2 && tok.front() == '(' && tok.back() == ')') {
            tok = tok.substr(1, tok.size() - 2);
        }
        size_t comma = tok.find(',');
        if (comma != std::string_view::npos) {
            auto x = ParseFloat(tok.substr(0, comma));
            auto y = ParseFloat(tok.substr(comma + 1));
            if (x && y) return Vec2{*x, *y};
        }
        Error(ref.line, "'" + ref.token + "' is neither a map marker nor x,y coordinates");
        return std::nullopt;
    }

    // Reads the grid first, because Resolve needs markers_ complete, then resolves coins, lights
    // and threats in source order. Without the full number of rows it stops early and leaves those
    // lists empty.
    void Finish() {
        LevelSource& lv = result_.level;
        if (lv.rows.empty()) {
            Error(mapLine_ ? mapLine_ : 1, "the level has no map");
            return;
        }
        if (lv.rows.size() != static_cast<size_t>(kMapRows)) {
            Error(lv.rowLines.back(), "the map has " + std::to_string(lv.rows.size()) +
                                          " rows, needs " + std::to_string(kMapRows));
            return;
        }
        bool haveHero = false, haveKey = false;
        lv.cells.reserve(kMapRows * kMapColumns);
        for (int r = 0; r < kMapRows; ++r) {
            const int lineNo = lv.rowLines[r];
            for (int c = 0; c < kMapColumns; ++c) {
                const char ch = lv.rows[r][c];
                const Vec2 centre = CellCentre(c, r);
                const std::string where =
                    "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1);
                Cell cell = Cell::Floor;
                if (ch == 'c') {
                    lv.coins.push_back({centre, lineNo, "coin at " + where});
                } else if (ch == 'H' || ch == 'K') {
                    bool& have = ch == 'H' ? haveHero : haveKey;
                    Placed& p = ch == 'H' ? lv.hero : lv.key;
                    if (have) Error(lineNo, std::string("a second '") + ch + "' on the map");
                    have = true;
                    p = {centre, lineNo,
                         std::string(ch == 'H' ? "hero start" : "key") + " at " + where};
                } else if (IsMarker(ch)) {
                    if (markers_.count(ch)) {
                        Error(lineNo, std::string("marker '") + ch + "' is on the map twice");
                    }
                    markers_[ch] = centre;
                } else {
                    cell = static_cast<Cell>(ch);
                }
                lv.cells.push_back(cell);
            }
        }
        if (!haveHero) Error(mapLine_, "the map has no hero start 'H'");
        if (!haveKey) Error(mapLine_, "the map has no key 'K'");

        for (const PendingRef& ref : extraCoins_) {
            // These follow the coins drawn on the map, and BuildMapConfig numbers the coins in
            // this order.
            if (auto p = Resolve(ref)) lv.coins.push_back({*p, ref.line, "coin " + ref.token});
        }
        for (const auto& [ref, radius] : lights_) {
            if (auto p = Resolve(ref)) lv.lights.push_back({*p, radius});
        }
        for (auto& b : blocks_) {
            Threat& t = b.threat;
            for (const PendingRef& ref : b.refs) {
                // A point that fails to resolve is reported and left out, so points can be shorter
                // than refs.
                if (auto p = Resolve(ref)) t.points.push_back({*p, ref.line, ref.token});
            }
            if (b.start) {
                if (auto p = Resolve(*b.start)) {
                    t.start = {*p, b.start->line, b.start->token};
                    t.hasStart = true;
                }
            } else if (static_cast<ThreatKind>(t.kind) == ThreatKind::Ninja && !t.points.empty()) {
                // A ninja is placed at its first segment's start; the record still carries one.
                t.start = t.points.front();
                t.hasStart = true;
            }
            lv.threats.push_back(std::move(t));
        }
    }

    struct Block {
        Threat threat;
        std::vector<PendingRef> refs;
        std::optional<PendingRef> start;
    };

    std::string_view text_;
    std::vector<std::string_view> lines_;
    ParseResult result_;
    bool inMap_ = false;
    int mapLine_ = 0;
    std::optional<Threat> open_;
    Settings settings_;
    std::vector<PendingRef> refs_;
    std::optional<PendingRef> startRef_;
    std::vector<Block> blocks_;
    std::vector<PendingRef> extraCoins_;
    std::vector<std::pair<PendingRef, float>> lights_;
    std::map<char, Vec2> markers_;
};

}  // namespace

// The origin is the centre of the map, with y upward while rows count downward. With 10 columns
// and 6 rows of size 1, column 0 in row 0 would have its centre at (-4.5, 2.5).
Vec2 CellCentre(int column, int rowFromTop) {
    const float halfW = kMapColumns * kCellSize / 2.0f;
    const float halfH = kMapRows * kCellSize / 2.0f;
    return {(static_cast<float>(column) + 0.5f) * kCellSize - halfW,
            halfH - (static_cast<float>(rowFromTop) + 0.5f) * kCellSize};
}

// The empty text for an unknown number is a signal: CheckThreat uses it to refuse such kinds.
std::string KindWord(int kind) {
    switch (static_cast<ThreatKind>(kind)) {
        case ThreatKind::Guard:
            return "guard";
        case ThreatKind::FanCurved:
            return "fan-curved";
        case ThreatKind::FanStraight:
            return "fan-straight";
        case ThreatKind::FanSingle:
            return "fan-single";
        case ThreatKind::Ninja:
            return "ninja";
    }
    return "";
}

namespace {

// The length of the UTF-8 sequence at `at`, or 0 when the bytes there are not one.
size_t Utf8SequenceAt(std::string_view text, size_t at) {
    // char may be signed, and a byte of 0x80 or more would then be negative and pass the test for
    // ASCII below.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length = 0;
    // The smallest code that needs this many bytes; a lower one is an overlong form, refused at
    // the end.
    char32_t lowest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for lengths 2, 3 and 4. For the
    // bytes C3 A9 that is 3, and then 3 << 6 | 0x29 gives 0xE9.
    char32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // C0 80 decodes to 0, below 0x80, and ED A0 80 to the surrogate 0xD800; both are refused.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// The first line (from 1) holding bytes that are not UTF-8; 0 when the whole text is UTF-8.
int FirstLineNotUtf8(std::string_view text) {
    int line = 1;
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8SequenceAt(text, at);
        if (length == 0) return line;
        // Looking at the start of each sequence is enough, since the later bytes of a sequence are
        // 0x80 or above.
        if (text[at] == '\n') ++line;
        at += length;
    }
    return 0;
}

}  // namespace

ParseResult ParseLevelSource(std::string_view text, const std::string& fileName) {
    // Names and labels go into the level record, which is JSON: UTF-8 only.
    if (const int line = FirstLineNotUtf8(text); line != 0) {
        ParseResult result;
        result.errors.push_back({fileName, line, "the text is not UTF-8"});
        return result;
    }
    return Parser(text, fileName).Run();
}

}  // namespace levelc
