#include "game/guards/security.hpp"

#include <cmath>

#include "engine/core/time.hpp"
#include "engine/platform/charconv.hpp"
#include "game/play/game_play_manager.hpp"
#include "services/sound_manager.hpp"

namespace {

bool Playing() {
    GamePlayManager* gm = GamePlayManager::Instance();
    return gm && gm->gameStatus == GameStatus::Playing;
}

constexpr float kArrivalDistanceSquared = 0.2f;

}  // namespace

float ParamAsFloat(const std::vector<std::string>& params, size_t index, float fallback) {
    if (index >= params.size()) return fallback;
    const std::string& text = params[index];
    float value = fallback;
    auto [ptr, ec] = engine::FloatFromChars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() ? value : fallback;
}

void Security::BurnAction() {
    if (SoundManager::instance) SoundManager::instance->PlaySound(Sound::burn);
}

void Security::ReadRecord(const SpawnSecurityConfig& record) {
    securityType = record.securityType;
    speed = record.speed;
    points = record.points;
    securityStartPos = record.securityPos;
    pointsCount = static_cast<int>(points.size());
    pointIndex = 0;
}

bool Security::StepToward(Vector2 target, float step) {
    engine::Vec3 p = transform().localPosition();
    float dx = target.x - p.x;
    float dy = target.y - p.y;
    float dist = std::sqrt(dx * dx + dy * dy);
    if (dist <= step || dist <= 1e-6f) {
        p.x = target.x;
        p.y = target.y;
    } else {
        p.x += dx / dist * step;
        p.y += dy / dist * step;
    }
    transform().SetLocalPosition(p);
    float rx = p.x - target.x;
    float ry = p.y - target.y;
    return rx * rx + ry * ry < kArrivalDistanceSquared;
}

void Security::StepLoopRoute() {
    if (!Playing() || enemyStatus != EnemyStatus::Normal || pointsCount <= 0) return;
    float step = engine::Time::deltaTime() * speed;
    if (StepToward(points[static_cast<size_t>(pointIndex)], step)) {
        pointIndex += 1;
        if (pointIndex >= pointsCount) pointIndex = 0;
    }
}

void SecurityWalker::Init(const SpawnSecurityConfig& record) {
    ReadRecord(record);
    transform().SetLocalPosition({securityStartPos.x, securityStartPos.y, 0.0f});
}

void SecurityWalker::Update() {
    float before = transform().localPosition().x;
    StepLoopRoute();
    float dx = transform().localPosition().x - before;
    engine::Vec3 s = transform().localScale();
    if (dx > 1e-5f && s.x < 0) transform().SetLocalScale({std::fabs(s.x), s.y, s.z});
    if (dx < -1e-5f && s.x > 0) transform().SetLocalScale({-s.x, s.y, s.z});
}

void SecurityNinja::Init(const SpawnSecurityConfig& record) {
    ReadRecord(record);
    hideSeconds = ParamAsFloat(record._params, 0, 1.0f);
    segment = 0;
    if (pointsCount >= 2) transform().SetLocalPosition({points[0].x, points[0].y, 0.0f});
}

void SecurityNinja::Update() {
    int segments = pointsCount / 2;
    if (segments == 0 || enemyStatus != EnemyStatus::Normal) return;
    if (hiddenLeft > 0.0f) {
        // Between segments the ninja is out of sight (and harmless) for a while.
        hiddenLeft -= engine::Time::deltaTime();
        if (hiddenLeft <= 0.0f) {
            Vector2 start = points[static_cast<size_t>(segment * 2)];
            transform().SetLocalPosition({start.x, start.y, 0.0f});
            for (auto& c : gameObject().components()) {
                if (c.get() != this) c->SetEnabled(true);
            }
        }
        return;
    }
    if (!Playing()) return;
    Vector2 end = points[static_cast<size_t>(segment * 2 + 1)];
    if (StepToward(end, engine::Time::deltaTime() * speed)) {
        segment = (segment + 1) % segments;
        hiddenLeft = hideSeconds;
        for (auto& c : gameObject().components()) {
            if (c.get() != this) c->SetEnabled(false);
        }
    }
}

void CanhQuat::Init(const SpawnSecurityConfig& record) {
    ReadRecord(record);
    travels = record.securityType != SecurityType::Quat1Canh;
    float scale = 1.0f;
    if (travels) {
        scale = ParamAsFloat(record._params, 0, 1.0f);
        rotationSpeed = ParamAsFloat(record._params, 1, 90.0f);
    } else {
        rotationSpeed = ParamAsFloat(record._params, 0, 90.0f);
        scale = ParamAsFloat(record._params, 1, 1.0f);
    }
    transform().SetLocalScale({scale, scale, 1.0f});
    transform().SetLocalPosition({securityStartPos.x, securityStartPos.y, 0.0f});
}

void CanhQuat::Update() {
    if (enemyStatus == EnemyStatus::Normal) {
        transform().SetLocalRotation(transform().localRotation() +
                                     rotationSpeed * engine::Time::deltaTime());
    }
    if (travels) StepLoopRoute();
}
