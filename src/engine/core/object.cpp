#include "engine/core/object.hpp"

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};

// Never destroyed, so objects that outlive static destruction at exit can still unregister.
std::vector<Slot>& Slots() {
    static auto* slots = new std::vector<Slot>(1);  // slot 0 stays unused
    return *slots;
}

std::vector<uint32_t>& FreeSlots() {
    static auto* free = new std::vector<uint32_t>();
    return *free;
}

}  // namespace

Object::Object() {
    auto& slots = Slots();
    auto& free = FreeSlots();
    if (free.empty()) {
        _slot = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    } else {
        _slot = free.back();
        free.pop_back();
    }
    Slot& s = slots[_slot];
    s.generation += 1;
    if (s.generation == 0) s.generation = 1;
    s.object = this;
    _generation = s.generation;
}

Object::~Object() {
    Slots()[_slot].object = nullptr;
    FreeSlots().push_back(_slot);
}

Object* Object::Lookup(uint32_t slot, uint32_t generation) {
    auto& slots = Slots();
    if (slot >= slots.size()) return nullptr;
    const Slot& s = slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

}  // namespace engine
