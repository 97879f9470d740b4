// The elements of sounds: the functions that yield sounds, the queries of a
// sound, sound files and the playback commands. Each is a thin callback over
// the operations (sound_ops.h, sound_file.h) and the engine (sound_engine.h).
#include "audio/sound_elements.h"

#include "audio/sound_engine.h"
#include "audio/sound_file.h"
#include "audio/sound_ops.h"
#include "core/catalogue.h"
#include "core/element_form.h"
#include "core/exec.h"
#include "core/timer_tick.h"
#include "library/file_state.h"
#include "library/integer_operand.h"

namespace kv {

namespace {

double number() {
    return static_cast<double>(run_number());
}

// --- functions that yield a sound -------------------------------------------------

void op_file_sound(Sound& result) {
    result = read_sound(file_state());
}

// Turns a conversion that works in place into a callback: the operand is evaluated straight into
// the result and changed there. The conversion is a template argument, so each one becomes a plain
// function that needs no stored state.
template <void (*kConvert)(Sound&)>
void op_convert(Sound& result) {
    run_value(result);
    kConvert(result);
}

// Binds the rate at compile time, which gives resample the one-argument shape that op_convert
// expects.
template <int32_t kRate>
void resample_to(Sound& s) {
    resample(s, kRate);
}

void op_sound_add(Sound& result) {
    // data1 holds the number of sounds after the first, so 2 joins three sounds. With 0 or less
    // the first one is returned alone.
    int32_t more = self().data1;
    run_value(result);
    while (more-- > 0) {
        // A new handle in each round, because append takes over the one it is given.
        Sound next;
        run_value(next);
        append(result, std::move(next));
    }
}

// The callback of the add form for a single operand, which is handed through with nothing
// appended.
void op_sound_pass(Sound& result) {
    run_value(result);
}

void op_sound_speed(Sound& result) {
    run_value(result);
    change_speed(result, number());
}

void op_sound_tone(Sound& result) {
    // Separate statements fix the order of evaluation. Written as arguments of one call, the two
    // reads could happen in either order and swap frequency and length.
    const double frequency = number();
    const double seconds = number();
    make_tone(result, frequency, seconds);
}

// --- queries -------------------------------------------------------------------------

Sound sound_operand() {
    Sound s;
    run_value(s);
    return s;
}

long double op_sound_bits() {
    // The temporary handle lives until the end of the full expression, so the record is still held
    // while the field is read.
    return sound_operand()->bits;
}
long double op_sound_rate() {
    return sound_operand()->rate;
}
uint8_t op_sound_is_stereo() {
    // A channel count other than 2 gives false.
    return sound_operand()->channels == 2 ? 1 : 0;
}
long double op_sound_length() {
    return sound_seconds(*sound_operand().get());
}

// --- files ---------------------------------------------------------------------------

void op_write_sound() {
    write_sound(file_state(), *sound_operand().get());
}

// --- playback ------------------------------------------------------------------------

void op_sound_play() {
    // The operands are read in the order of kPlayParams, one statement each. start takes them in
    // another order, with loops and restart ahead of volume, so the reads cannot move into the
    // call.
    const Sound sound = sound_operand();
    const double volume = number();
    const double balance = number();
    const double speed = number();
    // A count below 1 is allowed: the engine turns it into endless looping.
    const int32_t loops = integer_operand(number());
    const bool restart = run_logic() != 0;
    sound_engine().start(sound, loops, restart, volume, balance, speed);
}

void op_sound_stop_one() {
    // While PCM sounds are mixed this ends just the given sound and leaves the others playing; a
    // sound streamed alone is stopped together with the device.
    sound_engine().stop(sound_operand());
}
void op_sound_stop_all() {
    sound_engine().stop_all();
}

// No sound is named here: seek and position work on the engine's current sound, which is the one
// started last.
void op_sound_seek() {
    sound_engine().seek(number());
}
long double op_sound_position() {
    return sound_engine().position();
}

void op_sound_pause_set() {
    // The engine ignores a pause while its device is closed, so pausing ahead of the first sound
    // has no effect on it.
    sound_engine().pause(run_logic() != 0);
}
void op_sound_pause_toggle() {
    // The new state is worked out from the engine's own flag, so no second copy of it has to be
    // kept in step.
    sound_engine().pause(!sound_engine().paused());
}
uint8_t op_sound_paused() {
    return sound_engine().paused() ? 1 : 0;
}

// Asks about the device and not about channels, so the answer stays true after the last sound is
// mixed, until its buffers have played out and a refill closes the device.
uint8_t op_sound_playing_any() {
    return sound_engine().device_open() ? 1 : 0;
}
uint8_t op_sound_playing() {
    return sound_engine().playing(sound_operand()) ? 1 : 0;
}

constexpr ResultType kN = ResultType::kNumber, kL = ResultType::kLogic, kS = ResultType::kSound,
                     kC = ResultType::kCommand;

// The rows of these tables stand in the order in which the callbacks read their operands; moving a
// row means moving the matching read as well.
constexpr ParamSpec kSpeedParams[] = {{id("sound_speed_sound"), kS},
                                      {id("sound_speed_factor"), kN, 1}};
constexpr ParamSpec kToneParams[] = {{id("sound_tone_freq"), kN, 1000},
                                     {id("sound_tone_len"), kN, 1}};
constexpr ParamSpec kPlayParams[] = {
    {id("sound_play_sound"), kS},      {id("sound_play_volume"), kN, 1},
    {id("sound_play_balance"), kN, 0}, {id("sound_play_speed"), kN, 1},
    {id("sound_play_loop"), kN, 1},    {id("sound_play_stop"), kL, 0, true}};

}  // namespace

void register_sound_elements() {
    using forms::leaf, forms::list, forms::optional, forms::params, forms::single;
    // The parameter has an exact function type, which lets template instances such as
    // op_convert<to_8bit> be passed by name.
    auto sound = [](void (*fn)(Sound&)) { return Callback::of(fn); };

    static const ElementForm file_read = leaf(sound(op_file_sound));
    static const ElementForm file_write = single(Callback(op_write_sound), kS);
    static const ElementForm to8 = single(sound(op_convert<to_8bit>), kS);
    static const ElementForm to16 = single(sound(op_convert<to_16bit>), kS);
    static const ElementForm stereo = single(sound(op_convert<to_stereo>), kS);
    static const ElementForm mono = single(sound(op_convert<to_mono>), kS);
    static const ElementForm r11025 = single(sound(op_convert<resample_to<11025>>), kS);
    static const ElementForm r22050 = single(sound(op_convert<resample_to<22050>>), kS);
    static const ElementForm r44100 = single(sound(op_convert<resample_to<44100>>), kS);
    // Several operands go to op_sound_add, which reads their number from data1; a lone one goes to
    // op_sound_pass.
    static const ElementForm add = list(sound(op_sound_add), sound(op_sound_pass), kS);
    static const ElementForm speed = params(sound(op_sound_speed), kSpeedParams);
    static const ElementForm tone = params(sound(op_sound_tone), kToneParams);
    static const ElementForm copy = single(sound(op_convert<distinct_copy>), kS);
    static const ElementForm pcm = single(sound(op_convert<ensure_pcm>), kS);

    static const ElementForm bits = single(Callback(op_sound_bits), kS);
    static const ElementForm rate = single(Callback(op_sound_rate), kS);
    static const ElementForm is_stereo = single(Callback(op_sound_is_stereo), kS);
    static const ElementForm length = single(Callback(op_sound_length), kS);

    static const ElementForm play = params(Callback(op_sound_play), kPlayParams);
    // With an operand the given sound stops, without one all of them do. The forms for pause and
    // playing pair their callbacks in the same way.
    static const ElementForm stop =
        optional(Callback(op_sound_stop_one), Callback(op_sound_stop_all), kS);
    static const ElementForm seek = single(Callback(op_sound_seek), kN);
    static const ElementForm position = leaf(Callback(op_sound_position));
    static const ElementForm pause =
        optional(Callback(op_sound_pause_set), Callback(op_sound_pause_toggle), kL);
    static const ElementForm paused = leaf(Callback(op_sound_paused));
    static const ElementForm playing =
        optional(Callback(op_sound_playing), Callback(op_sound_playing_any), kS);

    // An id is registered once for each result type it can have: file_sound reads as a sound and
    // writes as a command, and sound_position reads as a number and seeks as a command.
    register_form(id("file_sound"), kS, &file_read);
    register_form(id("file_sound"), kC, &file_write);
    register_form(id("sound_8bit"), kS, &to8);
    register_form(id("sound_16bit"), kS, &to16);
    register_form(id("sound_stereo"), kS, &stereo);
    register_form(id("sound_mono"), kS, &mono);
    register_form(id("sound_11025"), kS, &r11025);
    register_form(id("sound_22050"), kS, &r22050);
    register_form(id("sound_44100"), kS, &r44100);
    register_form(id("sound_add"), kS, &add);
    register_form(id("sound_speed"), kS, &speed);
    register_form(id("sound_tone"), kS, &tone);
    register_form(id("sound_copy"), kS, &copy);
    register_form(id("sound_pcm"), kS, &pcm);
    register_form(id("sound_bits"), kN, &bits);
    register_form(id("sound_rate"), kN, &rate);
    register_form(id("sound_is_stereo"), kL, &is_stereo);
    register_form(id("sound_length"), kN, &length);
    register_form(id("sound_play"), kC, &play);
    register_form(id("sound_stop"), kC, &stop);
    register_form(id("sound_position"), kC, &seek);
    register_form(id("sound_position"), kN, &position);
    register_form(id("sound_pause"), kC, &pause);
    register_form(id("sound_pause"), kL, &paused);
    register_form(id("sound_playing"), kL, &playing);
}

// This has to run on ticks without sound too, because the engine's refill also counts down the
// lock-out after a failed open.
void refill_sound() {
    // Buffers go out silent while the Pause key holds the program.
    sound_engine().refill(program_paused());
}

// Works with nothing playing as well, since the engine resets and closes the device only if it is
// open.
void stop_sound() {
    sound_engine().stop_all();
}

}  // namespace kv
