#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "game/world/map_config.hpp"

class Hero;
class Security;
class StoreHouse;
class GamePlayUIManager;

// State of the level being played: the one switch of the level scene.
enum class GameStatus : int32_t {
    Prepair = 0,      // loading, or the hero has been caught and is dying
    Playing = 1,      // normal play
    Win = 2,          // the hero reached the key
    Lose = 3,         // the level is lost; the save-me or lose popup is open
    Stop = 4,         // play held by the tutorial
    StopBySkill = 5,  // a skill is being aimed
};

// The skill being aimed: the hammer smashes a fan, the burn sets a guard on fire.
enum class Skill : int32_t { none = 0, hammer = 1, burn = 2 };

const char* GameStatusName(GameStatus status);
const char* SkillName(Skill skill);

// What the warning shows when a skill has no free use left and no video is ready.
inline constexpr const char* kNoVideoWarning = "Not Video, Try again!";
// Aiming ignores the pointer at or below this world height (the HUD's strip).
inline constexpr float kAimLowestY = -1.1f;
// A target is struck when the pointer is within this squared distance of it.
inline constexpr float kAimReachSquared = 2.0f;

// The controller of one level play: loads the level, builds it through the map, makes the
// hero, runs the clock and decides how the level ends.
class GamePlayManager : public engine::Component {
public:
    // The live controller of the level scene (null when there is none). A plain pointer, let go
    // as the controller is destroyed: the guards, the hero and the HUD ask for it many times a
    // frame.
    static GamePlayManager* Instance() { return _instance; }
    // The level the last level play of this run loaded (for recordings).
    static inline int lastPlayedLevel = 0;

    Hero* mainHero = nullptr;
    MapConfig mapConfig;
    GamePlayUIManager* playUIManager = nullptr;
    StoreHouse* storeHouse = nullptr;
    GameStatus gameStatus = GameStatus::Prepair;
    int32_t timeInGame = 0;
    int32_t heroRevineRequestTime = 0;
    Skill skillCurrent = Skill::none;

    // Set by a scene that plays a warehouse of its own (the tutorial): the level file to load
    // instead of the player's numbered level. Such a play sends no play event.
    std::string levelResource;
    // Set by a scene that ends its play its own way (the tutorial): called by EndLevel after
    // the state, the banner and the music; when it answers true, nothing is recorded or saved
    // and no result popup of the numbered levels opens.
    std::function<bool(GameStatus)> onEndLevel;
    // Game time when this play first reached Playing (-1 before), for the level's best time.
    double playStartTime = -1.0;

    ~GamePlayManager() override;
    void Awake() override;
    void Start() override;

    engine::Routine LoadMapConfig();
    engine::Routine TimeInGame();
    void EndLevel(GameStatus status);
    void RevineHero();
    // The loss of this play stands (the lose popup opens): counted once in the losses in a row
    // of the level. A loss revived by save-me never comes here, and one play counts once.
    void NoteLoss();

    // The skills. Starting one while the level is Playing pays a free use of its booster (or,
    // with none left, a rewarded video), offers every target still standing and stops play in
    // StopBySkill; the player then strikes a target by holding the pointer within reach of it
    // (or with the keyboard, see SkillControls). Nothing happens without a target, and nothing
    // is charged.
    void UsedSkillHammer();
    void UsedSkillBurn();
    // Called by the struck fan once it has broken / by the struck guard once it burns: play
    // goes on, the coating and markers go.
    void EndSkillHammer();
    void EndSkillBurn();
    // Aiming, while a skill is aimed.
    void Update() override;

    // The targets of `skill`: the map's fans for the hammer, its guards for the burn (empty for
    // none or before the map exists).
    const std::vector<Security*>& SkillTargets(Skill skill) const;
    // The hit step of aiming: strikes `target` (a member of the aimed skill's list), then
    // withdraws the offer from every member of the list. Does nothing outside aiming.
    void StrikeSkillTarget(Security* target);

    // Every change of gameStatus goes through here, so the trace sees each one.
    void SetGameStatus(GameStatus status);

    // The error that stopped level loading, if any (the level then stays in Prepair).
    const std::optional<std::string>& loadError() const { return _loadError; }
    // Level loading stopped (its file or picture is missing or unreadable): keeps `error`, logs
    // it, emits "level_error" with it and shows the player a warning with a way home, instead
    // of a level that never starts. The level stays in Prepair.
    void ReportLoadError(std::string error);

private:
    engine::Routine StartRoutine_();
    void UsedSkill(Skill skill);
    void EnterAiming(Skill skill);
    // A video that ended without its reward: the offer goes (markers, hammers or burns back
    // to the pool) and play stays as it is.
    void WithdrawOffer(Skill skill);

    static inline GamePlayManager* _instance = nullptr;
    std::optional<std::string> _loadError;
    bool _lossNoted = false;
};
