#include "game/world/map_plan.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include <spdlog/spdlog.h>

#include "common/palette.hpp"
#include "engine/assets/resources.hpp"

bool IsWallCell(MapCell c) {
    return c == MapCell::Wall || c == MapCell::Shelf || c == MapCell::Crate;
}

bool IsMapCell(char c) {
    switch (static_cast<MapCell>(c)) {
        case MapCell::Floor:
        case MapCell::Wall:
        case MapCell::Shelf:
        case MapCell::Crate:
        case MapCell::LaneH:
        case MapCell::LaneV:
        case MapCell::LaneCross:
        case MapCell::Hazard:
            return true;
    }
    return false;
}

namespace {

constexpr double kLargestPlanNumber = 1.0e6;

constexpr int kCellPixels = static_cast<int>(kCellSize * kPixelsPerUnit);

uint32_t Hash(uint32_t seed, int32_t x, int32_t y) {
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float Unit(uint32_t h) {
    return static_cast<float>(h >> 8) / 16777216.0f;
}

// Smooth value noise in [0, 1) with lattice spacing `scale` pixels, read along one row of
// pixels at a time: the lattice values of the row's two lattice lines are hashed once a row, not
// four times a pixel. The arithmetic of a pixel's value is the same either way, to the bit.
class NoiseRow {
public:
    NoiseRow(uint32_t seed, int scale) : seed_(seed), scale_(scale), fx_(scale) {
        for (int i = 0; i < scale; ++i) fx_[i] = Smooth(i);
        const size_t lattice = static_cast<size_t>(kPictureWidth / scale + 2);
        top_.resize(lattice);
        bottom_.resize(lattice);
    }

    void Start(int py) {
        fy_ = Smooth(py % scale_);
        const int iy = py / scale_;
        if (iy == iy_) return;
        iy_ = iy;
        for (size_t ix = 0; ix < top_.size(); ++ix) {
            top_[ix] = Unit(Hash(seed_, static_cast<int32_t>(ix), iy));
            bottom_[ix] = Unit(Hash(seed_, static_cast<int32_t>(ix), iy + 1));
        }
    }

    float At(int px) const {
        const size_t ix = static_cast<size_t>(px / scale_);
        const float fx = fx_[static_cast<size_t>(px % scale_)], fy = fy_;
        const float a = top_[ix], b = top_[ix + 1];
        const float c = bottom_[ix], d = bottom_[ix + 1];
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
    }

private:
    float Smooth(int offset) const {
        const float f = static_cast<float>(offset) / static_cast<float>(scale_);
        return f * f * (3.0f - 2.0f * f);
    }

    uint32_t seed_;
    int scale_;
    std::vector<float> fx_;
    float fy_ = 0.0f;
    int iy_ = -1;
    std::vector<float> top_, bottom_;
};

// How far the painter looks from a pixel for a wall, a crate or a shelf: it draws nothing
// farther out than 16 pixels, and a distance of this much or more reads as "far".
constexpr int kFarPixels = 32;
static_assert(kFarPixels < kCellPixels, "only a pixel's own cell and its neighbours are near");

// Chessboard distance, in pixels, from each pixel of row `py` to the nearest pixel of a cell
// that `marked` picks; kFarPixels when there is none that near. Cells are squares of
// kCellPixels, so only the pixel's own cell and its eight neighbours can be that near. One row
// at a time, as the painter goes: a whole picture of distances would be three more buffers of
// the picture's size at every map's start.
template <class Marked>
void CellDistanceRow(const MapPlan& plan, Marked marked, int py, uint8_t* out) {
    // Pixels from `p` to the span of cell `cell` (0 inside it).
    const auto gap = [](int p, int cell) {
        const int first = cell * kCellPixels, last = first + kCellPixels - 1;
        return p < first ? first - p : p > last ? p - last : 0;
    };
    const int row = py / kCellPixels;
    // Per column of cells: rows to the nearest marked cell of the three nearby rows.
    int vertical[kMapColumns];
    for (int c = 0; c < kMapColumns; ++c) {
        vertical[c] = kFarPixels;
        for (int r = std::max(row - 1, 0); r <= std::min(row + 1, kMapRows - 1); ++r) {
            if (marked(plan.CellAt(c, r))) vertical[c] = std::min(vertical[c], gap(py, r));
        }
    }
    // Within a column of cells, the pixel `local` pixels from its left edge is local + 1
    // pixels from the column on the left and kCellPixels - local from the one on the right.
    for (int c = 0; c < kMapColumns; ++c) {
        const int left = c > 0 ? vertical[c - 1] : kFarPixels;
        const int right = c + 1 < kMapColumns ? vertical[c + 1] : kFarPixels;
        for (int local = 0; local < kCellPixels; ++local) {
            const int nearest = std::min({vertical[c], std::max(local + 1, left),
                                          std::max(kCellPixels - local, right), kFarPixels});
            out[c * kCellPixels + local] = static_cast<uint8_t>(nearest);
        }
    }
}

struct PixelLight {
    float x, y, radius;
};

class Painter {
public:
    explicit Painter(const MapPlan& level) : lv_(level) {
        for (const MapLight& l : lv_.lights) {
            lights_.push_back({l.x * kPixelsPerUnit + kPictureWidth / 2.0f,
                               kPictureHeight / 2.0f - l.y * kPixelsPerUnit,
                               l.radius * kPixelsPerUnit});
        }
        if (lights_.empty()) {
            // No lights written: hang lamps on a loose grid, nudged by the seed.
            for (int gy = 0; gy < 4; ++gy) {
                for (int gx = 0; gx < 3; ++gx) {
                    const uint32_t h = Hash(lv_.seed + 77u, gx, gy);
                    const float jx = (Unit(h) - 0.5f) * 80.0f;
                    const float jy = (Unit(h * 31u + 7u) - 0.5f) * 80.0f;
                    lights_.push_back(
                        {150.0f + gx * 300.0f + jx, 200.0f + gy * 400.0f + jy, 230.0f});
                }
            }
        }
    }

    bool WallAtPixel(int px, int py) const {
        if (px < 0 || py < 0 || px >= kPictureWidth || py >= kPictureHeight) return true;
        return IsWallCell(lv_.CellAt(px / kCellPixels, py / kCellPixels));
    }

    void Paint(uint8_t* pixels, int channels) {
        for (int py = 0; py < kPictureHeight; ++py) {
            PaintRow(py, pixels + static_cast<size_t>(py) * kPictureWidth * channels, channels);
        }
    }

    // Row `py` alone into `row` (rows are painted in order, top first, as Paint does).
    void PaintOneRow(int py, uint8_t* row, int channels) { PaintRow(py, row, channels); }

    // The next row of the picture into `row`, in order, top first (as Paint goes). Painted a
    // row at a time over any number of frames, the picture is the same to the bit.
    void PaintNextRow(uint8_t* row, int channels) {
        if (row_ < kPictureHeight) PaintRow(row_++, row, channels);
    }
    int rowsPainted() const { return row_; }

private:
    // One call a row, not inlined: a browser compiles a function that is called often with its
    // optimising compiler after a few calls, but leaves one long call in its quick first code.
    [[gnu::noinline]] void PaintRow(int py, uint8_t* row, int channels) {
        StartRow(py);
        for (int px = 0; px < kPictureWidth; ++px) {
            uint8_t* out = row + static_cast<size_t>(px) * channels;
            if (channels == 4) out[3] = 255;
            if (WallAtPixel(px, py)) {
                out[0] = out[1] = out[2] = 0;
                continue;
            }
            float rgb[3];
            Floor(px, py, rgb);
            for (int i = 0; i < 3; ++i) {
                const float v = std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f + 0.5f;
                out[i] = std::max(kFloorMinimum, static_cast<uint8_t>(v));
            }
        }
    }

    // What every pixel of row `py` shares: the slabs' shades, the noise's lattice lines and the
    // lamps whose pools reach the row.
    void StartRow(int py) {
        CellDistanceRow(lv_, IsWallCell, py, wallDistance_);
        CellDistanceRow(
            lv_, [](MapCell c) { return c == MapCell::Crate; }, py, crateDistance_);
        CellDistanceRow(
            lv_, [](MapCell c) { return c == MapCell::Shelf; }, py, shelfDistance_);
        const int sy = py / kPixelsPerUnit;
        if (sy != slabRow_) {
            slabRow_ = sy;
            for (int sx = 0; sx < kSlabs; ++sx) slabShade_[sx] = Unit(Hash(lv_.seed, sx, sy));
        }
        blotches_.Start(py);
        grain_.Start(py);
        wear_.Start(py);
        rowLights_.clear();
        for (const PixelLight& l : lights_) {
            // A lamp whose pool misses the row adds nothing to any of its pixels: dx * dx + dy *
            // dy can only be as large as dy * dy, and q below 1 needs it smaller than r * r.
            const float dy = static_cast<float>(py) - l.y;
            if (!(dy * dy >= l.radius * l.radius)) rowLights_.push_back(l);
        }
    }

    void Floor(int px, int py, float rgb[3]) const {
        const uint32_t seed = lv_.seed;
        // Concrete: slabs of one unit, each a shade apart, with worn blotches and grit.
        const int sx = px / kPixelsPerUnit;
        float shade = 0.92f + 0.10f * slabShade_[sx];
        shade *= 0.90f + 0.12f * blotches_.At(px);
        shade *= 0.94f + 0.08f * grain_.At(px);
        const uint32_t grit = Hash(seed + 3u, px, py);
        if ((grit & 0x1FFu) == 0) shade *= 0.80f;
        if ((grit & 0x3FFu) == 1) shade *= 1.15f;
        const int jx = px % kPixelsPerUnit, jy = py % kPixelsPerUnit;
        if (jx < 2 || jy < 2) shade *= 0.72f;

        for (int i = 0; i < 3; ++i) rgb[i] = lv_.tint[i] * shade;
        Markings(px, py, rgb);
        Surrounds(px, py, rgb);

        // Shadows: a soft dark rim along every wall, and crates and shelves cast a drop
        // shadow toward the bottom right.
        float occlusion = 1.0f;
        const int rim = 16;
        const int d = wallDistance_[px];
        if (d <= rim) {
            const float t = 1.0f - static_cast<float>(d) / rim;
            occlusion = 1.0f - 0.55f * t * t;
        }
        if (WallAtPixel(px - 9, py - 9)) occlusion *= 0.72f;

        // Night lighting: a dim cold ambient and warm pools under the lamps.
        float lr = 0.42f, lg = 0.45f, lb = 0.55f;
        for (const PixelLight& l : rowLights_) {
            const float dx = static_cast<float>(px) - l.x, dy = static_cast<float>(py) - l.y;
            const float q = (dx * dx + dy * dy) / (l.radius * l.radius);
            if (q >= 1.0f) continue;
            const float f = (1.0f - q) * (1.0f - q);
            lr += 0.95f * f;
            lg += 0.80f * f;
            lb += 0.55f * f;
        }
        const float cx = (static_cast<float>(px) / kPictureWidth - 0.5f) * 2.0f;
        const float cy = (static_cast<float>(py) / kPictureHeight - 0.5f) * 2.0f;
        const float vignette = 1.0f - 0.18f * (cx * cx + cy * cy) / 2.0f;
        const float k = occlusion * vignette;
        rgb[0] *= lr * k;
        rgb[1] *= lg * k;
        rgb[2] *= lb * k;
    }

    // Crates stand on pallets whose boards show around them; shelves are ringed by a painted
    // keep-clear line. Both lie on the floor, so they never block.
    void Surrounds(int px, int py, float rgb[3]) const {
        const int crate = crateDistance_[px], shelf = shelfDistance_[px];
        const MapCell kind = crate <= shelf ? MapCell::Crate : MapCell::Shelf;
        const int nearest = std::min(crate, shelf);
        if (kind == MapCell::Crate && nearest <= 5) {
            const bool gap = ((px + py) % 9) == 0;
            const float f = gap ? 0.5f : 1.0f;
            rgb[0] = 0.42f * f;
            rgb[1] = 0.30f * f;
            rgb[2] = 0.17f * f;
        } else if (kind == MapCell::Shelf && nearest >= 7 && nearest <= 9) {
            rgb[0] += (0.80f - rgb[0]) * 0.6f;
            rgb[1] += (0.78f - rgb[1]) * 0.6f;
            rgb[2] += (0.70f - rgb[2]) * 0.6f;
        }
    }

    void Markings(int px, int py, float rgb[3]) const {
        const MapCell cell = lv_.CellAt(px / kCellPixels, py / kCellPixels);
        const int cx = px % kCellPixels - kCellPixels / 2, cy = py % kCellPixels - kCellPixels / 2;
        auto paint = [&](float r, float g, float b, float alpha) {
            const float wear = 0.55f + 0.45f * wear_.At(px);
            const float a = alpha * wear;
            rgb[0] += (r - rgb[0]) * a;
            rgb[1] += (g - rgb[1]) * a;
            rgb[2] += (b - rgb[2]) * a;
        };
        const bool h = cell == MapCell::LaneH || cell == MapCell::LaneCross;
        const bool v = cell == MapCell::LaneV || cell == MapCell::LaneCross;
        if ((h && std::abs(cy) <= 3) || (v && std::abs(cx) <= 3)) paint(0.86f, 0.66f, 0.12f, 0.85f);
        // Hazard stripes: light paint on the bare concrete, never dark, so they cannot be
        // taken for walls (the only near-black areas of a map).
        if (cell == MapCell::Hazard && ((px + py) / 14) % 2 == 0) {
            constexpr engine::Color stripe = Palette::HazardStripe;
            paint(stripe.r, stripe.g, stripe.b, 0.45f);
        }
    }

    static constexpr int kSlabs = kPictureWidth / kPixelsPerUnit;

    const MapPlan& lv_;
    int row_ = 0;  // the next row PaintNextRow paints
    std::vector<PixelLight> lights_;
    std::vector<PixelLight> rowLights_;
    int slabRow_ = -1;
    float slabShade_[kSlabs] = {};
    NoiseRow blotches_{lv_.seed + 1u, 64};
    NoiseRow grain_{lv_.seed + 2u, 12};
    NoiseRow wear_{lv_.seed + 9u, 6};
    // The distances of the row being painted (StartRow).
    uint8_t wallDistance_[kPictureWidth] = {}, crateDistance_[kPictureWidth] = {},
            shelfDistance_[kPictureWidth] = {};
};

}  // namespace

void PaintMapPicture(const MapPlan& plan, uint8_t* pixels, int channels) {
    Painter(plan).Paint(pixels, channels);
}

std::string WriteMapPlan(const MapPlan& plan) {
    // Floats are written as the doubles they widen to, so they read back to the same bits.
    nlohmann::ordered_json j;
    j["seed"] = plan.seed;
    j["tint"] = {plan.tint[0], plan.tint[1], plan.tint[2]};
    j["lights"] = nlohmann::ordered_json::array();
    for (const MapLight& l : plan.lights) j["lights"].push_back({l.x, l.y, l.radius});
    j["rows"] = nlohmann::ordered_json::array();
    for (int row = 0; row < kMapRows; ++row) {
        std::string text(kMapColumns, '.');
        for (int column = 0; column < kMapColumns; ++column) {
            text[static_cast<size_t>(column)] = static_cast<char>(plan.CellAt(column, row));
        }
        j["rows"].push_back(text);
    }
    return j.dump() + "\n";
}

Result<MapPlan> ParseMapPlan(std::string_view text) {
    using R = Result<MapPlan>;
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return R::Fail("map plan: not a JSON object");
    MapPlan plan;
    if (const auto it = j.find("seed"); it != j.end()) {
        if (!it->is_number_unsigned() || it->get<uint64_t>() > UINT32_MAX) {
            return R::Fail("map plan: seed is not a number from 0 to 4294967295");
        }
        plan.seed = it->get<uint32_t>();
    }
    // Plain numbers only, well inside what a float holds (a map is 9 x 16 units).
    const auto number = [](const nlohmann::json& v) {
        return v.is_number() && std::abs(v.get<double>()) <= kLargestPlanNumber;
    };
    if (const auto it = j.find("tint"); it != j.end()) {
        if (!it->is_array() || it->size() != 3 || !std::all_of(it->begin(), it->end(), number)) {
            return R::Fail("map plan: tint is not three numbers");
        }
        for (int i = 0; i < 3; ++i) plan.tint[i] = (*it)[static_cast<size_t>(i)].get<float>();
    }
    if (const auto it = j.find("lights"); it != j.end()) {
        if (!it->is_array()) return R::Fail("map plan: lights is not a list");
        for (size_t i = 0; i < it->size(); ++i) {
            const auto& l = (*it)[i];
            if (!l.is_array() || l.size() != 3 || !std::all_of(l.begin(), l.end(), number) ||
                !(l[2].get<float>() > 0.0f)) {
                return R::Fail("map plan: lights[" + std::to_string(i) +
                               "] is not three numbers (x, y and a radius above 0)");
            }
            plan.lights.push_back({l[0].get<float>(), l[1].get<float>(), l[2].get<float>()});
        }
    }
    const auto rows = j.find("rows");
    if (rows == j.end() || !rows->is_array() || rows->size() != kMapRows) {
        return R::Fail("map plan: rows is not a list of " + std::to_string(kMapRows) + " rows");
    }
    plan.cells.reserve(static_cast<size_t>(kMapRows) * kMapColumns);
    for (size_t row = 0; row < rows->size(); ++row) {
        const auto& r = (*rows)[row];
        const std::string* cells = r.is_string() ? r.get_ptr<const std::string*>() : nullptr;
        if (!cells || cells->size() != kMapColumns ||
            !std::all_of(cells->begin(), cells->end(), IsMapCell)) {
            return R::Fail("map plan: rows[" + std::to_string(row) + "] is not " +
                           std::to_string(kMapColumns) + " map cells");
        }
        for (char c : *cells) plan.cells.push_back(static_cast<MapCell>(c));
    }
    return R::Ok(std::move(plan));
}

namespace {

std::shared_ptr<engine::Picture> MakeMapPicture(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf())) {
        spdlog::error("cannot read the map plan {}", file.string());
        return nullptr;
    }
    const auto plan = ParseMapPlan(text.str());
    if (!plan) {
        spdlog::error("{}: {}", file.string(), plan.Error());
        return nullptr;
    }
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<engine::Picture> picture;
    const auto [texelWidth, texelHeight] =
        engine::Resources::SizeWithinView(kPictureWidth, kPictureHeight);
    if (engine::ShrinkingRows::Shrinks(kPictureWidth, kPictureHeight, texelWidth, texelHeight)) {
        // A smaller view: painted a row at a time into the smaller picture, so the whole map's
        // pixels are never held.
        engine::ShrinkingRows rows(kPictureWidth, kPictureHeight, texelWidth, texelHeight);
        std::vector<uint8_t> row(static_cast<size_t>(kPictureWidth) * 4);
        Painter painter(*plan);
        for (int py = 0; py < kPictureHeight; ++py) {
            painter.PaintOneRow(py, row.data(), 4);
            rows.Add(row.data());
        }
        picture = rows.Take(file.string());
    } else {
        std::vector<uint8_t> rgba(static_cast<size_t>(kPictureWidth) * kPictureHeight * 4);
        PaintMapPicture(*plan, rgba.data(), 4);
        picture = std::make_shared<engine::Picture>(kPictureWidth, kPictureHeight,
                                                    std::move(rgba), file.string());
    }
    spdlog::info("map {} drawn from its plan in {:.0f} ms", file.filename().string(),
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    // Once on screen the map is drawn from its texture and read only by the movement test,
    // which needs to know no more than which pixels are black; it fills the view at most.
    picture->keepOnlyDarkMaskWhenDrawn = true;
    picture->drawnWithinView = true;
    return picture;
}

// The map drawn a band of rows a step, where there are no threads: an eightieth of it a step
// (a few milliseconds in a browser).
class MapPictureWork final : public engine::Resources::PictureWork {
public:
    explicit MapPictureWork(std::filesystem::path file) : file_(std::move(file)) {}

    bool Step() override {
        if (!painter_) {
            // The first step reads the plan; a plan that cannot be read ends the work.
            std::ifstream in(file_, std::ios::binary);
            std::ostringstream text;
            if (!in || !(text << in.rdbuf())) {
                spdlog::error("cannot read the map plan {}", file_.string());
                return true;
            }
            auto plan = ParseMapPlan(text.str());
            if (!plan) {
                spdlog::error("{}: {}", file_.string(), plan.Error());
                return true;
            }
            plan_ = std::move(plan).Value();
            // Only reserved: the rows are added as they are painted. (Sized at once, its 5.6 MB
            // were first set to zero a byte at a time, a long frame in a browser.)
            rgba_.reserve(static_cast<size_t>(kPictureWidth) * kPictureHeight * 4);
            painter_ = std::make_unique<Painter>(plan_);
            return false;
        }
        ++steps_;
        const int end = std::min(painter_->rowsPainted() + kRowsAStep, kPictureHeight);
        while (painter_->rowsPainted() < end) {
            painter_->PaintNextRow(row_.data(), 4);
            rgba_.insert(rgba_.end(), row_.data(), row_.data() + row_.size());
        }
        // Its dark mask and see-through check a band at a time too: made of the whole picture
        // at once when it is first drawn, they were a long frame of their own.
        scan_.ScanTo(rgba_.data(), end);
        if (end < kPictureHeight) return false;
        spdlog::info("map {} drawn from its plan in {} steps", file_.filename().string(), steps_);
        picture_ = std::make_shared<engine::Picture>(kPictureWidth, kPictureHeight,
                                                     std::move(rgba_), file_.string());
        scan_.Into(*picture_);
        picture_->keepOnlyDarkMaskWhenDrawn = true;
        picture_->drawnWithinView = true;
        painter_.reset();
        return true;
    }

    std::shared_ptr<engine::Picture> Take() override { return std::move(picture_); }

private:
    static constexpr int kRowsAStep = kPictureHeight / 80;

    std::filesystem::path file_;
    MapPlan plan_;
    std::vector<uint8_t> rgba_;
    std::vector<uint8_t> row_ = std::vector<uint8_t>(static_cast<size_t>(kPictureWidth) * 4);
    std::unique_ptr<Painter> painter_;
    engine::RowScan scan_{kPictureWidth, kPictureHeight};
    std::shared_ptr<engine::Picture> picture_;
    int steps_ = 0;
};

}  // namespace

std::unique_ptr<engine::Resources::PictureWork> MakeMapPictureWork(
    const std::filesystem::path& file) {
    return std::make_unique<MapPictureWork>(file);
}

void UseMapPlanPictures() {
    // Once: a worker thread may be reading the picture kinds while a later level asks again.
    static const bool added =
        (engine::Resources::AddPictureKind(".plan", MakeMapPicture, MakeMapPictureWork), true);
    (void)added;
}
