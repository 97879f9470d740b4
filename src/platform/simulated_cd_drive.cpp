/*
 * Turns a text of track lengths into a disc and plays it against the run's clock, with no timer or
 * thread behind it. Parsing gives whole milliseconds, the constructor adds them up into a table of
 * start times, and places are worked out from that table. The position is stored with the clock
 * reading it belongs to and is brought forward by advance() when a method needs it. Moves end in
 * go(), which checks the range and picks the mode.
 */
#include "platform/simulated_cd_drive.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/runner_files.h"

namespace kv {

namespace {

constexpr size_t kMaxTracks = 99;
// With the 2000 ms start this keeps the end of a parsed disc near 86402000 ms at most, so the
// casts to uint32_t in disc() and disc_position_ms() lose nothing.
constexpr double kMaxDiscSeconds = 86400;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Seconds as written: digits with an optional decimal part, nothing else.
bool parse_seconds(std::string_view s, double& seconds) {
    size_t digits = 0, dots = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++dots;
        else
            return false;
    }
    // Passes "245.5", ".5" and "5." but not "." or "1.2.3". The loop let no sign, exponent or
    // letter through.
    if (digits == 0 || dots > 1 || s.size() > 32) return false;
    const std::string text(s);
    errno = 0;
    seconds = std::strtod(text.c_str(), nullptr);
    return errno == 0 && std::isfinite(seconds);
}

}  // namespace

Result<std::vector<uint32_t>> parse_cd_disc(std::string_view text) {
    std::vector<uint32_t> tracks;
    double total = 0;
    size_t line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::string where = "line " + std::to_string(line_number) + ": ";
        double seconds = 0;
        if (!parse_seconds(line, seconds))
            return failure(where + "a track's length in seconds was expected (such as 245.5)");
        const double ms = std::round(seconds * 1000);
        if (ms < 1) return failure(where + "a track lasts more than 0 seconds");
        if (tracks.size() == kMaxTracks)
            return failure(where + "a disc holds at most " + std::to_string(kMaxTracks) +
                           " tracks");
        // Adds the rounded length, the one the track table will use. The limit is checked before
        // the cast below, which a huge length would overflow.
        total += ms / 1000;
        if (total > kMaxDiscSeconds) return failure(where + "a disc lasts at most 24 hours");
        tracks.push_back(static_cast<uint32_t>(ms));
    }
    if (tracks.empty()) return failure("no track: one line per track gives its length in seconds");
    return tracks;
}

Result<std::vector<uint32_t>> read_cd_disc(const std::string& path) {
    Result<std::string> text = read_runner_file(path);
    if (!text) return failure(path + ": " + text.error());
    Result<std::vector<uint32_t>> disc = parse_cd_disc(*text);
    if (!disc) return failure(path + ": " + disc.error());
    return disc;
}

// Lengths of 1000 and 2000 ms give the table 2000, 3000, 5000: two starts and the disc's end. The
// clock is kept by reference and must outlive the drive.
SimulatedCdDrive::SimulatedCdDrive(Clock& clock, std::vector<uint32_t> track_ms)
    : clock_(clock), track_ms_(std::move(track_ms)) {
    uint64_t at = kStartMs;
    for (uint32_t ms : track_ms_) {
        track_start_.push_back(at);
        at += ms;
    }
    track_start_.push_back(at);
    since_ms_ = clock_.now_ms();
}

void SimulatedCdDrive::advance() {
    const uint64_t now = clock_.now_ms();
    if (mode_ == CdMode::playing) {
        position_ms_ += now - since_ms_;
        if (position_ms_ >= end_ms()) {
            position_ms_ = end_ms();
            mode_ = CdMode::stopped;
        }
    }
    // Moved on in each mode, so that time spent paused or stopped is not added once playing goes
    // on.
    since_ms_ = now;
}

std::optional<CdMode> SimulatedCdDrive::mode() {
    if (door_open_) return CdMode::door_open;
    advance();
    return mode_;
}

std::optional<CdDisc> SimulatedCdDrive::disc() {
    if (door_open_) return std::nullopt;
    return CdDisc{.start_ms = kStartMs,
                  .length_ms = static_cast<uint32_t>(end_ms() - kStartMs),
                  .tracks = static_cast<uint32_t>(track_ms_.size())};
}

std::optional<uint32_t> SimulatedCdDrive::track_length_ms(uint32_t track) {
    if (door_open_ || track < 1 || track > track_ms_.size()) return std::nullopt;
    return track_ms_[track - 1];
}

std::optional<uint32_t> SimulatedCdDrive::disc_position_ms() {
    if (door_open_) return std::nullopt;
    advance();
    return static_cast<uint32_t>(position_ms_);
}

std::optional<CdPlace> SimulatedCdDrive::track_position() {
    if (door_open_) return std::nullopt;
    advance();
    // The last track that starts at or before the position (before the
    // first track: its start). At the disc's end: the end of the last track.
    const auto after = std::upper_bound(track_start_.begin(), track_start_.end() - 1, position_ms_);
    // The search leaves out the table's last entry, so the disc's end still belongs to the last
    // track. With 2000, 3000, 5000 a position of 3500 gives index 1, which is track 2, and 500 ms
    // into it.
    const size_t index = after == track_start_.begin() ? 0 : (after - track_start_.begin()) - 1;
    const uint64_t into = position_ms_ - std::min(position_ms_, track_start_[index]);
    return CdPlace{.track = static_cast<uint32_t>(index + 1),
                   .frame = static_cast<uint32_t>(into * kCdFramesPerSecond / 1000)};
}

std::optional<uint64_t> SimulatedCdDrive::place_ms(CdPlace place) const {
    if (place.track < 1 || place.track > track_ms_.size()) return std::nullopt;
    // The frame's first millisecond (so that the place reads back as the
    // same frame), held inside the track: a place past its end is its last
    // frame.
    const uint64_t length = track_ms_[place.track - 1];
    // Rounded up, so a part frame at the end counts: at 75 frames a second, a track of 1000 ms
    // ends with frame 74. Needs a length of at least 1 ms, as the parser ensures.
    const uint64_t last_frame = (length * kCdFramesPerSecond + 999) / 1000 - 1;
    const uint64_t frame = std::min<uint64_t>(place.frame, last_frame);
    // Also rounded up: at 75 frames a second frame 1 starts at 13.33 ms and gives 14, which
    // track_position() turns back into frame 1, while 13 would give frame 0.
    const uint64_t into = (frame * 1000 + kCdFramesPerSecond - 1) / kCdFramesPerSecond;
    return track_start_[place.track - 1] + into;
}

// advance() runs first so that time before the move is not counted as playing from the new place.
// A move to the disc's end succeeds but leaves the drive stopped.
bool SimulatedCdDrive::go(uint64_t to_ms, bool playing) {
    if (door_open_) return false;
    advance();
    if (to_ms < kStartMs || to_ms > end_ms()) return false;
    position_ms_ = to_ms;
    mode_ = playing && to_ms < end_ms() ? CdMode::playing : CdMode::stopped;
    return true;
}

bool SimulatedCdDrive::play(CdPlace from) {
    const std::optional<uint64_t> at = place_ms(from);
    return at && go(*at, true);
}

bool SimulatedCdDrive::seek(CdPlace to) {
    const std::optional<uint64_t> at = place_ms(to);
    return at && go(*at, false);
}

bool SimulatedCdDrive::play_disc(uint32_t from_ms) {
    return go(from_ms, true);
}

bool SimulatedCdDrive::seek_disc(uint32_t to_ms) {
    return go(to_ms, false);
}

bool SimulatedCdDrive::resume() {
    if (door_open_) return false;
    // Needed before position_ms_ is read for the call: go() would bring it up only after the
    // argument is taken, and a playing disc would jump back.
    advance();
    return go(position_ms_, true);
}

void SimulatedCdDrive::pause() {
    if (door_open_) return;
    advance();
    if (mode_ == CdMode::playing) mode_ = CdMode::paused;
}

void SimulatedCdDrive::stop() {
    if (door_open_) return;
    advance();
    mode_ = CdMode::stopped;
}

void SimulatedCdDrive::set_door(bool open) {
    advance();
    if (open == door_open_) return;
    door_open_ = open;
    // Opening stops the disc; closing puts it back, at its start.
    mode_ = CdMode::stopped;
    position_ms_ = kStartMs;
}

}  // namespace kv
