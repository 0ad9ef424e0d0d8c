// IntEvent: the callback type that reports an integer change (an amount, new minus old), and the
// listener list that records keep for it (the coin total, a booster's free uses).
#pragma once

#include <functional>
#include <utility>
#include <vector>

using IntEvent = std::function<void(int)>;

// Listeners are added and removed by the id Add returns (std::function cannot be compared).
// Invoke calls every listener present when it starts, in the order they were added, so a
// listener may add or remove listeners (itself included) while it runs.
class IntEventList {
public:
    using Id = int;

    Id Add(IntEvent listener) {
        const Id id = _nextId++;
        _listeners.emplace_back(id, std::move(listener));
        return id;
    }
    // False when no listener has this id (removed already, or never added).
    bool Remove(Id id) {
        for (auto it = _listeners.begin(); it != _listeners.end(); ++it) {
            if (it->first == id) {
                _listeners.erase(it);
                return true;
            }
        }
        return false;
    }
    void Clear() { _listeners.clear(); }
    bool HasListeners() const { return !_listeners.empty(); }
    std::size_t size() const { return _listeners.size(); }

    void Invoke(int amount) const {
        const auto snapshot = _listeners;
        for (const auto& [id, listener] : snapshot) {
            if (listener) listener(amount);
        }
    }

private:
    std::vector<std::pair<Id, IntEvent>> _listeners;
    Id _nextId = 1;
};
