/*
 * Runs the free-time countdowns of the hammer and burn boosters as routines on this component.
 * Start waits for the player record before counting, while PlayerCalculatorTime counts at once and
 * also subscribes to both boosters, so that a change starts a countdown and saves the record.
 */
#include "game/progress/player_extend.hpp"

#include "common/singleton.hpp"
#include "engine/core/game_object.hpp"
#include "game/progress/player_data.hpp"

void PlayerExtend::Start() {
    StartRoutine(IeStart());
}

engine::Routine PlayerExtend::IeStart() {
    co_await engine::WaitUntil([] { return PlayerData::Instance != nullptr; });
    StartCounting();
}

void PlayerExtend::StartCounting() {
    std::shared_ptr<PlayerData> record = PlayerData::Instance;
    if (!record) return;
    StartRoutine(record->hammerBooster.CounterTime(record));
    StartRoutine(record->burnBooster.CounterTime(record));
}

void PlayerExtend::PlayerCalculatorTime() {
    std::shared_ptr<PlayerData> record = PlayerData::Instance;
    if (!record) return;
    // _listening names the record that already carries the listeners, so calling again for the
    // same record adds no second pair. A different record gets its own.
    if (_listening.lock() != record) {
        _listening = record;
        // The listeners are stored in the record, which can outlive this component, so they look
        // it up through a handle on each call instead of capturing this.
        engine::Handle<PlayerExtend> self(this);
        record->hammerBooster.freeTimeChanged.Add([self](int) {
            PlayerExtend* extend = self.Get();
            std::shared_ptr<PlayerData> live = PlayerData::Instance;
            if (!extend || !live) return;
            extend->StartRoutine(live->hammerBooster.CounterTime(live));
            live->Save();
        });
        record->burnBooster.freeTimeChanged.Add([self](int) {
            PlayerExtend* extend = self.Get();
            std::shared_ptr<PlayerData> live = PlayerData::Instance;
            if (!extend || !live) return;
            extend->StartRoutine(live->burnBooster.CounterTime(live));
            live->Save();
        });
    }
    StartCounting();
}

PlayerExtend* PlayerExtend::Ensure() {
    if (engine::GameObject* found = engine::GameObject::Find(kObjectName)) {
        if (auto* extend = found->GetComponent<PlayerExtend>()) return extend;
    }
    auto* go = engine::GameObject::Create(kObjectName);
    go->AddComponent<KeepOnSceneLoad>();
    return go->AddComponent<PlayerExtend>();
}
