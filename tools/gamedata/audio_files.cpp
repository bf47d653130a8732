/*
 * Builds sound files in memory. EncodeWav16 writes the fixed 44-byte header followed by
 * little-endian samples. EncodeOgg feeds libvorbis the interleaved samples in chunks and pulls
 * each finished packet into an Ogg stream. The three header packets are flushed first, audio pages
 * follow as they fill, and a final flush writes the last partial page.
 */
#include "tools/gamedata/audio_files.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

namespace gamedata {
namespace {

void Put(std::vector<u8>& out, u32 v, int bytes)
{
    // Writes little-endian, low byte first: Put(out, 0x12345678, 4) appends 78 56 34 12.
    for (int i = 0; i < bytes; ++i)
        out.push_back(u8(v >> (8 * i)));
}

void PutTag(std::vector<u8>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(u8(tag[i]));
}

}  // namespace

std::vector<u8> EncodeWav16(const std::vector<i16>& samples, int channels, int rate)
{
    const u32 dataBytes = u32(samples.size() * 2);
    std::vector<u8> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 44 - 8 = 36 header bytes plus the
    // data.
    Put(out, dataBytes + 36, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, u32(channels), 2);
    Put(out, u32(rate), 4);
    // Byte rate and block align follow from 2 bytes per sample per channel.
    Put(out, u32(rate * channels * 2), 4);
    Put(out, u32(channels * 2), 2);
    Put(out, 16, 2);
    PutTag(out, "data");
    Put(out, dataBytes, 4);
    for (i16 s : samples)
        Put(out, u16(s), 2);
    return out;
}

std::vector<u8> EncodeOgg(const std::vector<i16>& samples, int channels, int rate, float quality, int serial)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // info is cleared before throwing because nothing else owns it yet.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error("libvorbisenc refuses the format");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ARTIST", "Aldervale");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::vector<u8> out;
    ogg_page page;
    auto writePage = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet id, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    while (ogg_stream_flush(&stream, &page))
        writePage();  // audio starts on a fresh page

    auto drain = [&] {
        // Each analysed block can release zero or more packets; pageout emits only full pages, so
        // partly filled pages wait for the final flush.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    writePage();
            }
        }
    };
    // A trailing sample that does not complete a frame is not encoded.
    const size_t frames = samples.size() / size_t(channels);
    constexpr size_t kChunk = 4096;
    for (size_t pos = 0; pos < frames;) {
        size_t n = std::min(kChunk, frames - pos);
        float** buffer = vorbis_analysis_buffer(&dsp, int(n));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = samples[(pos + i) * channels + c] / 32768.0f;
        vorbis_analysis_wrote(&dsp, int(n));
        pos += n;
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);  // end of stream
    drain();
    // Writes whatever the end-of-stream drain left on an unfinished page.
    while (ogg_stream_flush(&stream, &page))
        writePage();
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace gamedata
