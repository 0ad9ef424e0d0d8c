/*
 * Gives each object a table slot on construction and frees it on destruction, most recently freed
 * slot first.
 */
#include "engine/core/object.hpp"

namespace engine {

Object::Object() {
    if (!_slots) {
        _slots = new std::vector<Slot>(1);  // slot 0 stays unused
        _freeSlots = new std::vector<uint32_t>();
    }
    auto& slots = *_slots;
    auto& free = *_freeSlots;
    if (free.empty()) {
        _slot = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    } else {
        _slot = free.back();
        free.pop_back();
    }
    Slot& s = slots[_slot];
    s.generation += 1;
    // After wrapping around, the count skips 0, which a Handle takes to mean never set.
    if (s.generation == 0) s.generation = 1;
    s.object = this;
    _generation = s.generation;
}

Object::~Object() {
    (*_slots)[_slot].object = nullptr;
    _freeSlots->push_back(_slot);
    ++_destroyedCount;
}

}  // namespace engine
