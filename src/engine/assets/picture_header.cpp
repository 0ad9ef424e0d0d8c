/*
 * Finds a picture's size from at most the first 64 KiB of its file, without decoding it.
 * ReadPictureHeader checks for the PNG signature first and takes the sides from fixed offsets;
 * otherwise it looks for signs of an SVG and has SvgHeader work the sides out from the root
 * element's attributes. RefusedPictureSize turns that result into a message or into nullopt, which
 * means the decoder may go ahead. RefusedRenderSize applies the same limit to a size the caller
 * gives and does not open the file.
 */
#include "engine/assets/picture_header.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

#include <fmt/format.h>

#include "engine/assets/resources.hpp"

namespace engine {
namespace {

// How far into an SVG its root element is looked for (after the XML declaration, comments and
// a doctype it comes first).
constexpr size_t kSvgHeadBytes = 64 * 1024;
// Sides past this are all the same to the check (and stay far from an integer's limits).
constexpr double kHugeSide = 1e12;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The start of a number as SVG writes it: sign, digits, fraction, exponent; what follows is
// the unit. Empty when there is no number.
std::string_view NumberPrefix(std::string_view text) {
    size_t i = 0;
    // Moves i past a run of digits and says whether there were any.
    const auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i > from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool any = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        // digits() stands first so that it runs even when digits came before the point. Both "5."
        // and ".5" count as numbers, a lone "." does not.
        any = digits() || any;
    }
    if (!any) return {};
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // An "e" without digits after it belongs to the unit, so i goes back to it: "10em" gives
        // "10" and leaves "em", while "1e3" is taken whole.
        size_t mark = i++;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (!digits()) i = mark;
    }
    return text.substr(0, i);
}

// strtod needs a terminating zero, which a view into the middle of the file's text does not have,
// hence the copy.
double ToDouble(std::string_view number) {
    const std::string copy(number);
    return std::strtod(copy.c_str(), nullptr);
}

// A width or height in pixels at 96 per inch; 0 for none, and for units relative to what the
// picture does not know (%, em, ex).
double Length(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    const std::string_view number = NumberPrefix(text);
    if (number.empty()) return 0;
    const double value = ToDouble(number);
    // Two characters are enough to tell the units apart, and at the end of the text this is empty.
    // "72pt" comes to 96 pixels, and so does "2.54cm".
    const std::string_view unit = text.substr(number.size(), 2);
    constexpr double kDpi = 96;
    if (unit == "pt") return value * kDpi / 72;
    if (unit == "pc") return value * kDpi / 6;
    if (unit == "mm") return value * kDpi / 25.4;
    if (unit == "cm") return value * kDpi / 2.54;
    if (unit == "in") return value * kDpi;
    if (unit == "em" || unit == "ex" || unit.substr(0, 1) == "%") return 0;
    // "px", no unit and an unknown unit all count as pixels.
    return value;
}

// A viewBox's width and height: the third and fourth of its four numbers.
bool ViewBoxSize(std::string_view text, double& width, double& height) {
    // Commas and spaces both separate, so "0 0 24 16" and "0,0,24,16" give 24 x 16. With fewer
    // than four numbers the call fails and leaves the caller's width and height untouched.
    double numbers[4] = {};
    for (double& n : numbers) {
        while (!text.empty() && (IsSpace(text.front()) || text.front() == ',')) {
            text.remove_prefix(1);
        }
        const std::string_view number = NumberPrefix(text);
        if (number.empty()) return false;
        n = ToDouble(number);
        text.remove_prefix(number.size());
    }
    width = numbers[2];
    height = numbers[3];
    return true;
}

// The attributes of the root <svg> element in `text`, given to `take` by name and value.
template <typename Take>
bool ReadSvgRoot(std::string_view text, Take take) {
    // Steps from one "<" to the next until the root element is found. False means there was none;
    // true only says that it was found, even if its attributes break off early.
    size_t at = 0;
    while (true) {
        at = text.find('<', at);
        if (at == std::string_view::npos) return false;
        // A comment is jumped over whole, so that an "<svg" written inside it is not taken for the
        // root.
        if (text.substr(at, 4) == "<!--") {
            at = text.find("-->", at + 4);
            if (at == std::string_view::npos) return false;
            continue;
        }
        // The character after the name must end it, or a longer name starting with "svg" would
        // match.
        if (text.substr(at, 4) == "<svg" && at + 4 < text.size() &&
            (IsSpace(text[at + 4]) || text[at + 4] == '>' || text[at + 4] == '/')) {
            break;
        }
        ++at;
    }
    size_t i = at + 4;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i])) ++i;
        if (i >= text.size() || text[i] == '>' || text[i] == '/') return true;
        const size_t nameStart = i;
        while (i < text.size() && !IsSpace(text[i]) && text[i] != '=' && text[i] != '>') ++i;
        const std::string_view name = text.substr(nameStart, i - nameStart);
        while (i < text.size() && IsSpace(text[i])) ++i;
        // Malformed attributes end the reading, and those already handed to `take` stand.
        if (i >= text.size() || text[i] != '=') return true;
        ++i;
        while (i < text.size() && IsSpace(text[i])) ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return true;
        const char quote = text[i++];
        const size_t end = text.find(quote, i);
        // No closing quote is found when the value runs past the bytes read; the partial value is
        // not handed on.
        if (end == std::string_view::npos) return true;
        // The value is a view into `text` without its quotes, and it may itself contain ">" or the
        // other kind of quote.
        take(name, text.substr(i, end - i));
        i = end + 1;
    }
    return true;
}

int64_t Pixels(double side) {
    // Clamped before the cast, because converting a double outside the int64_t range is undefined;
    // "1e999" reads as infinity and ends at kHugeSide. Part of a pixel takes a whole one: 10.2
    // becomes 11.
    return static_cast<int64_t>(std::ceil(std::clamp(side, -kHugeSide, kHugeSide)));
}

PictureHeader SvgHeader(std::string_view text) {
    double width = 0;
    double height = 0;
    double viewWidth = 0;
    double viewHeight = 0;
    ReadSvgRoot(text, [&](std::string_view name, std::string_view value) {
        if (name == "width") width = Length(value);
        if (name == "height") height = Length(value);
        // A viewBox that does not parse counts as none, even after an earlier one that did.
        if (name == "viewBox" && !ViewBoxSize(value, viewWidth, viewHeight)) {
            viewWidth = viewHeight = 0;
        }
    });
    // A side the element does not give is the viewBox's.
    if (width == 0) width = viewWidth;
    if (height == 0) height = viewHeight;
    PictureHeader header;
    header.kind = PictureHeader::Kind::Svg;
    // With width "50%", height "32" and a viewBox of 24 x 16, the result is 24 x 32. A negative
    // side still counts as sized, so the refusal can show the numbers.
    header.sized = width != 0 && height != 0;
    header.width = Pixels(width);
    header.height = Pixels(height);
    return header;
}

bool EndsWithSvg(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char may hold.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".svg";
}

}  // namespace

std::optional<PictureHeader> ReadPictureHeader(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string head(kSvgHeadBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the buffer ends the read early; gcount tells how much came, and the
    // zeros behind it are cut off.
    head.resize(static_cast<size_t>(in.gcount()));

    static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk type
    // and 4 for each side.
    if (head.size() >= 24 && std::memcmp(head.data(), kPng, sizeof kPng) == 0) {
        if (head.compare(12, 4, "IHDR") != 0) return std::nullopt;
        // PNG stores numbers with the highest byte first: 00 00 01 00 is 256. Without the cast to
        // unsigned char, bytes from 0x80 up could be sign-extended and spoil the result.
        const auto big = [&](size_t at) {
            uint32_t v = 0;
            for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(head[at + i]);
            return v;
        };
        PictureHeader header;
        header.sized = true;
        header.width = big(16);
        header.height = big(20);
        return header;
    }
    // As SDL_image tells an SVG: "<svg" near the start.
    if (EndsWithSvg(file) ||
        std::string_view(head).substr(0, 4096).find("<svg") != std::string_view::npos) {
        // A file named .svg comes here even when no root element is found; its header is then
        // unsized, which RefusedPictureSize reports.
        return SvgHeader(head);
    }
    return std::nullopt;
}

std::optional<std::string> RefusedPictureSize(const std::filesystem::path& file) {
    const auto header = ReadPictureHeader(file);
    // An unreadable file or one of another kind is not refused here.
    if (!header) return std::nullopt;
    if (!header->sized) {
        return fmt::format(
            "picture {} gives no size (width and height, or a viewBox, on its svg element)",
            file.string());
    }
    // The sides are 64 bits wide, so a PNG side above the range of int stays positive and is
    // refused as too long.
    const auto usable = [](int64_t side) { return side > 0 && side <= kMaxPictureSide; };
    if (usable(header->width) && usable(header->height)) return std::nullopt;
    return fmt::format("picture {} is {} x {} pixels; at most {} a side is used", file.string(),
                       header->width, header->height, kMaxPictureSide);
}

std::optional<std::string> RefusedRenderSize(const std::filesystem::path& file, int width,
                                             int height) {
    const auto usable = [](int side) {
        // The sign is tested before the cast, which would turn -1 into 4294967295.
        return side > 0 && static_cast<uint32_t>(side) <= kMaxPictureSide;
    };
    if (usable(width) && usable(height)) return std::nullopt;
    return fmt::format("picture {} would be drawn at {} x {} pixels; at most {} a side is used",
                       file.string(), width, height, kMaxPictureSide);
}

}  // namespace engine
