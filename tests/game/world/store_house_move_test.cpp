// The map's movement test: which pixel a probe reads, and what counts as a wall.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/picture.hpp"
#include "game/world/store_house.hpp"
#include "support/engine_fixture.hpp"

namespace {

struct Rgba {
    uint8_t r = 128, g = 128, b = 128, a = 255;
};

// A floor of grey pixels with the listed pixels (column, row from the bottom) painted.
std::shared_ptr<engine::Picture> Floor(
    int width, int height, const std::vector<std::pair<engine::Vec2, Rgba>>& painted = {}) {
    // Alpha is filled with 128 too; the loop below then sets bytes 3, 7, 11 and so on to 255,
    // which leaves opaque grey.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 128);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    for (const auto& [at, colour] : painted) {
        const int column = static_cast<int>(at.x);
        // Stored rows run from the top while painted points count from the bottom. With a height
        // of 800, point (550, 400) goes to stored row 399 and byte (399 * 1000 + 550) * 4 =
        // 1598200. Points must lie inside the picture, as the index is used unchecked.
        const int rowTopDown = height - 1 - static_cast<int>(at.y);
        const size_t i = (static_cast<size_t>(rowTopDown) * width + column) * 4;
        rgba[i] = colour.r;
        rgba[i + 1] = colour.g;
        rgba[i + 2] = colour.b;
        rgba[i + 3] = colour.a;
    }
    return std::make_shared<engine::Picture>(width, height, std::move(rgba));
}

constexpr Rgba kBlack{0, 0, 0, 255};

// A map object with its StoreHouse and a hero object whose children are the probes.
class WorldStoreHouseMove : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        map = engine::GameObject::Create("StoreHouse")->AddComponent<StoreHouse>();
        hero = engine::GameObject::Create("Hero");
        hero->transform().SetParent(&map->transform(), false);
    }
    // Makes new objects on each call, in the order of the points, and leaves earlier ones under
    // the hero. A check goes by the vector it is given, so one test can call this repeatedly.
    std::vector<engine::GameObject*> Probes(const std::vector<engine::Vec2>& at) {
        std::vector<engine::GameObject*> out;
        for (engine::Vec2 p : at) {
            auto* probe = engine::GameObject::Create("probe");
            probe->transform().SetParent(&hero->transform(), false);
            probe->transform().SetLocalPosition({p.x, p.y, 0});
            out.push_back(probe);
        }
        return out;
    }

    StoreHouse* map = nullptr;
    engine::GameObject* hero = nullptr;
};

struct PixelCase {
    const char* name;
    float x, y;  // map-relative point
    int column, row;
};

// Names the case in failure messages.
void PrintTo(const PixelCase& c, std::ostream* os) {
    *os << c.name;
}

class WorldStoreHousePixel : public ::testing::TestWithParam<PixelCase> {};

// The expected pixel is half the picture's size plus 100 times the point, the product cut toward
// zero: x = -0.015 gives -1.5, cut to -1, so column 499. Rounding down instead would put x =
// -0.005 on column 499 and fail the third case.
TEST_P(WorldStoreHousePixel, PointFallsOnTruncatedPixelFromTheCentre) {
    const PixelCase& c = GetParam();
    const engine::Picture picture(1000, 800, std::vector<uint8_t>(1000 * 800 * 4, 0));
    // Starts from -1, which no case expects, so a column or row left unset fails the test.
    int column = -1;
    int row = -1;
    StoreHouse::PixelOf(picture, c.x, c.y, column, row);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
}

// The upper right case is the picture's last pixel: 499 + 500 = 999 and 399 + 400 = 799. The case
// names become part of the test names, so they keep to letters and digits.
INSTANTIATE_TEST_SUITE_P(
    WorldStoreHouse, WorldStoreHousePixel,
    ::testing::Values(PixelCase{"HalfAUnitRight", 0.5f, 0.0f, 550, 400},
                      PixelCase{"Centre", 0.0f, 0.0f, 500, 400},
                      PixelCase{"JustLeftOfCentreTruncatesToTheCentre", -0.005f, 0.0f, 500, 400},
                      PixelCase{"JustRightOfCentre", 0.005f, 0.0f, 500, 400},
                      PixelCase{"JustBelowCentreTruncatesToTheCentre", 0.0f, -0.005f, 500, 400},
                      PixelCase{"AWholePixelLeft", -0.015f, 0.0f, 499, 400},
                      PixelCase{"LowerLeft", -2.5f, -1.5f, 250, 250},
                      PixelCase{"UpperRightEdge", 4.995f, 3.995f, 999, 799}),
    [](const auto& info) { return std::string(info.param.name); });

// The first three checks split the same 0.5 differently between hero and probe, so the sum must
// decide. The last two miss the black pixel by one column and by one row.
TEST_F(WorldStoreHouseMove, AProbeReadsThePixelAtHeroPlusProbe) {
    map->tture = Floor(1000, 800, {{{550, 400}, kBlack}});
    EXPECT_FALSE(map->IsMoveAvailble(Probes({{0.5f, 0.0f}}), {0.0f, 0.0f}));
    EXPECT_FALSE(map->IsMoveAvailble(Probes({{0.25f, 0.0f}}), {0.25f, 0.0f}));
    EXPECT_FALSE(map->IsMoveAvailble(Probes({{0.0f, 0.0f}}), {0.5f, 0.0f}));
    EXPECT_TRUE(map->IsMoveAvailble(Probes({{0.49f, 0.0f}}), {0.0f, 0.0f})) << "column 549";
    EXPECT_TRUE(map->IsMoveAvailble(Probes({{0.5f, 0.01f}}), {0.0f, 0.0f})) << "row 401";
}

// Column 500 takes x from just above -0.01 to just below 0.01, twice the width of its neighbours,
// so a wall there is met from both sides.
TEST_F(WorldStoreHouseMove, TruncationTowardZeroPutsBothSidesOfTheCentreOnOneColumn) {
    map->tture = Floor(1000, 800, {{{500, 400}, kBlack}});
    EXPECT_FALSE(map->IsMoveAvailble(Probes({{-0.005f, 0.0f}}), {0.0f, 0.0f}));
    EXPECT_FALSE(map->IsMoveAvailble(Probes({{0.005f, 0.0f}}), {0.0f, 0.0f}));
    EXPECT_TRUE(map->IsMoveAvailble(Probes({{-0.015f, 0.0f}}), {0.0f, 0.0f}));
}

// If the hero's scale were applied, the probe at 0.5 would land at -0.5, on column 450, which is
// grey, and the move would be allowed.
TEST_F(WorldStoreHouseMove, MirroringTheHeroDoesNotMoveItsProbes) {
    map->tture = Floor(1000, 800, {{{550, 400}, kBlack}});
    hero->transform().SetLocalScale({-1.0f, 1.0f, 0.0f});
    EXPECT_FALSE(map->IsMoveAvailble(Probes({{0.5f, 0.0f}}), {0.0f, 0.0f}))
        << "a right-hand probe still tests to the right of a hero facing left";
}

// Channels are stored as bytes: 0.009 is at most 2/255 (0.0078) and 0.01 at least 3/255
// (0.0118), the two bytes either side of the 0.01 threshold.
struct ColourCase {
    const char* name;
    Rgba colour;
    bool blocks;
};

// Names the case in failure messages.
void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

// The parameter comes in through WithParamInterface because the base is already a test class;
// TestWithParam would bring in a second one.
class WorldStoreHouseColour : public WorldStoreHouseMove,
                              public ::testing::WithParamInterface<ColourCase> {};

TEST_P(WorldStoreHouseColour, OnlyAllThreeChannelsBelowOneHundredthBlock) {
    const ColourCase& c = GetParam();
    auto picture = Floor(1000, 800, {{{550, 400}, c.colour}});
    // The local pointer and the map share one picture, so dropping its pixels below changes what
    // the map reads.
    map->tture = picture;
    const auto probes = Probes({{0.5f, 0.0f}});
    EXPECT_EQ(map->IsMoveAvailble(probes, {0.0f, 0.0f}), !c.blocks);
    // In the window the map keeps only its dark mask once drawn: the same answer from it.
    picture->KeepOnlyDarkMask();
    // Stops here if pixels remain, or the next check would repeat the first instead of testing the
    // mask.
    ASSERT_FALSE(picture->hasPixels());
    EXPECT_EQ(map->IsMoveAvailble(probes, {0.0f, 0.0f}), !c.blocks) << "from the dark mask";
    EXPECT_TRUE(map->IsMoveAvailble(probes, {0.01f, 0.0f})) << "its grey neighbour";
}

INSTANTIATE_TEST_SUITE_P(
    WorldStoreHouse, WorldStoreHouseColour,
    ::testing::Values(ColourCase{"Black", {0, 0, 0, 255}, true},
                      ColourCase{"NearBlack0009", {2, 2, 2, 255}, true},
                      ColourCase{"Red001", {3, 0, 0, 255}, false},
                      ColourCase{"Green001", {0, 3, 0, 255}, false},
                      ColourCase{"Blue001", {0, 0, 3, 255}, false},
                      ColourCase{"TransparentBlackStillBlocks", {0, 0, 0, 0}, true},
                      ColourCase{"TransparentWhiteLetsPass", {255, 255, 255, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldStoreHouseMove, OneBlackProbeAnywhereInTheArrayBlocks) {
    map->tture = Floor(1000, 800, {{{550, 400}, kBlack}});
    // These points share a column or a row with the black pixel: they land on (550, 420), (550,
    // 380) and (560, 400).
    const std::vector<engine::Vec2> free{{0.5f, 0.2f}, {0.5f, -0.2f}, {0.6f, 0.0f}};
    EXPECT_TRUE(map->IsMoveAvailble(Probes(free), {0.0f, 0.0f}));
    for (size_t at = 0; at <= free.size(); ++at) {
        std::vector<engine::Vec2> probes = free;
        probes.insert(probes.begin() + static_cast<std::ptrdiff_t>(at), {0.5f, 0.0f});
        EXPECT_FALSE(map->IsMoveAvailble(Probes(probes), {0.0f, 0.0f}))
            << "black probe at index " << at;
    }
    // The hero's own point is the black pixel here, yet the move is allowed: the probes decide,
    // not the hero's position.
    EXPECT_TRUE(map->IsMoveAvailble({}, {0.5f, 0.0f})) << "no probes, nothing blocks";
}

}  // namespace
