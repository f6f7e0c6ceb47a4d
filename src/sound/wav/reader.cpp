/*
 * Opens a WAV image in memory and hands out its sound as 16-bit samples. wavefile_open checks the
 * headers, notes the format and the decoder in the reader, allocates one decoded block and starts
 * a converter to the file's own rate and channels. wavefile_read then alternates between
 * converting the frames of that block and decoding the next one, until the output is full or the
 * data ends. wavefile_set_output may change the converter in between.
 */
#include "sound/wav/reader.h"

#include <algorithm>
#include <new>

#include "common/bytes.h"
#include "sound/wav/converters.h"
#include "sound/wav/decoders.h"

namespace ovx {
namespace {

using Image = std::span<const uint8_t>;

constexpr size_t riff_header_size = 12, chunk_header_size = 8;
constexpr uint32_t lowest_rate = 8000, highest_rate = 96000;
constexpr uint32_t pcm_frames_per_block = 2048;

enum class Encoding : uint16_t { pcm = 0x01, ms_adpcm = 0x02, ima_adpcm = 0x11 };

// The start of the "fmt " chunk.
struct Format {
    // Loaded straight from the image, so the order and widths of the fields must stay those of the
    // file.
    Encoding encoding;
    uint16_t channels;
    uint32_t rate, bytes_per_second;
    uint16_t block_align, bits;
};

// What follows it for Microsoft ADPCM, before the pairs of coefficients.
struct MsAdpcmExtension {
    uint16_t size;  // of all that follows this field
    uint16_t frames_per_block;
    uint16_t pair_count;
};

struct Chunk {
    uint32_t id;
    Image body;  // cut to what the image holds
    bool whole;
};

// No padding is expected after a chunk of odd size.
Chunk take_chunk(Image& rest) {
    // Too few bytes for a header end the walk: rest is emptied, so the loop in parse stops.
    if (rest.size() < chunk_header_size) return {0, rest = {}, false};
    const auto id = load_le<uint32_t>(&rest[0]), size = load_le<uint32_t>(&rest[4]);
    // A chunk that claims 1000 bytes when 300 are left gets a body of 300 and is not whole. The
    // format chunk is then refused, but a data chunk is still played.
    const Image body = rest.subspan(chunk_header_size, std::min<size_t>(size, rest.size() - chunk_header_size));
    rest = rest.subspan(chunk_header_size + body.size());
    return {id, body, body.size() == size};
}

bool set_up_pcm(WavReader& reader, const Format& format) {
    reader.decode = wavefile_decode_pcm;
    reader.sample_bytes = format.bits / 8;
    reader.frames_per_block = pcm_frames_per_block;
    // The equality also makes block_align the size of a decoded frame, on which the copy into the
    // block buffer relies.
    return (format.bits == 8 || format.bits == 16) && format.block_align == reader.sample_bytes * format.channels;
}

bool set_up_msadpcm(WavReader& reader, const Format& format, Image more) {
    // msadpcm_frames subtracts the header size without a sign, so a smaller block must be refused
    // before it is called.
    if (format.bits != 4 || format.block_align < msadpcm_header_size * format.channels) return false;
    if (more.size() < sizeof(MsAdpcmExtension)) return false;
    const auto extension = load_le<MsAdpcmExtension>(more.data());
    const Image table = more.subspan(sizeof extension);
    const size_t table_size = extension.pair_count * 2 * sizeof(int16_t);
    // With 7 pairs the table has 28 bytes, and the size field must be at least 4 + 28 = 32.
    const size_t declared = sizeof extension - sizeof extension.size + table_size;
    if (table_size == 0 || table_size > table.size() || extension.size < declared) return false;

    reader.decode = wavefile_decode_msadpcm;
    reader.coefficients = table.first(table_size);
    // Counted from the full block, as the decoder does, so that the buffer has room for it. A
    // stereo block of 513 bytes decodes to 501 frames, while the header must declare 500, the
    // count for 256 bytes of one channel.
    reader.frames_per_block = msadpcm_frames(format.block_align, format.channels);
    return extension.frames_per_block == msadpcm_frames(format.block_align / format.channels, 1);
}

bool set_up_imaadpcm(WavReader& reader, const Format& format) {
    const uint32_t share = format.block_align / format.channels;
    reader.decode = wavefile_decode_imaadpcm;
    // A share of 256 bytes gives 1 + 252 * 2 = 505 frames. Below 4 the subtraction wraps round,
    // but the next line refuses such a share.
    reader.frames_per_block = 1 + (share - imaadpcm_header_size) * 2;
    return format.bits == 4 && share >= imaadpcm_header_size && share % imaadpcm_header_size == 0;
}

bool is_channel_count(uint32_t channels) { return channels == 1 || channels == 2; }
bool is_rate(uint32_t rate) { return rate >= lowest_rate && rate <= highest_rate; }

bool read_format(WavReader& reader, const Chunk& chunk) {
    if (chunk.id != four_cc("fmt ") || !chunk.whole || chunk.body.size() < sizeof(Format)) return false;
    const auto format = load_le<Format>(chunk.body.data());
    // Must come before the setup functions, which divide by the channel count.
    if (!is_channel_count(format.channels) || !is_rate(format.rate)) return false;

    reader.rate = format.rate;
    reader.channels = format.channels;
    reader.block_align = format.block_align;
    // ADPCM decodes to 16 bits; set_up_pcm replaces this with the width in the file.
    reader.sample_bytes = sizeof(int16_t);
    switch (format.encoding) {
        case Encoding::pcm: return set_up_pcm(reader, format);
        case Encoding::ms_adpcm: return set_up_msadpcm(reader, format, chunk.body.subspan(sizeof format));
        case Encoding::ima_adpcm: return set_up_imaadpcm(reader, format);
    }
    return false;
}

bool parse(WavReader& reader, Image image) {
    if (image.size() < riff_header_size || load_le<uint32_t>(&image[0]) != four_cc("RIFF")) return false;

    // MPEG audio, whose form is "RMP3", is refused with the rest.
    if (load_le<uint32_t>(&image[8]) != four_cc("WAVE")) return false;

    Image rest = image.subspan(riff_header_size);
    // The format must be the very first chunk. Others may stand between it and the data, and are
    // skipped.
    if (!read_format(reader, take_chunk(rest))) return false;
    while (!rest.empty()) {
        const Chunk chunk = take_chunk(rest);
        reader.data = chunk.body;
        if (chunk.id == four_cc("data")) return true;
    }
    return false;
}

size_t frame_bytes(const WavReader& reader) { return reader.channels * reader.sample_bytes; }

}  // namespace

// The reader keeps spans into the image for its data and coefficients, so the image must outlive
// it. Null means a format that is not accepted, or too little memory.
ScopedWavReader wavefile_open(std::span<const uint8_t> image) {
    ScopedWavReader reader(new (std::nothrow) WavReader{});
    if (!reader || !parse(*reader, image)) return nullptr;
    reader->block.reset(new (std::nothrow) uint8_t[reader->frames_per_block * frame_bytes(*reader)]);
    if (!reader->block) return nullptr;
    wavconv_start(*reader, reader->rate, reader->channels);
    return reader;
}

int wavefile_set_output(WavReader& reader, uint32_t rate, uint32_t channels) {
    // A refused request leaves the current converter as it was.
    if (!is_rate(rate) || !is_channel_count(channels)) return 1;
    wavconv_start(reader, rate, channels);
    return 0;
}

size_t wavefile_read(WavReader& reader, std::span<int16_t> output) {
    // Converts before it decodes, because the last call may have left frames in the block. Once
    // room is left over, those frames are used up and the block can be overwritten.
    std::span<int16_t> room = reader.convert(reader, output);
    while (!room.empty()) {
        reader.frames = {reader.block.get(), reader.decode(reader) * frame_bytes(reader)};
        if (reader.frames.empty()) break;
        room = reader.convert(reader, room);
    }
    // Counts samples, not frames. Less than the output's size means that the data has ended.
    return output.size() - room.size();
}

// Null is allowed, since delete ignores it.
void wavefile_close(WavReader* reader) { delete reader; }

}  // namespace ovx
