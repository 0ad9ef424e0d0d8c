// The hammer and burn skills of the level controller: start (paid with a free use or a
// rewarded video), aiming, the strike, the end.
#include "common/trace.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/guards/security.hpp"
#include "game/play/game_play_manager.hpp"
#include "ui/popups/save_me_popup.hpp"
#include "game/progress/player_data.hpp"
#include "game/world/const.hpp"
#include "game/world/store_house.hpp"
#include "services/ads_manager.hpp"

namespace {

const std::vector<Security*> kNoTargets;

BoosterSave* BoosterOf(Skill skill) {
    if (!PlayerData::Instance) return nullptr;
    return skill == Skill::hammer ? &PlayerData::Instance->hammerBooster
                                  : &PlayerData::Instance->burnBooster;
}

void TraceSkill(const char* event, Skill skill, Trace::Fields extra = Trace::Fields::object()) {
    if (!Trace::enabled()) return;
    Trace::Fields fields = {{"skill", SkillName(skill)}};
    for (auto& [key, value] : extra.items()) fields[key] = value;
    Trace::Emit(event, std::move(fields));
}

}  // namespace

void GamePlayManager::UsedSkillHammer() {
    UsedSkill(Skill::hammer);
}

void GamePlayManager::UsedSkillBurn() {
    UsedSkill(Skill::burn);
}

const std::vector<Security*>& GamePlayManager::SkillTargets(Skill skill) const {
    if (!storeHouse || skill == Skill::none) return kNoTargets;
    return skill == Skill::hammer ? storeHouse->secuFan : storeHouse->secuMonster;
}

void GamePlayManager::UsedSkill(Skill skill) {
    if (gameStatus != GameStatus::Playing || !storeHouse) return;
    BoosterSave* booster = BoosterOf(skill);
    if (!booster) return;
    const int targets = skill == Skill::hammer ? 0 : 1;
    if (booster->UsingBooster()) {
        if (!storeHouse->FoamingSecurity(targets)) return;
        // The tutorial hands out its hammer for free; the burn is always charged.
        const bool free =
            skill == Skill::hammer && engine::SceneManager::ActiveSceneName() == Const::Tutorials;
        if (!free) booster->SetFreeTime(booster->freeTime() - 1);
        TraceSkill("skill_start", skill, {{"paid", free ? "tutorial" : "free_use"}});
        EnterAiming(skill);
        return;
    }
    AdsManager* ads = AdsManager::_this();
    if (!ads || !ads->IsVideoRewardedAvailble()) {
        if (auto* warning = VelPlugins::PopupWarning::Instance()) warning->Show(kNoVideoWarning);
        return;
    }
    if (!storeHouse->FoamingSecurity(targets)) return;
    TraceSkill("skill_video", skill);
    engine::Handle<GamePlayManager> self(this);
    const RewardSource source =
        skill == Skill::hammer ? RewardSource::HammerBooster : RewardSource::BurnBooster;
    const bool shown = ads->ShowReward(
        source,
        [self, skill] {
            GamePlayManager* gm = self.Get();
            BoosterSave* paid = BoosterOf(skill);
            if (!gm || !paid) return;
            // The video buys one use and starts the skill without spending it.
            paid->SetFreeTime(paid->freeTime() + 1);
            TraceSkill("skill_start", skill, {{"paid", "video"}});
            gm->EnterAiming(skill);
        },
        [self, skill] {
            if (GamePlayManager* gm = self.Get()) gm->WithdrawOffer(skill);
        });
    // A video that could not start after all leaves no offer on the floor either.
    if (!shown) WithdrawOffer(skill);
}

void GamePlayManager::EnterAiming(Skill skill) {
    SetGameStatus(GameStatus::StopBySkill);
    if (storeHouse) storeHouse->ShowCoating(true);
    skillCurrent = skill;
}

void GamePlayManager::WithdrawOffer(Skill skill) {
    for (Security* target : SkillTargets(skill)) {
        if (skill == Skill::hammer) {
            target->HammerRemove();
        } else {
            target->BurnRemove();
        }
    }
    if (storeHouse) storeHouse->ShowCoating(false);
    TraceSkill("skill_withdrawn", skill);
}

void GamePlayManager::Update() {
    if (gameStatus != GameStatus::StopBySkill || skillCurrent == Skill::none) return;
    // The primary pointer (the mouse, or the first finger down), held this frame.
    engine::Vec2 pointer;
    if (!engine::Input::PrimaryPointer(&pointer)) return;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    const engine::Vec3 p = camera->ScreenToWorldPoint(pointer);
    if (!(p.y > kAimLowestY)) return;
    for (Security* member : SkillTargets(skillCurrent)) {
        // A broken fan or a burnt guard is never struck again: the use goes to a live target.
        if (member->status() != EnemyStatus::Normal) continue;
        const engine::Vec3 m = member->transform().position();
        const float dx = m.x - p.x;
        const float dy = m.y - p.y;
        if (dx * dx + dy * dy < kAimReachSquared) {
            StrikeSkillTarget(member);
            return;
        }
    }
}

void GamePlayManager::StrikeSkillTarget(Security* target) {
    if (gameStatus != GameStatus::StopBySkill || skillCurrent == Skill::none || !target) return;
    const Skill skill = skillCurrent;
    skillCurrent = Skill::none;
    TraceSkill("skill_strike", skill, {{"target", target->gameObject().name()}});
    if (skill == Skill::hammer) {
        target->HammerAction();
    } else {
        target->BurnAction();
    }
    // The struck one ignores its own call: it is no longer Normal.
    for (Security* member : SkillTargets(skill)) {
        if (skill == Skill::hammer) {
            member->HammerRemove();
        } else {
            member->BurnRemove();
        }
    }
}

void GamePlayManager::EndSkillHammer() {
    SetGameStatus(GameStatus::Playing);
    if (storeHouse) storeHouse->ShowCoating(false);
    skillCurrent = Skill::none;
    TraceSkill("skill_end", Skill::hammer);
}

void GamePlayManager::EndSkillBurn() {
    SetGameStatus(GameStatus::Playing);
    if (storeHouse) storeHouse->ShowCoating(false);
    skillCurrent = Skill::none;
    TraceSkill("skill_end", Skill::burn);
}
