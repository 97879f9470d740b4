/*
 * Turns blocks of frames and stretches of silence into a WAV file, with frames_ as the count that
 * both the limit and the header rest on. Both append methods cut their input to the room left,
 * pass it to write_frames in pieces and then have the header rewritten. The limit or a failed
 * write leads to stop, which refuses further frames but leaves the descriptor to close.
 */
#include "platform/headless/wav_capture.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/bytes.h"
#include "platform/runner_files.h"

namespace kv {

namespace {

constexpr int kHeaderBytes = 44;

}  // namespace

WavCapture::~WavCapture() {
    close();
}

Result<void> WavCapture::open(const std::string& path, uint32_t limit_seconds, Notice notice) {
    close();
    Result<int> fd = create_runner_file(path);
    if (!fd) return fd.failure();
    fd_ = *fd;
    stopped_ = false;
    frames_ = 0;
    // At the cap, 48000 s * 22050 frames * 4 bytes is 4233600000, which still fits the header's
    // 32-bit sizes with 36 added.
    limit_seconds_ = std::min(limit_seconds, kMaxSeconds);
    limit_frames_ = uint64_t{limit_seconds_} * kRate;
    notice_ = std::move(notice);
    uint8_t header[kHeaderBytes] = {};
    // These 44 bytes hold the header's place, so that the plain writes of write_frames land behind
    // it; write_header then fills it in at offset 0.
    if (Result<void> written = write_all(fd_, {reinterpret_cast<char*>(header), sizeof header});
        !written) {
        close();
        return written;
    }
    if (Result<void> header = write_header(); !header) {
        close();
        return header;
    }
    return {};
}

Result<void> WavCapture::write_header() {
    const auto bytes = static_cast<uint32_t>(frames_ * kFrameBytes);
    uint8_t h[kHeaderBytes];
    std::memcpy(h, "RIFF", 4);
    // This size leaves out the first 8 bytes of the file: one second of sound has 88200 data bytes
    // and gives 88236 here.
    store_u32(h + 4, bytes + 36);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    store_u32(h + 16, 16);
    store_u16(h + 20, 1);
    store_u16(h + 22, 2);
    store_u32(h + 24, kRate);
    store_u32(h + 28, kRate * kFrameBytes);
    store_u16(h + 32, kFrameBytes);
    store_u16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    store_u32(h + 40, bytes);
    // The header lies within what the file already holds, so this write
    // passes a full disk or the size limit (and fails only with the file).
    return write_all_at(fd_, {reinterpret_cast<char*>(h), sizeof h}, 0);
}

void WavCapture::update_header() {
    if (Result<void> written = write_header(); !written)
        stop(CaptureEnd::write_failed, written.error());
}

bool WavCapture::write_frames(const uint8_t* bytes, uint64_t count) {
    uint64_t left = count * kFrameBytes;
    while (left > 0) {
        const ssize_t n = ::write(fd_, bytes, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The text is taken before write_header runs, which may change errno. A write of 0
            // bytes sets no errno and counts as a full disk.
            const std::string reason = std::strerror(n < 0 ? errno : ENOSPC);
            // A part frame at the end is left out of the header's count.
            const auto whole = static_cast<uint64_t>(count * kFrameBytes - left) / kFrameBytes;
            // With 6383 of 16384 bytes left, 10001 went out: 2500 whole frames and one stray byte.
            frames_ += whole;
            (void)write_header();  // the data's failure is the one to tell
            stop(CaptureEnd::write_failed, reason);
            return false;
        }
        bytes += n;
        left -= static_cast<uint64_t>(n);
    }
    frames_ += count;
    return true;
}

void WavCapture::append(const int16_t* frames, uint64_t count) {
    if (!taking()) return;
    // Cannot wrap, as frames_ never passes the limit. With room for 50, a call with 100 writes 50
    // and stops the capture; a call with exactly 50 leaves it running until more is offered.
    const uint64_t room = limit_frames_ - frames_;
    const uint64_t take = std::min(count, room);
    // Little-endian on disk, whatever the machine.
    uint8_t buffer[16384];
    constexpr uint64_t kPerBuffer = sizeof buffer / kFrameBytes;
    for (uint64_t done = 0; done < take;) {
        const uint64_t n = std::min(take - done, kPerBuffer);
        for (uint64_t i = 0; i < 2 * n; ++i)
            store_u16(buffer + 2 * i, static_cast<uint16_t>(frames[2 * done + i]));
        if (!write_frames(buffer, n)) return;
        done += n;
    }
    update_header();
    if (take < count) stop(CaptureEnd::limit_reached, {});
}

void WavCapture::append_silence(uint64_t count) {
    if (!taking()) return;
    static const uint8_t zeros[65536] = {};
    constexpr uint64_t kPerBuffer = sizeof zeros / kFrameBytes;
    const uint64_t take = std::min(count, limit_frames_ - frames_);
    for (uint64_t done = 0; done < take;) {
        const uint64_t n = std::min(take - done, kPerBuffer);
        if (!write_frames(zeros, n)) return;
        done += n;
    }
    update_header();
    if (take < count) stop(CaptureEnd::limit_reached, {});
}

void WavCapture::stop(CaptureEnd end, const std::string& reason) {
    // The first end wins: after a failed header update, the limit check that follows in append
    // sends no second notice.
    if (stopped_) return;
    stopped_ = true;
    if (notice_) notice_(end, reason);
}

void WavCapture::close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace kv
