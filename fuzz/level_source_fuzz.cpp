// A level source as the level compiler reads it: parsed, drawn and checked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "checker.hpp"
#include "engine/prefs/json_fields.hpp"
#include "level_record.hpp"
#include "level_source.hpp"
#include "map_picture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto parsed = levelc::ParseLevelSource(text, "fuzz.level");
    if (!parsed.errors.empty()) return 0;
    levelc::Picture picture = levelc::DrawMapPicture(parsed.level);
    levelc::CheckReport report;
    (void)levelc::CheckLevel(parsed.level, picture, &report);
    // As the compiler writes it: strict JSON, which throws on text that is not UTF-8.
    const engine::OrderedJson json = levelc::BuildMapConfig(parsed.level, 0);
    (void)json.dump(2);
    return 0;
}
