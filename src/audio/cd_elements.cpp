// The elements of the CD player: thin callbacks over the player
// (cd_player.h). Every query refreshes the cached state first.
#include "audio/cd_elements.h"

#include "audio/cd_player.h"
#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "library/integer_operand.h"

namespace kv {

namespace {

// The element's numeric operand as a double, the type in which the player's position setters take
// seconds.
double number() {
    return static_cast<double>(run_number());
}

// The result of refresh() is not needed here: when the CD cannot be used, the getters still hold
// plain values, such as position 0 and not playing.
CdPlayer& refreshed() {
    CdPlayer& player = cd_player();
    player.refresh();
    return player;
}

// The operand may be any number; the player wraps it onto the disc, so on a disc of 12 tracks 13
// plays track 1.
void op_cd_play_track() {
    const int32_t track = integer_operand(number());
    cd_player().play_track(track);
}
void op_cd_play_first() {
    cd_player().play_track(1);
}
void op_cd_stop() {
    cd_player().stop();
}

// The operand is read before the player is touched, and every value other than 0 means pause.
void op_cd_pause_set() {
    const bool paused = run_logic() != 0;
    cd_player().set_paused(paused);
}
void op_cd_pause_toggle() {
    cd_player().toggle_pause();
}
uint8_t op_cd_paused() {
    return refreshed().paused() ? 1 : 0;
}
uint8_t op_cd_playing() {
    return refreshed().playing() ? 1 : 0;
}

// The player counts in milliseconds and the language in seconds: the default length of 3600000 ms
// reads as 3600.
long double op_cd_length() {
    return refreshed().disc_length_ms() / 1000.0L;
}
long double op_cd_tracks() {
    return refreshed().tracks();
}

void op_cd_set_position() {
    cd_player().set_disc_position(number());
}
long double op_cd_position() {
    return refreshed().disc_position_ms() / 1000.0L;
}

// Keeps the drive's state: a playing disc plays on from the new track, any other is only moved
// there.
void op_cd_set_track() {
    cd_player().go_to_track(integer_operand(number()));
}
long double op_cd_track() {
    return refreshed().track();
}
long double op_cd_track_length() {
    return refreshed().track_length_ms() / 1000.0L;
}

// Positions outside the track are clamped to it, while op_cd_set_position wraps them around the
// disc.
void op_cd_set_track_position() {
    cd_player().set_track_position(number());
}
long double op_cd_track_position() {
    return refreshed().track_position_ms() / 1000.0L;
}

void op_cd_door_set() {
    const bool open = run_logic() != 0;
    cd_player().set_door(open);
}
void op_cd_door_toggle() {
    cd_player().toggle_door();
}
// Asks about the disc, not the door, so it also gives 1 when the drive cannot be opened.
uint8_t op_cd_no_disc() {
    return refreshed().disc_valid() ? 0 : 1;
}

constexpr ResultType kN = ResultType::kNumber, kL = ResultType::kLogic,
                     kC = ResultType::kCommand;

}  // namespace

// Each form is static because register_form is given its address, which has to stay valid after
// this function returns. A name can be registered once for each result type: cd_position is a
// command that moves the disc and also a number that tells where it is.
void register_cd_elements() {
    using forms::leaf, forms::optional, forms::single;
    // The first callback serves the form with an operand, the second the form without one.
    static const ElementForm play =
        optional(Callback(op_cd_play_track), Callback(op_cd_play_first), kN);
    static const ElementForm stop = leaf(Callback(op_cd_stop));
    static const ElementForm pause =
        optional(Callback(op_cd_pause_set), Callback(op_cd_pause_toggle), kL);
    static const ElementForm paused = leaf(Callback(op_cd_paused));
    static const ElementForm playing = leaf(Callback(op_cd_playing));
    static const ElementForm length = leaf(Callback(op_cd_length));
    static const ElementForm tracks = leaf(Callback(op_cd_tracks));
    static const ElementForm set_position = single(Callback(op_cd_set_position), kN);
    static const ElementForm position = leaf(Callback(op_cd_position));
    static const ElementForm set_track = single(Callback(op_cd_set_track), kN);
    static const ElementForm track = leaf(Callback(op_cd_track));
    static const ElementForm track_length = leaf(Callback(op_cd_track_length));
    static const ElementForm set_track_position = single(Callback(op_cd_set_track_position), kN);
    static const ElementForm track_position = leaf(Callback(op_cd_track_position));
    static const ElementForm door =
        optional(Callback(op_cd_door_set), Callback(op_cd_door_toggle), kL);
    static const ElementForm no_disc = leaf(Callback(op_cd_no_disc));

    register_form(id("cd_play"), kC, &play);
    register_form(id("cd_stop"), kC, &stop);
    register_form(id("cd_pause"), kC, &pause);
    register_form(id("cd_pause"), kL, &paused);
    register_form(id("cd_playing"), kL, &playing);
    register_form(id("cd_length"), kN, &length);
    register_form(id("cd_tracks"), kN, &tracks);
    register_form(id("cd_position"), kC, &set_position);
    register_form(id("cd_position"), kN, &position);
    register_form(id("cd_track"), kC, &set_track);
    register_form(id("cd_track"), kN, &track);
    register_form(id("cd_track_length"), kN, &track_length);
    register_form(id("cd_track_position"), kC, &set_track_position);
    register_form(id("cd_track_position"), kN, &track_position);
    register_form(id("cd_eject"), kC, &door);
    // As a logic value cd_eject changes nothing; it is true while there is no valid disc.
    register_form(id("cd_eject"), kL, &no_disc);
}

void cd_tick() {
    cd_player().tick();
}

void stop_cd() {
    cd_player().close();
}

}  // namespace kv
