#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

// Touching collider pairs by the two sides' numbers: open addressing with linear probing, so
// finding, adding and removing a pair cost the same however many there are, and none of it
// allocates once the table has grown to what a level needs. Used by the physics phase.
class PairTable {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // The order of the two sides does not matter.
    static uint64_t Key(uint32_t a, uint32_t b) {
        if (a > b) std::swap(a, b);
        return (static_cast<uint64_t>(a) << 32) | b;
    }

    // `capacity` cells to begin with: a power of two; the table doubles past half full.
    explicit PairTable(size_t capacity = 256) { _cells.assign(capacity, Cell{}); }

    // The value stored under `key`, or kNone.
    uint32_t Find(uint64_t key) const {
        for (size_t i = Home(key);; i = (i + 1) & Mask()) {
            const Cell& c = _cells[i];
            if (c.value == kNone) return kNone;
            if (c.key == key) return c.value;
        }
    }
    // `key` must not be in the table yet; `value` must not be kNone.
    void Insert(uint64_t key, uint32_t value) {
        if ((_count + 1) * 2 > _cells.size()) Grow();
        size_t i = Home(key);
        while (_cells[i].value != kNone) i = (i + 1) & Mask();
        _cells[i] = {key, value};
        ++_count;
    }
    void Erase(uint64_t key) {
        size_t i = Home(key);
        while (_cells[i].value == kNone || _cells[i].key != key) {
            if (_cells[i].value == kNone) return;
            i = (i + 1) & Mask();
        }
        // Later members of the probe run move back over the hole, so no search stops early.
        for (size_t j = (i + 1) & Mask(); _cells[j].value != kNone; j = (j + 1) & Mask()) {
            size_t home = Home(_cells[j].key);
            bool staysPut = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (staysPut) continue;
            _cells[i] = _cells[j];
            i = j;
        }
        _cells[i] = Cell{};
        --_count;
    }
    size_t size() const { return _count; }

private:
    struct Cell {
        uint64_t key = 0;
        uint32_t value = kNone;
    };
    size_t Mask() const { return _cells.size() - 1; }
    size_t Home(uint64_t key) const {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & Mask();
    }
    void Grow() {
        std::vector<Cell> old;
        old.swap(_cells);
        _cells.assign(old.size() * 2, Cell{});
        _count = 0;
        for (const Cell& c : old) {
            if (c.value != kNone) Insert(c.key, c.value);
        }
    }
    std::vector<Cell> _cells;
    size_t _count = 0;
};

}  // namespace engine
