/*
 * Reads, writes and plays back recorded input. ParseReplay turns JSON text into a checked Replay,
 * and ReplayToJson writes one back in a form that it accepts. RunReplay starts a HeadlessGame,
 * converts each event with ToInputEvent, queues it just before the step of its frame, and returns
 * the trace lines. FromInputEvent goes the other way, from live input to a replay event. Pointer
 * positions are stored for a fixed reference screen, so a recording can be played at another
 * window size.
 */
#include "game/replay/replay.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "common/trace.hpp"
#include "engine/prefs/json_fields.hpp"
#include "game/replay/headless_game.hpp"
#include "game/world/const.hpp"
#include "ui/popups/result_popups.hpp"

namespace {

// The screen size that stored positions refer to. Changing it would shift the pointer events of
// existing replay files.
constexpr engine::Vec2 kReference{1080.0f, 1920.0f};

// The type names used in replay files. Parsing looks them up by name and KindName searches them by
// value, so a new kind needs an entry here to be read and written.
const std::map<std::string, ReplayEvent::Kind> kKinds = {
    {"press", ReplayEvent::Kind::Press},
    {"release", ReplayEvent::Kind::Release},
    {"pointer_down", ReplayEvent::Kind::PointerDown},
    {"pointer_move", ReplayEvent::Kind::PointerMove},
    {"pointer_up", ReplayEvent::Kind::PointerUp},
    {"stick", ReplayEvent::Kind::Stick},
    {"scroll", ReplayEvent::Kind::Scroll},
};

const char* KindName(ReplayEvent::Kind kind) {
    for (const auto& [name, k] : kKinds) {
        if (k == kind) return name.c_str();
    }
    // Not a name in kKinds, so ParseReplay would refuse an event written with it.
    return "?";
}

std::optional<engine::Key> KeyOf(const std::string& direction) {
    if (direction == "left") return engine::Key::Left;
    if (direction == "right") return engine::Key::Right;
    if (direction == "up") return engine::Key::Up;
    if (direction == "down") return engine::Key::Down;
    return std::nullopt;
}

// The other keys a replay keeps: the skills' shortcuts and the keyboard's aiming.
const std::map<std::string, engine::Key> kOtherKeys = {
    {"hammer", engine::Key::H},    {"burn", engine::Key::B},      {"tab", engine::Key::Tab},
    {"space", engine::Key::Space}, {"enter", engine::Key::Enter},
};

// Gives nullptr for a key that is not in the table, which FromInputEvent takes as a key not to
// record.
const char* OtherKeyName(engine::Key key) {
    for (const auto& [name, k] : kOtherKeys) {
        if (k == key) return name.c_str();
    }
    return nullptr;
}

// Folds the letter keys into the arrows: a press of W is recorded as "up" and comes back through
// KeyOf as the Up arrow.
const char* DirectionOf(engine::Key key) {
    switch (key) {
        case engine::Key::Left:
        case engine::Key::A:
            return "left";
        case engine::Key::Right:
        case engine::Key::D:
            return "right";
        case engine::Key::Up:
        case engine::Key::W:
            return "up";
        case engine::Key::Down:
        case engine::Key::S:
            return "down";
        default:
            return nullptr;
    }
}

}  // namespace

namespace {

namespace fields = engine::json_fields_detail;

// Reads member `name` of `j` into `out` when it is there; a value of the wrong type or out of
// range throws a message naming the member's path.
template <class T>
void Read(const nlohmann::json& j, const char* name, T& out) {
    // A missing member leaves `out` as it was, so optional members keep the defaults of Replay.
    const auto it = j.find(name);
    if (it == j.end()) return;
    fields::PathStep step(name);
    fields::ReadValue(*it, out);
}

// For members an event cannot do without: a missing one fails with its name, where Read alone
// would silently leave the default.
template <class T>
T Required(const nlohmann::json& j, const char* name) {
    if (!j.contains(name)) fields::Fail(std::string("no \"") + name + "\" member");
    T out{};
    Read(j, name, out);
    return out;
}

}  // namespace

// Shape and type errors inside the try block are thrown and turned into a failed Result by the
// catch, so callers see no exception from them. The range checks on the whole replay come after
// it, when the members have been read.
Result<Replay> ParseReplay(const std::string& text) {
    // With exceptions switched off, broken JSON comes back as a discarded value, which the next
    // test catches together with arrays and plain values.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return Result<Replay>::Fail("a replay must be a JSON object");
    Replay r;
    // The path shown in error messages is kept outside this function, so it is cleared to keep an
    // earlier parse from leaking into this one.
    fields::State() = {};
    try {
        Read(j, "level", r.level);
        Read(j, "frameTime", r.frameTime);
        Read(j, "seed", r.seed);
        Read(j, "frames", r.frames);
        Read(j, "firstRun", r.firstRun);
        Read(j, "home", r.home);
        Read(j, "ads", r.ads);
        // The player record may be given as a string, kept as it is, or as JSON such as {"a":1},
        // which is turned into its text. Null counts as not given.
        if (j.contains("player") && !j["player"].is_null()) {
            r.player =
                j["player"].is_string() ? j["player"].get<std::string>() : j["player"].dump();
        }
        if (j.contains("events")) {
            const auto& events = j["events"];
            fields::PathStep inEvents("events");
            if (!events.is_array()) fields::Fail("type must be array");
            for (std::size_t i = 0; i < events.size(); ++i) {
                // Adds the index to the path, so an error in the third event is reported under
                // events and [2].
                fields::PathStep at("[" + std::to_string(i) + "]");
                const auto& e = events[i];
                if (!e.is_object()) fields::Fail("type must be object");
                ReplayEvent ev;
                ev.frame = Required<uint64_t>(e, "frame");
                const auto type = Required<std::string>(e, "type");
                const auto kind = kKinds.find(type);
                if (kind == kKinds.end())
                    fields::Fail("unknown replay event type \"" + type + "\"");
                ev.kind = kind->second;
                if (ev.kind == ReplayEvent::Kind::Press || ev.kind == ReplayEvent::Kind::Release) {
                    // "key" wins over "dir" when both are present. The name is checked here, so an
                    // event that passes will find its key in ToInputEvent.
                    if (e.contains("key")) {
                        ev.key = Required<std::string>(e, "key");
                        if (!kOtherKeys.count(ev.key)) fields::Fail("unknown key " + ev.key);
                    } else {
                        ev.direction = Required<std::string>(e, "dir");
                        if (!KeyOf(ev.direction)) fields::Fail("unknown direction " + ev.direction);
                    }
                } else if (ev.kind == ReplayEvent::Kind::Stick) {
                    // An x of 0.8 with a y of 0.6 has length 1 and passes, while 1 and 1 has
                    // length of about 1.41 and is refused. The slack of 0.0001 is for rounding,
                    // and the negated test also refuses NaN.
                    ev.amount = {Required<float>(e, "x"), Required<float>(e, "y")};
                    // What a stick can give: no axis past full travel, nothing longer than 1.
                    if (!(std::fabs(ev.amount.x) <= 1.0f && std::fabs(ev.amount.y) <= 1.0f &&
                          ev.amount.Length() <= 1.0001f))
                        fields::Fail("a stick's x and y must be from -1 to 1, at most 1 long");
                } else {
                    ev.position = {Required<float>(e, "x"), Required<float>(e, "y")};
                    // A scroll has both a position, where the pointer was, and an amount. The
                    // other pointer events have the position alone.
                    if (ev.kind == ReplayEvent::Kind::Scroll) {
                        ev.amount = {Required<float>(e, "dx"), Required<float>(e, "dy")};
                        if (!(std::fabs(ev.amount.x) <= 100.0f && std::fabs(ev.amount.y) <= 100.0f))
                            fields::Fail("a scroll's dx and dy must be from -100 to 100");
                    }
                }
                r.events.push_back(std::move(ev));
            }
        }
    } catch (const std::exception& ex) {
        fields::State() = {};
        return Result<Replay>::Fail(std::string("replay: ") + fields::StripPrefix(ex.what()));
    }
    if (r.level < 0) return Result<Replay>::Fail("a replay's level must not be negative");
    // Longer frames would let the hero step through a wall between two movement tests; shorter
    // ones than the command line takes only make the run endless.
    if (!(r.frameTime >= kMinFrameTime && r.frameTime <= kMaxFrameTime)) {
        return Result<Replay>::Fail("a replay's frameTime must be from 0.001 to 0.1");
    }
    // Zero passes and means that no frame count was given, in which case RunReplay decides when to
    // stop.
    if (r.frames > kMaxFrames) {
        return Result<Replay>::Fail("a replay's frames must be at most " +
                                    std::to_string(kMaxFrames));
    }
    return Result<Replay>::Ok(std::move(r));
}

// Members at their default, from frames to player, are left out, and ParseReplay fills in the same
// values when they are missing. The ordered JSON type keeps members in the order they are set
// here.
std::string ReplayToJson(const Replay& replay) {
    nlohmann::ordered_json j;
    j["level"] = replay.level;
    j["frameTime"] = replay.frameTime;
    j["seed"] = replay.seed;
    if (replay.frames) j["frames"] = replay.frames;
    if (replay.firstRun) j["firstRun"] = true;
    if (replay.home) j["home"] = true;
    if (replay.ads) j["ads"] = true;
    // Written as a string even if it was read as an object, so the record's text survives another
    // round unchanged.
    if (replay.player) j["player"] = *replay.player;
    j["events"] = nlohmann::ordered_json::array();
    for (const auto& e : replay.events) {
        nlohmann::ordered_json ev;
        ev["frame"] = e.frame;
        ev["type"] = KindName(e.kind);
        if (e.kind == ReplayEvent::Kind::Press || e.kind == ReplayEvent::Kind::Release) {
            // An empty key marks a direction event. Exactly one of "dir" and "key" is written,
            // matching the choice ParseReplay makes.
            if (e.key.empty()) {
                ev["dir"] = e.direction;
            } else {
                ev["key"] = e.key;
            }
        } else if (e.kind == ReplayEvent::Kind::Stick) {
            ev["x"] = e.amount.x;
            ev["y"] = e.amount.y;
        } else {
            ev["x"] = e.position.x;
            ev["y"] = e.position.y;
            if (e.kind == ReplayEvent::Kind::Scroll) {
                ev["dx"] = e.amount.x;
                ev["dy"] = e.amount.y;
            }
        }
        j["events"].push_back(std::move(ev));
    }
    // One event a line keeps recorded replays readable and their diffs small.
    std::string out = "{\n";
    bool first = true;
    for (auto& [k, v] : j.items()) {
        // The events are held back and written last, one to a line. The other members each take a
        // line of their own.
        if (k == "events") continue;
        out += (first ? "  \"" : ",\n  \"") + k + "\": " + v.dump();
        first = false;
    }
    // The leading comma is right in each case, since level, frameTime and seed are written before
    // it.
    out += ",\n  \"events\": [";
    for (size_t i = 0; i < j["events"].size(); ++i) {
        out += (i ? ",\n    " : "\n    ") + j["events"][i].dump();
    }
    out += "\n  ]\n}\n";
    return out;
}

Result<Replay> LoadReplayFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Result<Replay>::Fail("cannot read replay " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    return ParseReplay(text.str());
}

// Gives nothing only for a press or release whose key or direction is unknown. Events from
// ParseReplay have been checked for that, but ones built in code may not have been.
std::optional<engine::InputEvent> ToInputEvent(const ReplayEvent& e) {
    engine::InputEvent out;
    switch (e.kind) {
        case ReplayEvent::Kind::Press:
        case ReplayEvent::Kind::Release: {
            std::optional<engine::Key> key;
            if (e.key.empty()) {
                key = KeyOf(e.direction);
            } else if (auto other = kOtherKeys.find(e.key); other != kOtherKeys.end()) {
                key = other->second;
            }
            if (!key) return std::nullopt;
            out.type = e.kind == ReplayEvent::Kind::Press ? engine::InputEvent::Type::KeyDown
                                                          : engine::InputEvent::Type::KeyUp;
            out.key = *key;
            return out;
        }
        case ReplayEvent::Kind::PointerDown:
            out.type = engine::InputEvent::Type::PointerDown;
            break;
        case ReplayEvent::Kind::PointerMove:
            out.type = engine::InputEvent::Type::PointerMove;
            break;
        case ReplayEvent::Kind::PointerUp:
            out.type = engine::InputEvent::Type::PointerUp;
            break;
        case ReplayEvent::Kind::Stick:
            out.type = engine::InputEvent::Type::StickMove;
            // A stick has no place on the screen, so it returns before the position is scaled.
            out.amount = e.amount;
            return out;
        case ReplayEvent::Kind::Scroll:
            out.type = engine::InputEvent::Type::Scroll;
            out.amount = e.amount;
            break;
    }
    engine::Vec2 screen = engine::Input::screenSize();
    // Scales from the reference to the present screen: x 540 of 1080 becomes 270 on a screen 540
    // wide. Only the position is scaled; a scroll's amount is passed on as recorded.
    out.position = {e.position.x * screen.x / kReference.x, e.position.y * screen.y / kReference.y};
    return out;
}

// The reverse of ToInputEvent. The caller supplies the frame number and the size of the screen the
// event came from; neither side of that size may be zero, because positions are divided by it.
std::optional<ReplayEvent> FromInputEvent(const engine::InputEvent& e, uint64_t frame,
                                          engine::Vec2 screenSize) {
    ReplayEvent out;
    out.frame = frame;
    switch (e.type) {
        case engine::InputEvent::Type::KeyDown:
        case engine::InputEvent::Type::KeyUp: {
            const char* dir = DirectionOf(e.key);
            const char* other = OtherKeyName(e.key);
            // Keys that a replay does not keep give nothing, so the caller has no event to add.
            if (!dir && !other) return std::nullopt;
            out.kind = e.type == engine::InputEvent::Type::KeyDown ? ReplayEvent::Kind::Press
                                                                   : ReplayEvent::Kind::Release;
            if (dir) {
                out.direction = dir;
            } else {
                out.key = other;
            }
            return out;
        }
        case engine::InputEvent::Type::PointerDown:
            out.kind = ReplayEvent::Kind::PointerDown;
            break;
        case engine::InputEvent::Type::PointerMove:
            out.kind = ReplayEvent::Kind::PointerMove;
            break;
        case engine::InputEvent::Type::PointerUp:
            out.kind = ReplayEvent::Kind::PointerUp;
            break;
        case engine::InputEvent::Type::StickMove:
            out.kind = ReplayEvent::Kind::Stick;
            out.amount = e.amount;
            return out;
        case engine::InputEvent::Type::Scroll:
            out.kind = ReplayEvent::Kind::Scroll;
            out.amount = e.amount;
            break;
    }
    // On a screen 540 wide, x 270 is stored as 540, the middle of the reference width.
    out.position = {e.position.x * kReference.x / screenSize.x,
                    e.position.y * kReference.y / screenSize.y};
    return out;
}

std::vector<std::string> RunReplay(const Replay& replay, const ReplayRunOptions& options) {
    // Filled by position, so the values must follow the order in which Options declares its
    // members. Several neighbours are bool, and swapping them would still compile.
    HeadlessGame::Options setup{options.dataDir, replay.level,   replay.seed,   replay.player, true,
                                replay.firstRun, options.window, options.onLine};
    setup.home = replay.home;
    setup.ads = replay.ads;
    HeadlessGame game(setup);
    // No window could be opened, so there is no run and no trace.
    if (!game.running()) return {};

    // Sorts the events by frame, so the file need not list them in order; events of the same frame
    // keep the order they had. The pointers stay good because `replay` is not changed during the
    // run.
    std::multimap<uint64_t, const ReplayEvent*> byFrame;
    for (const auto& e : replay.events) byFrame.emplace(e.frame, &e);

    // Without a frame count the replay ends a second after the level's result; a cap keeps a
    // broken replay from running for ever.
    const uint64_t cap =
        replay.frames ? replay.frames : static_cast<uint64_t>(300.0 / replay.frameTime);
    uint64_t endAt = 0;
    // Frames are counted from 1, so events for frame 1 are queued before the very first step.
    for (uint64_t frame = 1; frame <= cap; ++frame) {
        auto [lo, hi] = byFrame.equal_range(frame);
        for (auto it = lo; it != hi; ++it) {
            if (auto input = ToInputEvent(*it->second)) engine::Input::Queue(*input);
        }
        game.Step(replay.frameTime);
        // Called after each step; a false answer ends the run early, and the lines made so far are
        // still returned.
        if (options.afterFrame && !options.afterFrame()) break;
        if (!replay.frames && endAt == 0 && VelPlugins::ResultPopupBase::shownCount() > 0) {
            // Set once, when the first result popup has been counted. Shown at frame 100 with a
            // frameTime of 0.0625, it gives 100 + 16, and the run ends after frame 116.
            endAt = frame + static_cast<uint64_t>(1.0 / replay.frameTime);
        }
        if (endAt && frame >= endAt) break;
    }
    // Taken before Stop, which switches the trace off. With onLine set, the lines went there as
    // they were made instead of being kept.
    std::vector<std::string> lines = Trace::lines();
    game.Stop();
    return lines;
}
