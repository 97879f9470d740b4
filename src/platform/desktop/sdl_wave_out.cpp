/*
 * Plays sound blocks through an SDL audio device by queueing bytes and polling how many remain.
 * open picks the format, either plain PCM or a decoder giving 16-bit samples, and starts the
 * device; write queues a block and notes where it ends in the running byte count. done and
 * position compare that count with what SDL still holds, so no callback or second thread touches
 * this state.
 */
#include "platform/desktop/sdl_wave_out.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

namespace kv {

namespace {

// The sound libraries below SDL print their own complaints when a machine has
// no sound card; a failed open is no error of the program's, so they are
// kept off the program's standard error while the device is opened.
class QuietStandardError {
  public:
    // Keeps a duplicate of standard error so the destructor can put it back; if duplicating fails,
    // standard error is left as it is.
    QuietStandardError() : saved_(dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_;
};

}  // namespace

SdlWaveOut::~SdlWaveOut() {
    close();
    if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlWaveOut::open(std::span<const uint8_t> format) {
    if (device_ != 0) return false;  // busy
    WaveFormatHeader h;
    if (!read_format_header(format, h)) return false;
    SDL_AudioSpec want{};
    decoder_.reset();
    if (h.tag == kFormatPcm) {
        if (h.channels < 1 || h.channels > 2 || (h.bits != 8 && h.bits != 16) || h.rate < 100 ||
            h.rate > 200000)
            return false;
        want.freq = static_cast<int>(h.rate);
        want.channels = static_cast<Uint8>(h.channels);
        want.format = h.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        // Bytes of one sample for every channel: 16 bits in stereo give 16 / 8 * 2 = 4.
        frame_bytes_ = h.bits / 8 * h.channels;
    } else {
        decoder_ = open_stream_decoder(format);
        if (!decoder_) return false;
        want.freq = decoder_->format().rate;
        want.channels = static_cast<Uint8>(decoder_->format().channels);
        want.format = AUDIO_S16SYS;
        frame_bytes_ = 2 * decoder_->format().channels;
    }
    want.samples = 1024;
    want.callback = nullptr;  // queued audio: the device is polled
    {
        QuietStandardError quiet;
        // The audio subsystem is started once and kept through later closes and opens; the
        // destructor shuts it down. A failed start is tried again at the next open.
        if (!audio_started_ && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) audio_started_ = true;
        // SDL converts to what the hardware takes; no change of the format is asked for.
        if (audio_started_) device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    }
    if (device_ == 0) {
        // Told once standard error is back.
        if (no_device_) no_device_();
        return false;
    }
    queued_ = 0;
    for (int i = 0; i < kBuffers; ++i)
        busy_[i] = false;
    // SDL opens a device paused, so it must be released before anything is heard.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlWaveOut::close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    decoder_.reset();
    for (int i = 0; i < kBuffers; ++i)
        busy_[i] = false;
}

uint64_t SdlWaveOut::consumed() const {
    // What was queued less what still waits is what the device has taken: 12000 queued with 4000
    // waiting gives 8000. The comparison keeps the unsigned subtraction from wrapping.
    const uint64_t waiting = device_ ? SDL_GetQueuedAudioSize(device_) : 0;
    return waiting < queued_ ? queued_ - waiting : 0;
}

bool SdlWaveOut::write(int slot, std::span<const uint8_t> bytes) {
    if (device_ == 0 || slot < 0 || slot >= kBuffers || busy_[slot]) return false;
    const void* data = bytes.data();
    size_t length = bytes.size();
    if (decoder_) {
        decoded_.clear();
        decoder_->feed(bytes, decoded_);
        data = decoded_.data();
        // Decoded samples are 16 bits wide, hence two bytes each.
        length = decoded_.size() * 2;
    }
    // Drops an incomplete last frame, which would shift the channels of all that follows: 10 bytes
    // at 4 a frame become 8.
    length -= length % static_cast<size_t>(frame_bytes_);
    if (length > 0 && SDL_QueueAudio(device_, data, static_cast<Uint32>(length)) != 0) return false;
    queued_ += length;
    // The slot is done once consumption reaches this total. After blocks of 4000 and 2000 bytes
    // the slots end at 4000 and 6000; an empty block ends where the one before it does.
    slot_end_[slot] = queued_;
    busy_[slot] = true;
    return true;
}

bool SdlWaveOut::done(int slot) {
    if (slot < 0 || slot >= kBuffers) return true;
    // A slot is freed only when asked about here, or by open, close or reset; until then write
    // refuses it.
    if (busy_[slot] && consumed() >= slot_end_[slot]) busy_[slot] = false;
    return !busy_[slot];
}

void SdlWaveOut::pause() {
    if (device_) SDL_PauseAudioDevice(device_, 1);
}

void SdlWaveOut::restart() {
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

void SdlWaveOut::reset() {
    if (device_ == 0) return;
    SDL_ClearQueuedAudio(device_);
    // The count restarts with the emptied queue, so position begins again at zero and all slots
    // are free.
    queued_ = 0;
    for (int i = 0; i < kBuffers; ++i)
        busy_[i] = false;
    if (decoder_) decoder_->restart();
}

uint64_t SdlWaveOut::position() {
    // Bytes become frames: 4096 bytes at 4 a frame are position 1024.
    return consumed() / static_cast<uint64_t>(frame_bytes_);
}

}  // namespace kv
