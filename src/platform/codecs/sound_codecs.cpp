#include "platform/codecs/sound_codecs.h"

#include <algorithm>
#include <string>

#include "platform/bytes.h"
#include "platform/codecs/codec_modules.h"
#include "platform/library_module.h"
#include "platform/problem_report.h"

namespace kv {

namespace {

bool sndfile_takes(uint16_t tag) {
    // Plain PCM, tag 1, falls to the default and is refused. MPEG layer 3 is admitted separately
    // by suggest_pcm_format.
    switch (tag) {
        case 2:   // MS ADPCM
        case 3:   // IEEE float
        case 6:   // A-law
        case 7:   // mu-law
        case 17:  // IMA ADPCM
        case 49:  // GSM 6.10
            return true;
        default:
            return false;
    }
}

// The module's table, loaded at its first use; null (after one line that
// says why) when it cannot be loaded: its sounds then have no codec.
template <class Module>
const Module* codec_module(const char* name, const char* entry) {
    Result<const Module*> module = load_module<Module>(name, entry, kCodecModuleVersion);
    if (module) return *module;
    report_problem("kovra: the sound codec module " + module_file_name(name) +
                   " could not be loaded: " + module.error() +
                   "; its sounds are not played (reinstall kovra)");
    return nullptr;
}

const Mp3Module* mp3() {
    static const Mp3Module* module = codec_module<Mp3Module>("mp3", "kovra_mp3_module");
    return module;
}

const WavCodecModule* wav_codecs() {
    static const WavCodecModule* module =
        codec_module<WavCodecModule>("wav-codecs", "kovra_wav_codecs_module");
    return module;
}

}  // namespace

bool read_format_header(std::span<const uint8_t> header, WaveFormatHeader& out) {
    // The six fields fill bytes 0 to 15. A longer header is accepted and its remainder ignored
    // here; a shorter one leaves out unchanged.
    if (header.size() < 16) return false;
    const uint8_t* p = header.data();
    out = {load_u16(p),     load_u16(p + 2),  load_u32(p + 4),
           load_u32(p + 8), load_u16(p + 12), load_u16(p + 14)};
    return true;
}

bool suggest_pcm_format(std::span<const uint8_t> header, PcmFormat& out) {
    WaveFormatHeader h;
    if (!read_format_header(header, h)) return false;
    if (h.tag != kFormatMpegLayer3 && !sndfile_takes(h.tag)) return false;
    // The upper limit on the rate also makes the conversion to int32_t below exact.
    if (h.channels < 1 || h.channels > 2 || h.rate < 1 || h.rate > 1000000) return false;
    out = {static_cast<int32_t>(h.rate), h.channels, 16};
    return true;
}

bool decode_sound(std::span<const uint8_t> header, std::span<const uint8_t> stream,
                  const PcmFormat& target, std::vector<int16_t>& out) {
    out.clear();
    PcmFormat own;
    if (!suggest_pcm_format(header, own) || own.rate != target.rate ||
        own.channels != target.channels || target.bits != 16)
        return false;
    bool ok = false;
    if (load_u16(header.data()) == kFormatMpegLayer3) {
        if (const Mp3Module* m = mp3()) ok = m->decode(stream, target, out);
    } else {
        if (const WavCodecModule* m = wav_codecs()) ok = m->decode(header, stream, target, out);
    }
    if (!ok) out.clear();
    return ok;
}

std::unique_ptr<StreamDecoder> open_stream_decoder(std::span<const uint8_t> header) {
    PcmFormat format;
    if (!suggest_pcm_format(header, format)) return nullptr;
    WaveFormatHeader h;
    read_format_header(header, h);
    if (h.tag == kFormatMpegLayer3) {
        const Mp3Module* m = mp3();
        return m ? m->open_stream(format) : nullptr;
    }
    // Bytes are decoded in whole blocks, and never in less than a whole frame
    // of samples: a damaged header may give no block align, and a frame cut
    // in two would swap the channels of everything after it.
    const size_t frame = size_t{h.channels} * std::max<size_t>((h.bits + 7u) / 8u, 1);
    const size_t unit = h.block_align >= frame ? h.block_align : frame;
    const WavCodecModule* m = wav_codecs();
    return m ? m->open_stream(header, format, unit) : nullptr;
}

}  // namespace kv
