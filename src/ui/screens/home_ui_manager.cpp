/*
 * Drives the home screen, its level list and its turning globe. The home screen loads the player
 * record, then picks the level to play and begins to accept the tutorial button. The list waits
 * for both the level count and the record before it builds one entry per level. Screen and entries
 * share the record's MapPlay: the entries write the chosen level there, and Play brings it into
 * the shipped range before it loads the level scene. The globe works apart from these, turning a
 * little each frame towards an angle set when a drag ends.
 */
#include "ui/screens/home_ui_manager.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include <spdlog/spdlog.h>

#include "common/optimizer.hpp"
#include "common/trace.hpp"
#include "engine/assets/resources.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/network.hpp"
#include "engine/tween/opacity_group.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/progress/level_stats.hpp"
#include "game/progress/player_data.hpp"
#include "game/progress/player_extend.hpp"
#include "game/tutorial/tutorial_completion.hpp"
#include "game/world/const.hpp"
#include "scenes/scenes.hpp"
#include "services/services_config.hpp"
#include "ui/popups/pause_popup.hpp"
#include "ui/popups/save_me_popup.hpp"

namespace {

constexpr const char* kNoInternet = "Please check internet connection.";

int LevelCount() {
    return engine::Resources::CountText("MapConfig");
}

// A level to play among the shipped ones: every level won plays the last one again rather than
// wait for a level that is not there; a stored level outside them (a damaged or edited record)
// plays the nearest.
void KeepToShippedLevels(PlayerMap& play) {
    const int levels = LevelCount();
    // Levels count from 0, so with 10 shipped, a stored 10 quietly becomes 9, while 12 is also
    // logged, as level 13. A count of zero skips this branch, which would otherwise choose level
    // -1. The logged number is widened before the + 1 so that the largest value cannot overflow.
    if (levels > 0 && play.level >= levels) {
        if (play.level > levels) {
            spdlog::warn("Player record names level {}, past the last level ({}); playing level {}",
                         std::int64_t{play.level} + 1, levels, levels);
        }
        play = PlayerMap(levels - 1, 0);
    } else if (play.level < 0) {
        spdlog::warn("Player record names level {}, before the first; playing level 1",
                     std::int64_t{play.level} + 1);
        play = PlayerMap(0, 0);
    }
}

}  // namespace

// ---- home ----------------------------------------------------------------------------------

void HomeUIManager::Awake() {
    _this = engine::Handle<HomeUIManager>(this);
    // Tutorial() sets this flag just before leaving, so it is cleared whenever home comes up
    // again.
    TutorialLaunch::fromHome = false;
}

void HomeUIManager::Start() {
    StartRoutine(IeStart());
}

void HomeUIManager::LoadPlayerData() {
    PlayerData::LoadPlayerData();
    // The stocks count and save from the kept "Manager" object, in every scene.
    PlayerExtend::Ensure()->PlayerCalculatorTime();
}

bool HomeUIManager::HasNetwork() {
    if (!ServicesConfig::Current().network.check) return true;
    return engine::Network::IsConnected();
}

engine::Routine HomeUIManager::IeStart() {
    LoadPlayerData();
    // The record is read from the store at once, so the very first frame can show the total
    // and take taps; the wait is for a record that is not there yet.
    if (PlayerData::Instance) Ready();
    co_await engine::WaitUntil([] { return PlayerData::Instance != nullptr; });
    // Ready sets _interactive, so it runs once here whether the record was there at once or came
    // later.
    if (!_interactive) Ready();
    // A level asked for on the command line (or by a test) is played at once, once.
    if (GameLaunch::startLevel) {
        // This has to follow Ready, which would overwrite MapPlay with the default choice. The
        // request is cleared before the scene loads, so coming back to home does not start the
        // level again.
        PlayerData& player = *PlayerData::Instance;
        player.MapPlay = PlayerMap(*GameLaunch::startLevel, 0);
        GameLaunch::startLevel.reset();
        KeepToShippedLevels(player.MapPlay);
        engine::SceneManager::LoadScene(Const::GamePlayScene);
    }
}

// Needs a loaded record, since it dereferences PlayerData::Instance unchecked. _interactive is set
// last, and until then Tutorial() ignores taps.
void HomeUIManager::Ready() {
    Show();
    PlayerData& player = *PlayerData::Instance;
    // The default choice is the first level not yet won (the level list marks it so too).
    player.MapPlay = player.GetNextMap();
    KeepToShippedLevels(player.MapPlay);
    _interactive = true;
}

void HomeUIManager::Show() {
    if (!tmeshScore || !PlayerData::Instance) return;
    tmeshScore->SetText(
        Optimizer::JoinString({"score", ": ", static_cast<int64_t>(PlayerData::Instance->coin())}));
}

// Opens the level list only; Play() is what starts a level.
void HomeUIManager::PlayNow() {
    if (HasNetwork()) {
        ShowLevel();
    } else if (auto* warning = VelPlugins::PopupWarning::Instance()) {
        warning->Show(kNoInternet);
    }
}

void HomeUIManager::Play() {
    if (!HasNetwork()) {
        if (auto* warning = VelPlugins::PopupWarning::Instance()) warning->Show(kNoInternet);
        return;
    }
    if (PlayerData::Instance) {
        // Checked again because the list entries may have written MapPlay since Ready did.
        KeepToShippedLevels(PlayerData::Instance->MapPlay);
    }
    engine::SceneManager::LoadScene(Const::GamePlayScene);
}

void HomeUIManager::ShowLevel() {
    if (SelectLevel) SelectLevel->SetActive(true);
}

void HomeUIManager::HideLevel() {
    if (SelectLevel) SelectLevel->SetActive(false);
}

void HomeUIManager::AskToQuit() {
    if (auto* quit = VelPlugins::QuitPopup::Instance()) quit->Show();
}

void HomeUIManager::Tutorial() {
    if (!_interactive) return;
    TutorialLaunch::fromHome = true;
    if (Trace::enabled()) Trace::Emit("tutorial_again", {});
    engine::SceneManager::LoadScene(Const::Tutorials);
}

// ---- level list ------------------------------------------------------------------------------

void PanelSelectLevel::Start() {
    StartRoutine(IeStart());
}

engine::Routine PanelSelectLevel::IeStart() {
    count = LevelCount();
    // Setup sizes the list from count, so a count of zero or less is asked for again each frame.
    while (count <= 0) {
        co_await engine::NextFrame{};
        count = LevelCount();
    }
    // The record is loaded by the home screen; the list needs it for its marks.
    co_await engine::WaitUntil([] { return PlayerData::Instance != nullptr; });
    Setup();
}

void PanelSelectLevel::Setup() {
    if (!content || !levelExample) return;
    // Slots are indexed by level and stay null where no entry could be made, so users of the list
    // check each one.
    levelSelects.assign(static_cast<size_t>(count), nullptr);
    // Loaded once for the whole list. The entries get a pointer to this local and use it only
    // during SetLevel, so they must not keep it.
    const LevelStats stats = LevelStats::Load();
    for (int i = 0; i < count; ++i) {
        engine::GameObject* copy =
            engine::GameObject::Instantiate(*levelExample, &content->transform());
        if (!copy) continue;
        copy->SetActive(true);
        auto* entry = copy->GetComponent<LevelSelect>();
        levelSelects[static_cast<size_t>(i)] = entry;
        if (entry) entry->SetLevel(i, count, &stats);
    }
    const int n = PlayerData::Instance ? PlayerData::Instance->GetNextMap().level : 0;
    // The entries need their final places now, because the scroll target below is worked out from
    // them.
    engine::LayoutGroup::ArrangeAll();
    // Scrolls only when the next level is away from both ends: with 30 levels, n must lie from 9
    // to 22. The upper bound also keeps n inside levelSelects.
    if (n - 8 >= 1 && count - 8 >= n && levelSelects[static_cast<size_t>(n)]) {
        auto* entryRect =
            levelSelects[static_cast<size_t>(n)]->GetComponent<engine::RectTransform>();
        auto* contentRect = content->GetComponent<engine::RectTransform>();
        if (entryRect && contentRect) {
            const engine::Vec2 at = contentRect->anchoredPosition();
            // Brings the entry to 300 below the content's origin point: an entry at y -1000 gives
            // a content y of 700.
            const float y = -300.0f - entryRect->anchoredPosition().y;
            engine::Tween::MoveLocal(*content, {at.x, y, 0.0f}, 0.5f);
        }
    }
}

void PanelSelectLevel::Deselect() {
    for (LevelSelect* entry : levelSelects) {
        if (entry) entry->UnSelectLevel();
    }
}

// ---- one entry ------------------------------------------------------------------------------

void LevelSelect::SetLevel(int levelIndex, int levels, const LevelStats* stats) {
    level = levelIndex;
    count = levels;
    for (engine::GameObject* mark : {LevelPass, LevelCurrent, LevelBlock}) {
        if (mark) mark->SetActive(false);
    }
    if (tmeshLevel) tmeshLevel->SetText(std::to_string(level + 1));
    if (extraText) {
        std::string summary;
        // The first record for this level supplies the coins. A level without one gets an empty
        // text, which also clears whatever the copied example held.
        if (const PlayerData* player = PlayerData::Instance.get()) {
            for (const PlayerMap& won : player->playerMap) {
                if (won.level != level) continue;
                summary = LevelListSummary(
                    won.coin, stats ? stats->BestSeconds(level) : std::optional<double>{});
                break;
            }
        }
        extraText->SetText(summary);
    }
    const int n = PlayerData::Instance ? PlayerData::Instance->GetNextMap().level : 0;
    // With n at 4, levels 0 to 3 show as passed, 4 as current and 5 onwards as blocked. Without a
    // record n is 0, so only the first level is open.
    if (level < n) {
        if (LevelPass) LevelPass->SetActive(true);
    } else if (level == n) {
        if (LevelCurrent) LevelCurrent->SetActive(true);
        // The current entry also becomes the chosen level, so Play works without a tap on the
        // list.
        if (PlayerData::Instance) PlayerData::Instance->MapPlay = PlayerMap(level, 0);
    } else if (LevelBlock) {
        LevelBlock->SetActive(true);
    }
}

void LevelSelect::ChooseLevel() {
    const int n = PlayerData::Instance ? PlayerData::Instance->GetNextMap().level : 0;
    // Blocked levels ignore the tap; passed ones can be played again.
    if (level > n) return;
    engine::Transform* parent = transform().parent();
    engine::Transform* grand = parent ? parent->parent() : nullptr;
    // The list panel holds the scroll view that holds the content: look up the tree.
    for (engine::Transform* t = grand; t; t = t->parent()) {
        if (auto* panel = t->gameObject().GetComponent<PanelSelectLevel>()) {
            // Deselect clears this entry's mark too, so it must run before the mark is switched on
            // below.
            panel->Deselect();
            break;
        }
    }
    if (LevelSelection) {
        LevelSelection->SetActive(true);
        // An earlier blink may have left the mark partly faded, so it starts again from full
        // opacity.
        if (auto* group = LevelSelection->GetComponent<engine::OpacityGroup>()) group->alpha = 1.0f;
    }
    if (PlayerData::Instance) PlayerData::Instance->MapPlay = PlayerMap(level, 0);
    Blink(0.0f);
}

void LevelSelect::Blink(float to) {
    if (!LevelSelection) return;
    auto* group = LevelSelection->GetComponent<engine::OpacityGroup>();
    if (!group) return;
    engine::Handle<LevelSelect> self(this);
    engine::Tween::Fade(*group, to, 0.4f).OnComplete([self, to] {
        if (LevelSelect* entry = self.Get()) entry->Blink(to == 0.0f ? 1.0f : 0.0f);
    });
}

void LevelSelect::UnSelectLevel() {
    if (!LevelSelection) return;
    // The fade is killed before the mark is hidden, since its completion would start the next one.
    engine::Tween::Kill(*LevelSelection);
    LevelSelection->SetActive(false);
}

bool LevelSelect::selected() const {
    return LevelSelection && LevelSelection->activeSelf();
}

// ---- globe ---------------------------------------------------------------------------------

float Earth::Clamp180(float angle) {
    // Turns an angle in 0..360 into one in -180..180: 270 becomes -90, and 180 itself becomes
    // -180.
    return angle >= 180.0f ? angle - 360.0f : angle;
}

void Earth::OnBeginDrag(engine::PointerEventData& e) {
    xDragBegin = e.position.x;
}

void Earth::OnEndDrag(engine::PointerEventData& e) {
    xDragEnd = e.position.x;
    const float d = xDragEnd - xDragBegin;
    const float a = transform().localRotation();
    // Only the length of the drag counts, not its direction: 90 units either way set the target 30
    // degrees below the present angle.
    rotateTo = {0.0f, 0.0f, a - std::fabs(d) / 3.0f};
    isRotating = true;
}

void Earth::Update() {
    if (!isRotating) return;
    engine::Transform& t = transform();
    // Angles wrapped to 0..360, then the gap taken the short way round.
    auto wrap = [](float angle) {
        // fmod keeps the sign of its input, so -30 stays -30 and needs the added turn to become
        // 330.
        float w = std::fmod(angle, 360.0f);
        return w < 0.0f ? w + 360.0f : w;
    };
    const float current = wrap(t.localRotation());
    // From 350 to a target of 10 the difference is -340, which wraps to 20, so the globe goes 20
    // degrees forward instead of 340 back.
    const float gap = Clamp180(wrap(rotateTo.z - current));
    spdlog::trace("globe to {} at {}", rotateTo.z, Clamp180(current));
    // Each frame covers a share of what is left, so the turn slows as it nears the target: a gap
    // of 30 over 0.02 s moves 0.6 degrees.
    t.SetLocalRotation(current + gap * engine::Time::deltaTime());
}
