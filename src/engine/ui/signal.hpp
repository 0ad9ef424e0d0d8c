#pragma once

#include <functional>
#include <vector>

namespace engine {

// A list of callbacks run in the order they were added (a button's click, a switch's change).
// A callback may add or remove listeners, or destroy the object that owns the signal's
// component; the ones added during a call run from the next call on.
template <class... Args>
class Signal {
public:
    using Callback = std::function<void(Args...)>;

    int AddListener(Callback callback) {
        int id = ++_nextId;
        _entries.push_back({id, std::move(callback)});
        return id;
    }
    void RemoveListener(int id) {
        for (auto& e : _entries) {
            if (e.id == id) e.id = 0;
        }
    }
    void RemoveAllListeners() {
        for (auto& e : _entries) e.id = 0;
    }
    void Invoke(Args... args) {
        // Walk the entries as they were when the call began; compact after.
        size_t n = _entries.size();
        ++_depth;
        for (size_t i = 0; i < n; ++i) {
            if (_entries[i].id == 0) continue;
            Callback copy = _entries[i].callback;  // survives the entry being removed
            copy(args...);
        }
        if (--_depth == 0) {
            std::erase_if(_entries, [](const Entry& e) { return e.id == 0; });
        }
    }
    size_t listenerCount() const {
        size_t n = 0;
        for (const auto& e : _entries) n += e.id != 0;
        return n;
    }

private:
    struct Entry {
        int id;
        Callback callback;
    };
    std::vector<Entry> _entries;
    int _nextId = 0;
    int _depth = 0;
};

}  // namespace engine
