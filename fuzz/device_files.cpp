// Fuzzes the files that describe simulated devices (`--cd DISC`, `--mixer
// FILE`), which a user hands over and which may hold anything.
// Input: one byte that chooses the reader ('M': the mixer, anything else: the
// disc), then the file's bytes.
// Checks that a disc that is accepted keeps the reader's limits and that the
// CD player runs on it, and that the mixer cursor walks every device, line,
// control and item of an accepted mixer file with values in 0 ... 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audio/cd_player.h"
#include "audio/mixer_cursor.h"
#include "platform/simulated_cd_drive.h"
#include "platform/simulated_mixer.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

class StepClock final : public kv::Clock {
  public:
    uint64_t now_ms() override { return now; }
    kv::LocalTime local_time() override { return {}; }
    bool set_wall_clock(kv::FileTime) override { return false; }
    uint64_t now = 0;
};

void play_disc(const std::vector<uint32_t>& tracks) {
    check(!tracks.empty() && tracks.size() <= 99);
    uint64_t total = 0;
    for (uint32_t t : tracks) {
        check(t > 0);
        total += t;
    }
    check(total <= 86400000);
    StepClock clock;
    kv::SimulatedCdDrive drive(clock, tracks);
    kv::CdPlayer player(drive);
    const double places[] = {-5, 0, 0.001, 61.5, 1e9, -1e300};
    for (int32_t track : {0, 1, 15, -7, INT32_MIN}) {
        player.play_track(track);
        for (double s : places) {
            player.set_track_position(s);
            player.set_disc_position(s);
            for (int i = 0; i < 20; ++i) {
                clock.now += 55000;
                player.tick();
            }
            check(player.refresh());
            check(player.track() >= 1 && player.track() <= player.tracks());
            check(player.disc_position_ms() >= 0 &&
                  player.disc_position_ms() <= player.disc_length_ms());
            check(player.track_position_ms() >= 0 &&
                  player.track_position_ms() <= player.track_length_ms());
        }
        player.go_to_track(track);
        player.toggle_pause();
        player.stop();
    }
}

void walk_mixer(kv::SimulatedMixerSetup setup) {
    kv::SimulatedMixer mixer(std::move(setup));
    kv::MixerCursor cursor(mixer);
    cursor.first_use();
    const std::vector<std::string> devices = mixer.devices();
    for (size_t d = 0; d < devices.size() && d < 8; ++d) {
        cursor.select_device_named(devices[d]);
        for (const kv::MixerLine& dest : mixer.destinations()) {
            std::vector<const kv::MixerLine*> lines{&dest};
            for (const kv::MixerLine& s : dest.sources) lines.push_back(&s);
            cursor.select_destination_named(dest.name);
            for (const kv::MixerLine* line : lines) {
                cursor.select_line_of_type(line->component_type);
                for (const kv::MixerControl& c : mixer.controls(line->id)) {
                    cursor.select_control_of_type(c.type);
                    for (int32_t channel : {-1, 0, 1, 40}) {
                        cursor.select_channel(channel);
                        for (const std::string& item : c.item_names) {
                            cursor.select_item_named(item);
                            for (double x : {0.0, 0.4, 0.5, 0.6, 1.0, -3.0}) {
                                cursor.set_value(x);
                                const double v = cursor.value();
                                check(v >= 0 && v <= 1);
                            }
                        }
                        cursor.set_value(0.5);
                        const double v = cursor.value();
                        check(v >= 0 && v <= 1);
                    }
                }
            }
        }
    }
    cursor.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The bytes in a string of their own exact size, so that reading past them is caught.
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] == 'M') {
        kv::Result<kv::SimulatedMixerSetup> setup = kv::parse_mixer_setup(bytes);
        if (setup) walk_mixer(std::move(*setup));
        else check(!setup.error().empty() && setup.error().find('\n') == std::string::npos);
    } else {
        kv::Result<std::vector<uint32_t>> disc = kv::parse_cd_disc(bytes);
        if (disc) play_disc(*disc);
        else check(!disc.error().empty());
    }
    return 0;
}
