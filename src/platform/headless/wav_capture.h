#pragma once
// The captured sound output's file (--audio-out): a WAV file of 16-bit
// stereo frames at 22050 Hz that is complete at every moment. Its header is
// rewritten after every piece of data, so a run that is killed, or stopped by
// a full disk or the file size limit, leaves a file whose header gives the
// frames that reached it. The capture stops at a limit (a run waiting for
// hours would fill the disk with silence); what happens there, and a write
// that fails, is told through the notice, once.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace kv {

enum class CaptureEnd { limit_reached, write_failed };

class WavCapture {
  public:
    static constexpr int32_t kRate = 22050;
    static constexpr int kFrameBytes = 4;
    // The most a WAV file's 32-bit sizes can describe, in whole seconds.
    static constexpr uint32_t kMaxSeconds = 48000;
    static constexpr uint32_t kDefaultLimitSeconds = 600;
    // What a capture that ended early says: the end, and the reason of a
    // failed write.
    using Notice = std::function<void(CaptureEnd, const std::string& reason)>;

    WavCapture() = default;
    ~WavCapture();
    WavCapture(const WavCapture&) = delete;
    WavCapture& operator=(const WavCapture&) = delete;

    // Starts the file (a regular file or a new one) with an empty header.
    Result<void> open(const std::string& path, uint32_t limit_seconds, Notice notice);
    // Whether frames are still taken (open, below the limit, no failure).
    bool taking() const { return fd_ >= 0 && !stopped_; }
    // Appends frames (interleaved left, right) or silence; whatever lies
    // beyond the limit is dropped.
    void append(const int16_t* frames, uint64_t count);
    void append_silence(uint64_t count);
    // Closes the file; its header is already true.
    void close();

    uint64_t frames() const { return frames_; }

  private:
    // Writes whole frames of `bytes`; false (with the capture stopped and
    // told) when the file takes no more.
    bool write_frames(const uint8_t* bytes, uint64_t count);
    Result<void> write_header();
    void update_header();  // stops the capture when the header cannot be written
    void stop(CaptureEnd end, const std::string& reason);

    int fd_ = -1;
    bool stopped_ = false;
    uint64_t frames_ = 0;
    uint64_t limit_frames_ = 0;
    uint32_t limit_seconds_ = 0;
    Notice notice_;
};

}  // namespace kv
