#pragma once
// The runtime's MIDI sequencer, the music part of every backend. The music's
// time is the host's clock (virtual time headless): position, end and seeks
// follow the file's own tempo map (midi_sequence.h), so a headless run knows
// them exactly. With an output the music is also rendered: a synthesiser
// (midi_synth.h) plays the file's messages into the music producer's wave
// device of the sound output, three buffers ahead of the position, refilled
// whenever the position is asked (every timer tick). Without one only the
// timeline runs.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/midi_sequence.h"
#include "platform/midi_synth.h"
#include "platform/music_out.h"
#include "platform/wave_out.h"

namespace kv {

struct MidiPlayerParts {
    Clock& clock;
    MessageQueue& messages;  // the completion notices go here
    // The device the music is rendered into, and the synthesiser's maker;
    // both null: the music is not rendered.
    WaveOut* output = nullptr;
    MidiSynthMaker make_synth = nullptr;
    int32_t rate = 22050;
    // When rendering: an open that finds no synthesiser or no device fails
    // (`required`), or plays the timeline alone, unheard.
    bool rendering_required = true;
    // Called once when the music cannot be heard (no synthesiser), with why.
    void (*unheard)(const std::string& why) = nullptr;
};

class MidiPlayer final : public MusicOut {
  public:
    static constexpr size_t kBufferFrames = 4096;

    explicit MidiPlayer(const MidiPlayerParts& parts) : parts_(parts) {}
    ~MidiPlayer() override;

    uint32_t open(const std::string& path) override;
    void close() override;
    bool play() override;
    void pause() override;
    void seek(uint32_t ms) override;
    std::optional<uint32_t> position_ms() override;
    uint32_t length_ms() override { return open_ ? length_ : 0; }

    bool playing() const { return playing_; }
    bool rendering() const { return rendering_; }

  private:
    uint32_t now_position();
    bool ensure_synth();
    // Renders into every done buffer, up to the music's end.
    void fill();
    // Puts the synthesiser where the music is at `us`: silent, with the
    // programs, controllers and system messages before it.
    void chase(uint64_t us);
    void dispatch(const MidiEvent& e);
    uint64_t frame_of(uint64_t us) const;

    MidiPlayerParts parts_;
    uint32_t serial_ = 0;
    bool open_ = false;
    bool playing_ = false;
    uint32_t device_ = 0;
    MidiSequence sequence_;
    uint32_t length_ = 0;
    uint32_t position_ = 0;   // while paused; the start of the play otherwise
    uint64_t started_ms_ = 0;  // the clock when the play started

    // Rendering.
    std::unique_ptr<MidiSynth> synth_;
    bool synth_failed_ = false;
    bool rendering_ = false;
    uint64_t next_frame_ = 0;  // the next frame to render, from the music's start
    size_t next_event_ = 0;
    std::vector<int16_t> buffers_[WaveOut::kBuffers];
};

}  // namespace kv
