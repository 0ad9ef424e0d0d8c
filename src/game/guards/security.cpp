/*
 * Holds what guards and fans share: checking and keeping a level record, walking a route, and
 * handing skill objects back to the pool. RecordProblem reads settings through the same ParamValue
 * that the kinds use in Init, so a record it accepts does not fall back to their default values.
 * Movement has two layers: StepToward moves and reports arrival, and StepLoopRoute adds the
 * conditions for moving and the choice of the next point.
 */
#include "game/guards/security.hpp"

#include <cmath>
#include <locale>
#include <sstream>

#include "common/trace.hpp"
#include "engine/core/time.hpp"
#include "engine/tween/tween.hpp"
#include "game/play/game_play_manager.hpp"
#include "game/world/const.hpp"
#include "game/world/pooling.hpp"
#include "services/sound_manager.hpp"

const char* EnemyStatusName(EnemyStatus status) {
    return status == EnemyStatus::Normal ? "Normal" : "Die";
}

void Security::TakeRecord(const SpawnSecurityConfig& record) {
    securityStartPos = record.securityPos;
    securityType = record.securityType;
    points = record.points;
    speed = record.speed;
}

// The handle is emptied even when its object is already gone, so calling this again does nothing.
void Security::ReturnToPool(engine::Handle<engine::GameObject>& object, PoolingType kind) {
    if (engine::GameObject* o = object.Get()) {
        // Its flight is over for good; a later offer starts a new one.
        engine::Tween::Kill(*o);
        Pooling::Instance()->Push(kind, o);
    }
    object.Reset();
}

std::optional<float> ParamValue(const std::vector<std::string>& params, size_t index) {
    if (index >= params.size()) return std::nullopt;
    const std::string& text = params[index];
    // The stream would skip leading spaces by itself, so " 2" has to be refused here.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    float value = 0.0f;
    in >> value;
    // The whole text must be used up: "1.5" passes, while "1.5x" and "1.5 " leave a character
    // behind. fail() is asked first because peek() at the end of the text can set the fail bit
    // itself.
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::string> Security::RecordProblem(const SpawnSecurityConfig& record) {
    if (!Const::SecurityToPool.Contains(record.securityType)) {
        return "kind " + std::to_string(static_cast<int>(record.securityType)) +
               " is not a guard or fan kind";
    }
    // The _params entries each kind reads: a ninja its hiding time, a fan its scale and spin.
    size_t reads = 0;
    switch (record.securityType) {
        case SecurityType::Ninja:
            reads = 1;
            break;
        case SecurityType::CanhQuatCong:
        case SecurityType::CanhQuatThang:
        case SecurityType::Quat1Canh:
            reads = 2;
            break;
        case SecurityType::Red:
            reads = 0;
            break;
    }
    // The first problem found is the one reported. A fan with the single entry "1.5" passes at 0
    // and gives "_params[1] is missing".
    for (size_t i = 0; i < reads; ++i) {
        if (i >= record._params.size()) return "_params[" + std::to_string(i) + "] is missing";
        if (!ParamValue(record._params, i)) {
            return "_params[" + std::to_string(i) + "] \"" + record._params[i] +
                   "\" is not a number";
        }
    }
    // An odd last point is accepted: three points make one segment with one point left over.
    if (record.securityType == SecurityType::Ninja && record.points.size() < 2) {
        return "a ninja route needs at least one whole segment (two points), it has " +
               std::to_string(record.points.size());
    }
    return std::nullopt;
}

bool Security::LevelPlaying() {
    GamePlayManager* gm = GamePlayManager::Instance();
    return gm && gm->gameStatus == GameStatus::Playing;
}

void Security::TraceState(const char* state) const {
    if (!Trace::enabled()) return;
    Trace::Emit("guard", {{"name", gameObject().name()}, {"state", state}});
}

void Security::BurnAction() {
    if (SoundManager::instance) SoundManager::instance->PlaySound(Sound::burn);
}

void Security::HammerSkillComplete(engine::TrackEntry) {
    if (hammer) Pooling::Instance()->Push(0.3f, PoolingType::Hammer, hammer.Get());
}

void Security::BurnSkillComplete(engine::TrackEntry) {
    if (burn) Pooling::Instance()->Push(0.3f, PoolingType::Burn, burn.Get());
}

// From (0, 0) toward (3, 4) with step 1 the distance is 5, so the new position is (0.6, 0.8).
bool Security::StepToward(Vector2 target, float step) {
    engine::Vec3 p = transform().localPosition();
    const float dx = target.x - p.x;
    const float dy = target.y - p.y;
    const float dist = std::sqrt(dx * dx + dy * dy);
    // Also catches a distance of 0, which would otherwise be divided by below.
    if (dist <= step) {
        p.x = target.x;
        p.y = target.y;
    } else {
        p.x += dx / dist * step;
        p.y += dy / dist * step;
    }
    transform().SetLocalPosition(p);
    const float rx = p.x - target.x;
    const float ry = p.y - target.y;
    // The limit is a squared distance, so arrival is about 0.45 units away. A walker can therefore
    // turn to its next point before touching this one.
    return rx * rx + ry * ry < kArrivalDistanceSquared;
}

// `pointsCount` must not exceed the size of `points`, since the index is not checked against the
// vector. With three points the index runs 0, 1, 2, 0.
bool Security::StepLoopRoute(int pointsCount, int& pointIndex) {
    if (!LevelPlaying() || enemyStatus != EnemyStatus::Normal || pointsCount <= 0) return false;
    const float step = engine::Time::deltaTime() * speed;
    if (!StepToward(points[static_cast<size_t>(pointIndex)], step)) return false;
    pointIndex += 1;
    if (pointIndex >= pointsCount) pointIndex = 0;
    return true;
}
