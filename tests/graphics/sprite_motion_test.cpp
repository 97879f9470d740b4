#include "graphics/sprite_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "graphics/graphic_area.h"
#include "graphics/media_tables.h"
#include "graphics/palette.h"

namespace kv {
namespace {

constexpr double kPi = std::numbers::pi;

// A 4 x 4-tile area and a table of two hidden sprites with 32 x 32 looks.
class SpriteMotionTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensure_palette_tables(); }
    void SetUp() override {
        map_table().append(new_map(4, 4));
        start_graphic_area();
        redraw();  // shows the window
        clear_sprite_lists();
        for (int i = 0; i < 2; ++i)
            sprite_table().append().looks = looks(1, 1, 1);
        clean();
    }
    void TearDown() override {
        stop_graphic_area();
        clear_sprite_lists();
        map_table().clear();
        sprite_table().clear();
    }

    static SpriteLooks looks(int32_t phases, int32_t rest, int32_t directions, double step = 8,
                             int32_t delay = 55) {
        SpriteLooks l = new_sprite_looks(phases, directions);
        SpriteRecord* r = l.make_unique();
        r->rest_phases = rest;
        r->step = step;
        r->delay = delay;
        return l;
    }
    SpriteObject& at(int32_t i) { return sprite_table()[i]; }
    void clean() { std::fill(graphic_area().dirty.begin(), graphic_area().dirty.end(), 0); }
    // The dirty tiles as (column, row) pairs, row by row from the bottom.
    std::vector<std::pair<int, int>> dirty_tiles() {
        std::vector<std::pair<int, int>> out;
        const GraphicArea& a = graphic_area();
        for (int t = 0; t < static_cast<int>(a.dirty.size()); ++t)
            if (a.dirty[t]) out.push_back({t % a.tiles_x, t / a.tiles_x});
        return out;
    }
    // Shows sprite i standing at (x, y) with the given looks, with nothing dirty.
    void stand(int32_t i, const SpriteLooks& l, double x = 0, double y = 0) {
        sprite_set_looks(i, l);
        sprite_move_to(i, x, y);
        sprite_show(i, true);
        clean();
    }
};

TEST_F(SpriteMotionTest, DelayInTicksRoundsToTheNearestTick) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},   {32, 0},  {33, 1},  {55, 1},
                                                 {87, 1},  {88, 2},  {110, 2}, {-500, 0},
                                                 {2147483647, 39045157}};
    for (auto [ms, ticks] : cases)
        EXPECT_EQ(delay_ticks(ms), ticks) << ms << " ms";
}

TEST_F(SpriteMotionTest, AWalkOfEightStepsReachesItsTargetOnTheEighthTickAndSettlesOnTheNinth) {
    stand(0, looks(3, 1, 1));  // phase 0 standing, 1 and 2 walking
    sprite_move_to(0, 1, 0);
    EXPECT_EQ(at(0).steps_left, 8);
    const int32_t walking_phases[] = {1, 2, 1, 2, 1, 2, 1, 2};
    for (int tick = 1; tick <= 8; ++tick) {
        sprite_tick();
        EXPECT_EQ(at(0).pixel_x, 4 * tick) << "tick " << tick;
        EXPECT_EQ(at(0).phase, walking_phases[tick - 1]) << "tick " << tick;
        EXPECT_EQ(at(0).steps_left > 0, tick < 8) << "tick " << tick;
    }
    EXPECT_EQ(at(0).current_x, 1.0);
    ASSERT_EQ(moving_sprites().size(), 1u);
    sprite_tick();  // the arrival
    EXPECT_EQ(at(0).steps_left, -1);
    EXPECT_EQ(at(0).moving, 0);
    EXPECT_EQ(at(0).phase, 0);
    EXPECT_TRUE(moving_sprites().empty());
    sprite_tick();
    EXPECT_EQ(at(0).pixel_x, 32);
}

TEST_F(SpriteMotionTest, ALongerDelayTakesMoreTicksPerStep) {
    stand(0, looks(1, 1, 1, 2, 110));  // two steps per tile, two ticks each
    sprite_move_to(0, 1, 0);
    std::vector<int32_t> xs;
    for (int tick = 0; tick < 4; ++tick) {
        sprite_tick();
        xs.push_back(at(0).pixel_x);
    }
    // The first step comes at the next tick, the next one a delay later.
    EXPECT_EQ(xs, (std::vector<int32_t>{16, 16, 32, 32}));
    EXPECT_EQ(at(0).moving, 1);
    sprite_tick();  // the arrival, one delay after the last step
    EXPECT_EQ(at(0).moving, 0);
}

TEST_F(SpriteMotionTest, StepZeroJumpsAndAHiddenSpriteIsPutThereWithoutWalking) {
    stand(0, looks(1, 1, 1, 0));
    sprite_move_to(0, 2, 1);
    EXPECT_EQ(at(0).pixel_x, 64);
    EXPECT_EQ(at(0).pixel_y, 32);
    EXPECT_EQ(at(0).moving, 0);
    EXPECT_TRUE(moving_sprites().empty());
    // The tile it left and the tile it entered are both composed again.
    EXPECT_EQ(dirty_tiles(), (std::vector<std::pair<int, int>>{{0, 0}, {2, 1}}));

    clean();
    sprite_move_to(1, 3, 2);  // sprite 1 is hidden
    EXPECT_EQ(at(1).pixel_x, 96);
    EXPECT_EQ(at(1).current_y, 2);
    EXPECT_EQ(at(1).moving, 0);
    EXPECT_TRUE(moving_sprites().empty());
    EXPECT_TRUE(dirty_tiles().empty());
}

TEST_F(SpriteMotionTest, AMovingSpriteTurnsToTheDirectionOfTravel) {
    struct Case {
        int32_t directions;
        double x, y;
        int32_t direction;
    };
    const Case cases[] = {{4, 0, 1, 1},  {4, -1, 0, 2}, {4, 0, -1, 3}, {4, 1, 0, 0},
                          {8, 1, 1, 1},  {8, -1, 1, 3}, {8, 1, -1, 7}, {1, -1, 0, 0},
                          {4, 1, 0.9, 0}, {4, 1, 1.1, 1}};
    for (const Case& c : cases) {
        stand(0, looks(1, 1, c.directions), 1, 1);
        sprite_move_to(0, 1 + c.x, 1 + c.y);
        EXPECT_EQ(at(0).direction, c.direction) << c.directions << " directions to " << c.x << ","
                                                << c.y;
        EXPECT_DOUBLE_EQ(at(0).angle, c.direction * 2 * kPi / c.directions);
        sprite_show(0, false);
    }
}

TEST_F(SpriteMotionTest, TurningChoosesTheNearestDirectionAndMarksOnlyAChange) {
    stand(0, looks(1, 1, 4));
    sprite_turn(0, kPi / 2 + 0.1);
    EXPECT_EQ(at(0).direction, 1);
    EXPECT_DOUBLE_EQ(at(0).angle, kPi / 2);
    EXPECT_FALSE(dirty_tiles().empty());
    clean();
    sprite_turn(0, kPi / 2 - 0.1);  // the same direction
    EXPECT_TRUE(dirty_tiles().empty());
    sprite_turn(0, -kPi / 2);
    EXPECT_EQ(at(0).direction, 3);
    sprite_turn(0, 9 * kPi);  // beyond a whole turn
    EXPECT_EQ(at(0).direction, 2);
}

TEST_F(SpriteMotionTest, HidingAMovingSpritePutsItAtItsTargetStanding) {
    stand(0, looks(4, 2, 1));  // standing 0, 1; walking 2, 3
    sprite_move_to(0, 2, 0);
    sprite_tick();
    sprite_tick();
    ASSERT_GE(at(0).phase, 2);
    sprite_show(0, false);
    EXPECT_EQ(at(0).pixel_x, 64);
    EXPECT_EQ(at(0).current_x, 2);
    EXPECT_EQ(at(0).moving, 0);
    EXPECT_EQ(at(0).steps_left, -1);
    EXPECT_LT(at(0).phase, 2);
    EXPECT_TRUE(moving_sprites().empty());
    EXPECT_TRUE(animating_sprites().empty());
    EXPECT_TRUE(visible_sprites().empty());
}

TEST_F(SpriteMotionTest, ShownStandingSpritesWithSeveralStandingPhasesAnimate) {
    stand(0, looks(3, 3, 1, 8, 110), 1, 1);
    EXPECT_EQ(animating_sprites().size(), 1u);
    std::vector<int32_t> phases;
    for (int tick = 0; tick < 7; ++tick) {
        sprite_tick();
        phases.push_back(at(0).phase);
    }
    EXPECT_EQ(phases, (std::vector<int32_t>{0, 1, 1, 2, 2, 0, 0}));
    // The animation redraws the sprite's tiles, and only those.
    EXPECT_EQ(dirty_tiles(), (std::vector<std::pair<int, int>>{{1, 1}}));

    sprite_move_to(0, 2, 1);  // walking: it leaves the animating list
    EXPECT_TRUE(animating_sprites().empty());
    sprite_show(0, false);
    sprite_show(0, true);
    EXPECT_EQ(animating_sprites().size(), 1u);
    sprite_show(0, false);
    for (int tick = 0; tick < 4; ++tick)
        sprite_tick();
    EXPECT_EQ(at(0).phase, 0);
    EXPECT_TRUE(animating_sprites().empty());
}

TEST_F(SpriteMotionTest, ArrivalFallsBackToTheStandingPhaseAfterTheOneItLeft) {
    stand(0, looks(4, 2, 1, 8, 110));  // standing 0, 1; walking 2, 3; two ticks a step
    sprite_move_to(0, 0.25, 0);        // two steps
    std::vector<int32_t> phases;
    for (int tick = 0; tick < 6; ++tick) {
        sprite_tick();
        phases.push_back(at(0).phase);
    }
    // Move to starts at the last standing phase, so the first step shows 2;
    // after the arrival the standing phases animate again.
    EXPECT_EQ(phases, (std::vector<int32_t>{2, 2, 3, 3, 0, 1}));
    EXPECT_EQ(animating_sprites().size(), 1u);
}

TEST_F(SpriteMotionTest, APendingPhaseIsShownAtTheNextStep) {
    stand(0, looks(4, 2, 1));
    sprite_set_phase(0, 3.4);
    EXPECT_EQ(at(0).pending_phase, 3);
    EXPECT_EQ(sprite_next_phase(0), 3);
    sprite_tick();
    EXPECT_EQ(at(0).phase, 3);
    EXPECT_EQ(at(0).pending_phase, -1);
    sprite_set_phase(0, 9);  // beyond the phases: ignored by the steps
    sprite_tick();
    EXPECT_EQ(at(0).phase, 0);
}

TEST_F(SpriteMotionTest, TheNextPhaseFollowsStandingWalkingAndArriving) {
    struct Case {
        int32_t phases, rest;
        uint8_t moving;
        int32_t steps_left, phase, next;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 0, 0},   // one standing phase: itself
        {3, 3, 0, 0, 2, 0},   // standing phases cycle
        {4, 2, 1, 3, 2, 3},   // walking: the next walking phase
        {4, 2, 1, 3, 3, 2},   // ... wrapping to the first walking phase
        {2, 2, 1, 3, 1, 0},   // no walking phases: 0
        {4, 2, 1, 0, 3, 0},   // arriving from walking phase 3: standing (3 - 2 + 1) mod 2
        {4, 2, 1, 0, 1, 0},   // arriving from standing phase 1
    };
    for (const Case& c : cases) {
        SpriteObject& s = at(0);
        s.looks = looks(c.phases, c.rest, 1);
        s.moving = c.moving;
        s.steps_left = c.steps_left;
        s.phase = c.phase;
        EXPECT_EQ(sprite_next_phase(0), c.next)
            << c.phases << "/" << c.rest << " moving " << int{c.moving} << " phase " << c.phase;
    }
}

TEST_F(SpriteMotionTest, NewLooksKeepThePhasesMeaningAndTheAngle) {
    stand(0, looks(5, 2, 4));  // standing 0, 1; walking 2, 3, 4
    sprite_turn(0, kPi / 2);
    at(0).phase = 3;  // the second walking phase
    sprite_set_looks(0, looks(6, 3, 8));
    EXPECT_EQ(at(0).phase, 4);      // still the second walking phase
    EXPECT_EQ(at(0).direction, 2);  // still facing up, of 8 directions
    EXPECT_EQ(animating_sprites().size(), 1u);

    const SpriteLooks one = looks(2, 1, 1);
    sprite_set_looks(0, one);
    EXPECT_EQ(at(0).phase, 1);  // the walking phase 4 is cut to rest phases
    EXPECT_EQ(at(0).direction, 0);
    EXPECT_TRUE(animating_sprites().empty());
    clean();
    sprite_set_looks(0, one);  // the same value: nothing happens
    EXPECT_TRUE(dirty_tiles().empty());

    at(0).phase = 0;
    sprite_set_looks(0, looks(3, 3, 1));
    at(0).phase = 2;  // a standing phase beyond the next looks' standing phases
    sprite_set_looks(0, looks(3, 1, 1));
    EXPECT_EQ(at(0).phase, 0);
}

TEST_F(SpriteMotionTest, MarkingCoversTheTilesUnderTheFirstPicture) {
    SpriteLooks l = looks(1, 1, 1);
    l.make_unique()->pictures[0] = new_background(40, 20);
    stand(0, l);
    sprite_move_to(0, 1.25, 0.75);  // pixels (40, 24) ... (79, 43): walking there
    sprite_show(0, false);          // arrives
    clean();
    sprite_show(0, true);
    EXPECT_EQ(dirty_tiles(), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {1, 1}, {2, 1}}));
    clean();
    sprite_show(1, true);  // sprite 1 stands at (0, 0)
    sprite_show(1, true);  // no change
    clean();
    sprite_mark_for_redraw(1);
    EXPECT_EQ(dirty_tiles(), (std::vector<std::pair<int, int>>{{0, 0}}));
    clean();
    sprite_show(1, false);
    clean();
    sprite_mark_for_redraw(1);  // hidden: nothing
    EXPECT_TRUE(dirty_tiles().empty());
}

TEST_F(SpriteMotionTest, AWalkAcrossATileBoundaryDirtiesOnlyTheTilesItTouched) {
    stand(0, looks(1, 1, 1, 32), 0.5, 1);  // one pixel a step, at pixels 16 ... 47
    sprite_move_to(0, 1.5, 1);
    for (int tick = 0; tick < 32; ++tick) {
        sprite_tick();
        const int left = at(0).pixel_x - 1, right = at(0).pixel_x + 31;  // before and after
        std::vector<std::pair<int, int>> expected;
        for (int c = left / 32; c <= right / 32; ++c)
            expected.push_back({c, 1});
        EXPECT_EQ(dirty_tiles(), expected) << "tick " << tick;
        clean();
    }
}

TEST_F(SpriteMotionTest, StatusPhaseAndShiftChangeTheSpritesState) {
    stand(0, looks(1, 1, 1), 1, 1);
    sprite_set_status(0, 0.3);
    EXPECT_EQ(at(0).status_shown, 1);
    EXPECT_FALSE(dirty_tiles().empty());
    clean();
    sprite_set_status(0, 0.3);  // unchanged
    EXPECT_TRUE(dirty_tiles().empty());
    sprite_set_status(0, -1);
    EXPECT_EQ(at(0).status_shown, 0);

    sprite_move_to(1, 2, 0);  // hidden
    clean();
    sprite_shift(0.5, 0);
    EXPECT_EQ(at(0).current_x, 1.5);
    EXPECT_EQ(at(0).target_x, 1.5);
    EXPECT_EQ(at(0).pixel_x, 48);
    EXPECT_EQ(at(1).pixel_x, 80);
    EXPECT_EQ(at(1).pixel_y, 0);
    EXPECT_EQ(dirty_tiles().size(), 16u);
}

TEST_F(SpriteMotionTest, WildNumbersAndIndexesOutsideTheTableDoNoHarm) {
    stand(0, looks(2, 1, 4, 1e6));
    const double wild[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), -1e300, 1e300};
    for (double v : wild) {
        sprite_move_to(0, v, -v);
        sprite_turn(0, v);
        sprite_set_phase(0, v);
        sprite_set_status(0, v);
        for (int tick = 0; tick < 3; ++tick)
            sprite_tick();
        EXPECT_GE(at(0).direction, 0);
        EXPECT_LT(at(0).direction, 4);
        sprite_show(0, false);
        sprite_show(0, true);
    }
    for (int32_t index : {-1, 2, 1 << 30}) {
        sprite_move_to(index, 1, 1);
        sprite_turn(index, 1);
        sprite_show(index, true);
        sprite_set_looks(index, looks(2, 2, 1));
        sprite_mark_for_redraw(index);
        EXPECT_EQ(sprite_next_phase(index), 0);
    }
    EXPECT_EQ(sprite_table().count(), 2);
}

TEST_F(SpriteMotionTest, SpritesThatLeaveTheTableLeaveTheLists) {
    sprite_table().append().looks = looks(2, 2, 1);
    stand(2, looks(2, 2, 1));
    stand(1, looks(1, 1, 1));
    sprite_move_to(1, 1, 0);
    sprite_move_to(2, 2, 2);
    sprite_table().remove_last(1);  // a call's frame ends with sprite 2 moving
    sprite_tick();
    EXPECT_EQ(moving_sprites().size(), 1u);
    EXPECT_EQ(moving_sprites()[0], 1);
    EXPECT_EQ(at(1).pixel_x, 4);
}

}  // namespace
}  // namespace kv
