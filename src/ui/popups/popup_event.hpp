#pragma once

#include <functional>
#include <vector>

namespace VelPlugins {

class BasePopup;

// Told of a popup that is asked to show, or starts to hide.
using PopupEvent = std::function<void(BasePopup*)>;

// An event of PopupEvent listeners. Raising walks a copy, so a listener may add or remove
// listeners (or show and hide popups) while it runs.
class PopupEventList {
public:
    int Add(PopupEvent listener) {
        _entries.push_back({++_nextId, std::move(listener)});
        return _nextId;
    }
    void Remove(int id) {
        std::erase_if(_entries, [id](const Entry& e) { return e.id == id; });
    }
    bool hasListeners() const { return !_entries.empty(); }
    void Raise(BasePopup* popup) const {
        if (_entries.empty()) return;
        if (_entries.size() == 1) {
            auto listener = _entries.front().listener;
            listener(popup);
            return;
        }
        auto copy = _entries;
        for (auto& e : copy) e.listener(popup);
    }

private:
    struct Entry {
        int id;
        PopupEvent listener;
    };
    std::vector<Entry> _entries;
    int _nextId = 0;
};

}  // namespace VelPlugins
