/*
 * Turns the bytes at the read offset into one sound record, and a record back into a WAV.
 * read_sound_file peeks at the first 36 bytes and hands them to read_wav or read_mp3, which share
 * a Reader holding the starting offset, so that a failure can rewind to it. PCM ends up as bare
 * samples, while other formats keep their format header in front of the stream, with header_size
 * marking where the stream begins. write_sound relies on that layout to split the two into chunks.
 */
#include "audio/sound_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/sound_ops.h"
#include "platform/bytes.h"
#include "platform/result.h"

namespace kv {

namespace {

constexpr uint32_t kLargestFormatChunk = 100000;

// The rates that a PCM WAV file plays at: the nearest of the three.
int32_t snapped_rate(uint32_t rate) {
    // Only the label changes and the samples are not resampled, so a 48000 Hz file plays at 44100,
    // slightly slower and lower. 33075, midway between the upper two rates, goes down.
    if (rate <= 16536) return 11025;
    if (rate <= 33075) return 22050;
    return 44100;
}

// 24- and 32-bit PCM keep their top 16 bits, so that they play as what they are.
void narrow_wide_pcm(Sound& s, int32_t stored_bits, int32_t channels) {
    const int32_t width = stored_bits / 8;
    // A partial frame at the end is dropped: 13 bytes of 24-bit stereo make 13 / 6 = 2 frames,
    // hence 8 bytes of output.
    const int32_t frames = s->size / (width * channels);
    Sound out = new_sound(frames * channels * 2);
    for (int32_t i = 0; i < frames * channels; ++i) {
        const uint8_t* sample = s->data + static_cast<int64_t>(i) * width;
        out->owned[2 * i] = sample[width - 2];
        out->owned[2 * i + 1] = sample[width - 1];
    }
    out->rate = s->rate;
    out->channels = channels;
    out->bits = 16;
    s = std::move(out);
}

struct Reader {
    FileState& files;
    int64_t start;
    int64_t file_size;

    // Clamped at 0, because skipping a chunk in read_wav can move the offset past the end of the
    // file.
    int64_t available() const { return std::max<int64_t>(file_size - files.read_offset(), 0); }
    // The file holds no sound: the error flag, and the read offset back at the start.
    Failure fail(std::string why) {
        files.raise_error();
        files.set_read_offset(start);
        return failure(std::move(why));
    }
};

// Expects the offset just behind the 36 bytes in head, and n as read_sound_file left it: 16 for a
// short format chunk, otherwise at least 18. It walks the chunks up to the first "data" one and
// returns from there; running out of chunks is a failure.
Result<Sound> read_wav(Reader& in, const uint8_t* head, uint32_t n, uint16_t tag) {
    FileState& files = in.files;
    const int64_t end = in.start + 8 + int64_t{load_u32(head + 4)};
    // The format header: the fields stored at bytes 20 ... 35, then the rest
    // of the format chunk.
    if (n - 16 > static_cast<uint64_t>(in.available()))
        return in.fail("the format chunk runs past the end of the file");
    std::vector<uint8_t> header(n);
    store_u16(header.data(), tag);
    std::memcpy(header.data() + 2, head + 22, 14);
    files.read_block(header.data() + 16, n - 16);
    // The count of extra bytes is derived from the chunk length, so that the two agree. It cannot
    // go negative, as read_sound_file has turned a chunk under 18 bytes into PCM.
    if (tag != kWaveFormatPcm) store_u16(header.data() + 16, n - 18);

    while (files.read_offset() < end) {
        if (in.available() < 8) break;
        uint8_t chunk[8];
        files.read_block(chunk, 8);
        const uint32_t length = load_u32(chunk + 4);
        if (length > INT32_MAX) return in.fail("a chunk with a negative length");
        if (std::memcmp(chunk, "data", 4) != 0) {
            files.set_read_offset(files.read_offset() + length);
            continue;
        }
        // A data chunk cut short by the end of the file gives what it holds
        // and, as any read past the end, raises the error flag.
        const auto bytes = static_cast<int32_t>(std::min<int64_t>(length, in.available()));
        if (bytes < int64_t{length}) files.raise_error();
        const uint16_t channels = load_u16(head + 22);
        const uint32_t rate = load_u32(head + 24);
        const uint16_t bits = load_u16(head + 34);
        Sound s;
        if (tag == kWaveFormatPcm) {
            s = new_sound(bytes);
            files.read_block(s->owned, static_cast<size_t>(bytes));
            s->rate = snapped_rate(rate);
            // Anything but 2 channels counts as mono, and anything but 16 bits as 8. For 24 and 32
            // bits this is provisional: narrow_wide_pcm replaces the record if the stored block
            // align fits packed samples, such as 6 for 24-bit stereo.
            s->channels = channels == 2 ? 2 : 1;
            s->bits = bits == 16 ? 16 : 8;
            if ((bits == 24 || bits == 32) && (channels == 1 || channels == 2) &&
                load_u16(head + 32) == bits / 8 * channels)
                narrow_wide_pcm(s, bits, channels);
        } else {
            if (int64_t{bytes} + n > INT32_MAX) return in.fail("more data than a sound holds");
            s = new_sound(static_cast<int32_t>(n) + bytes);
            std::memcpy(s->owned, header.data(), n);
            files.read_block(s->owned + n, static_cast<size_t>(bytes));
            s->rate = static_cast<int32_t>(rate & INT32_MAX);
            s->channels = channels;
            s->bits = bits;
            s->header_size = static_cast<int32_t>(n);
            s->format = tag;
        }
        // Jumps to the end that the RIFF length declares, past any chunks behind the data, so that
        // a following read starts after the whole WAV.
        files.set_read_offset(end);
        return s;
    }
    return in.fail("no data chunk");
}

// A tag of ID3 version 2 before the first frame: its length, else 0.
int64_t id3v2_length(const uint8_t* b) {
    if (std::memcmp(b, "ID3", 3) != 0 || (b[6] | b[7] | b[8] | b[9]) & 0x80) return 0;
    // Each byte carries 7 bits: 0, 0, 2, 1 give 2 * 128 + 1 = 257. The 10-byte tag header makes
    // that 267, and a footer, flagged by 0x10, 277.
    const int64_t size = int64_t{b[6]} << 21 | b[7] << 14 | b[8] << 7 | b[9];
    return 10 + size + ((b[5] & 0x10) ? 10 : 0);
}

// Checks one frame header only, then keeps everything from the start offset on as one undecoded
// stream, a leading ID3 tag included; ensure_pcm can decode it later.
Result<Sound> read_mp3(Reader& in, const uint8_t* head) {
    FileState& files = in.files;
    MpegFrameHeader frame;
    bool found = parse_mpeg_frame_header(head, frame);
    if (!found) {
        // A file that opens with an ID3 version 2 tag: the first frame follows it.
        const int64_t skip = id3v2_length(head);
        if (skip > 0 && skip + 4 <= in.file_size - in.start) {
            uint8_t after[4];
            files.set_read_offset(in.start + skip);
            files.read_block(after, 4);
            found = parse_mpeg_frame_header(after, frame);
        }
    }
    if (!found) return in.fail("neither a WAV file nor an MPEG layer III frame");
    const bool had_error = files.error();
    files.flush();
    // A flag that was already up says nothing about this flush, so only a fresh rise counts as a
    // failure.
    if (!had_error && files.error()) return in.fail("the write file could not be written");
    files.set_read_offset(in.start);
    const int64_t length = std::max<int64_t>(in.file_size - in.start, 0);
    if (length + kMpegFormatHeaderBytes > INT32_MAX) return in.fail("more data than a sound holds");
    // The format header precedes the stream, so the test for a closing tag asks for 30 + 128 = 158
    // bytes and never looks into the header.
    Sound s = new_sound(static_cast<int32_t>(length) + kMpegFormatHeaderBytes);
    s->rate = frame.rate;
    s->channels = frame.channels;
    s->bits = 0;
    s->format = 85;
    s->header_size = kMpegFormatHeaderBytes;
    make_mpeg_format_header(frame, s->owned);
    files.read_block(s->owned + kMpegFormatHeaderBytes, static_cast<size_t>(length));
    // An ID3 version 1 tag at the end is cut off (its bytes stay allocated).
    if (s->size >= 158 && std::memcmp(s->data + s->size - 128, "TAG", 3) == 0) s->size -= 128;
    return s;
}

}  // namespace

// The bytes FF FB 90 00 give version 1, layer III, rate index 0 for 44100, bit rate index 9 for
// 128 kilobits or 16000 bytes per second, and stereo. Reserved rates and bit rate indexes 0 and 15
// read as 0 from the tables and are refused at the end; out is written only on success.
bool parse_mpeg_frame_header(const uint8_t* b, MpegFrameHeader& out) {
    static constexpr int32_t kRates[4] = {44100, 48000, 32000, 0};
    static constexpr int32_t kKilobitsV1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                                112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int32_t kKilobitsV2[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                                64, 80, 96, 112, 128, 144, 160, 0};
    if (b[0] != 255) return false;
    const int high = b[1] >> 4;
    // 15: MPEG 1 or 2 (bit 3 tells which); 14: MPEG 2.5.
    if (high != 15 && !(high == 14 && !(b[1] & 8))) return false;
    if (((b[1] >> 1) & 3) != 1) return false;  // layer III
    MpegFrameHeader h;
    h.version = high == 14 ? 25 : (b[1] & 8) ? 1 : 2;
    h.rate = kRates[(b[2] >> 2) & 3];
    if (h.version == 2) h.rate /= 2;
    if (h.version == 25) h.rate /= 4;
    const int32_t kilobits = (h.version == 1 ? kKilobitsV1 : kKilobitsV2)[b[2] >> 4];
    h.bytes_per_second = kilobits / 8 * 1000;
    h.channels = (b[3] >> 6) == 3 ? 1 : 2;
    if (h.rate <= 0 || h.bytes_per_second == 0) return false;
    out = h;
    return true;
}

// Fills 30 bytes at p and divides by h.rate, so h must come from a successful
// parse_mpeg_frame_header.
void make_mpeg_format_header(const MpegFrameHeader& h, uint8_t* p) {
    const int32_t samples = h.version == 1 ? 288 * 2 : 288;
    store_u16(p, 85);
    store_u16(p + 2, static_cast<uint32_t>(h.channels));
    store_u32(p + 4, static_cast<uint32_t>(h.rate));
    store_u32(p + 8, static_cast<uint32_t>(h.bytes_per_second));
    store_u16(p + 12, 1);   // block align
    store_u16(p + 14, 0);   // bits
    store_u16(p + 16, 12);  // extra bytes
    store_u16(p + 18, 1);   // identifier: MPEG layer 3
    store_u32(p + 20, 2);   // padding off
    // For 128 kilobits in stereo at 44100 Hz this is 576 * 16000 * 2 / 44100 = 417, rounded down.
    store_u16(p + 24, static_cast<uint32_t>(samples * h.bytes_per_second * h.channels / h.rate));
    store_u16(p + 26, 1);     // frames per block
    store_u16(p + 28, 1393);  // codec delay
}

Sound read_sound(FileState& files) {
    Result<Sound> s = read_sound_file(files);
    return s ? std::move(*s) : Sound();
}

Result<Sound> read_sound_file(FileState& files) {
    Reader in{files, files.read_offset(), 0};
    in.file_size = files.read_file_size();
    if (!files.read_file_open()) return in.fail("the read file cannot be opened");
    // Zeroed, so that the fields a shorter file lacks read as 0 and the parsers may look at all 36
    // bytes.
    uint8_t head[36] = {};
    const auto got = static_cast<size_t>(std::min<int64_t>(in.available(), 36));
    files.read_block(head, got);
    uint32_t n = load_u32(head + 16);
    uint16_t tag = load_u16(head + 20);
    if (n < 18) {
        tag = kWaveFormatPcm;
        n = 16;
    }
    // A mismatch here still gives read_mp3 its try, whereas a failure inside read_wav is final.
    const bool wav = got == 36 && std::memcmp(head, "RIFF", 4) == 0 && load_u32(head + 4) > 35 &&
                     std::memcmp(head + 8, "WAVEfmt ", 8) == 0 && n <= kLargestFormatChunk;
    if (wav) return read_wav(in, head, n, tag);
    if (got < 4) return in.fail("too short for a sound file");
    return read_mp3(in, head);
}

void write_sound(FileState& files, const SoundRecord& s) {
    uint8_t head[44];
    std::memcpy(head, "RIFF", 4);
    std::memcpy(head + 8, "WAVEfmt ", 8);
    if (s.format == kWaveFormatPcm) {
        const int32_t align = block_align(s);
        store_u32(head + 4, static_cast<uint32_t>(s.size) + 36);
        store_u32(head + 16, 16);
        store_u16(head + 20, 1);
        store_u16(head + 22, static_cast<uint32_t>(s.channels));
        store_u32(head + 24, static_cast<uint32_t>(s.rate));
        store_u32(head + 28, static_cast<uint32_t>(align * s.rate));
        store_u16(head + 32, static_cast<uint32_t>(align));
        store_u16(head + 34, static_cast<uint32_t>(s.bits));
        std::memcpy(head + 36, "data", 4);
        store_u32(head + 40, static_cast<uint32_t>(s.size));
        files.write_block(head, 44);
        files.write_block(s.data, static_cast<size_t>(s.size));
        return;
    }
    const int32_t header = std::clamp(s.header_size, 0, s.size);
    // Counts what follows the first 8 bytes: a header of 30 and a stream of 1000 give 12 + 30 + 8
    // + 1000 = 1050, where 12 leads up to the header and 8 opens the data chunk. That is size +
    // 20.
    store_u32(head + 4, static_cast<uint32_t>(s.size) + 20);
    store_u32(head + 16, static_cast<uint32_t>(header));
    files.write_block(head, 20);
    files.write_block(s.data, static_cast<size_t>(header));
    uint8_t data[8];
    std::memcpy(data, "data", 4);
    store_u32(data + 4, static_cast<uint32_t>(s.size - header));
    files.write_block(data, 8);
    files.write_block(s.data + header, static_cast<size_t>(s.size - header));
}

}  // namespace kv
