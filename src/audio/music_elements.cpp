// The elements of music: music files and the player. Each is a thin callback
// over the file reader (music_file.h) and the player (music_player.h).
#include "audio/music_elements.h"

#include "audio/music_file.h"
#include "audio/music_player.h"
#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "library/file_state.h"
#include "library/integer_operand.h"

namespace kv {

namespace {

// The next operand must evaluate to a music, since run_value fills the handle according to its
// type.
Music music_operand() {
    Music m;
    run_value(m);
    return m;
}

// A file without a usable music yields the empty music; read_music drops the reason but the file
// error flag stays raised.
void op_file_music(Music& result) {
    result = read_music(file_state());
}

void op_write_music() {
    write_music(file_state(), *music_operand().get());
}

void op_music_play() {
    // The handle stays in a local for the length of the call, because the player takes the record
    // by reference.
    const Music m = music_operand();
    music_player().open_and_play(*m.get(), false);
}

void op_music_loop() {
    const Music m = music_operand();
    music_player().open_and_play(*m.get(), true);
}

void op_music_stop() {
    music_player().stop_and_unpause();
}

void op_music_pause_set() {
    music_player().set_paused(run_logic() != 0);
}
void op_music_pause_toggle() {
    music_player().toggle_pause();
}
uint8_t op_music_paused() {
    return music_player().paused() ? 1 : 0;
}

// A paused music still counts as playing: the answer is whether one is open, which ends with a
// stop or with the end of a music that does not loop.
uint8_t op_music_playing() {
    return music_player().is_open() ? 1 : 0;
}

void op_music_seek() {
    // Seconds here, milliseconds in the player: 2.5 is passed on as 2500, and the player limits it
    // to the length.
    const double seconds = static_cast<double>(run_number());
    music_player().seek(integer_operand(seconds * 1000));
}
// The position is the one stored by the last tick or seek, so it does not change between ticks on
// its own.
long double op_music_position() {
    return music_player().position_ms() / 1000.0L;
}
// With no music open the player's length is kNoLength, so the answer is 86400 seconds.
long double op_music_length() {
    return music_player().length_ms() / 1000.0L;
}

constexpr ResultType kN = ResultType::kNumber, kL = ResultType::kLogic, kM = ResultType::kMusic,
                     kC = ResultType::kCommand;

}  // namespace

// The forms are static because register_form is given their addresses. One id can serve several
// result types: music_position seeks as a command and reads as a number.
void register_music_elements() {
    using forms::leaf, forms::optional, forms::single;
    static const ElementForm file_read = leaf(Callback::of(op_file_music));
    static const ElementForm file_write = single(Callback(op_write_music), kM);
    static const ElementForm play = single(Callback(op_music_play), kM);
    static const ElementForm loop = single(Callback(op_music_loop), kM);
    static const ElementForm stop = leaf(Callback(op_music_stop));
    // The first callback reads a logic operand and the second reads none, so a bare music_pause
    // toggles.
    static const ElementForm pause =
        optional(Callback(op_music_pause_set), Callback(op_music_pause_toggle), kL);
    static const ElementForm paused = leaf(Callback(op_music_paused));
    static const ElementForm playing = leaf(Callback(op_music_playing));
    static const ElementForm seek = single(Callback(op_music_seek), kN);
    static const ElementForm position = leaf(Callback(op_music_position));
    static const ElementForm length = leaf(Callback(op_music_length));

    register_form(id("file_music"), kM, &file_read);
    register_form(id("file_music"), kC, &file_write);
    register_form(id("music_play"), kC, &play);
    register_form(id("music_loop"), kC, &loop);
    register_form(id("music_stop"), kC, &stop);
    register_form(id("music_pause"), kC, &pause);
    register_form(id("music_pause"), kL, &paused);
    register_form(id("music_playing"), kL, &playing);
    register_form(id("music_position"), kC, &seek);
    register_form(id("music_position"), kN, &position);
    register_form(id("music_length"), kN, &length);
}

void music_tick() {
    music_player().tick();
}

void stop_music() {
    music_player().shutdown();
}

// The device number goes along so that the player can drop a notice from a music it has already
// closed.
void music_done(uint32_t device) {
    music_player().completion_notice(device);
}

}  // namespace kv
