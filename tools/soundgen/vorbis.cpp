/*
 * Encodes a mono float buffer as an Ogg Vorbis file in a single pass. Samples enter the analysis
 * state in chunks, come out as blocks, then packets, and are gathered into Ogg pages that go
 * straight to disk. The three header packets must precede any audio. A failed page write clears
 * `ok`, which stops the nested loops but still lets control reach the clean-up at the end.
 */
#include "vorbis.hpp"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace soundgen {
namespace {

// A fixed stream number, so the output does not change from run to run.
constexpr int kSerial = 0x4E534D55;

// A short write of either part gives false, and the body is not attempted once the header has
// failed.
bool WritePage(FILE* file, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) ==
               static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) ==
               static_cast<size_t>(page.body_len);
}

}  // namespace

bool WriteOggVorbis(const std::string& path, const Buffer& buf, int rate, float quality) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;

    vorbis_info info;
    vorbis_info_init(&info);
    // Only `info` has been set up here, so it is all this early return clears; the file closes
    // itself through its deleter.
    if (vorbis_encode_init_vbr(&info, 1, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "nightshift soundgen");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kSerial);

    bool ok = true;
    {
        ogg_packet header, commentHeader, codeHeader;
        vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &commentHeader);
        ogg_stream_packetin(&stream, &codeHeader);
        ogg_page page;
        // The headers get pages of their own, so audio starts on a fresh page.
        while (ok && ogg_stream_flush(&stream, &page) != 0) ok = WritePage(file.get(), page);
    }

    constexpr size_t kChunk = 4096;
    size_t done = 0;
    bool ended = false;
    while (ok && !ended) {
        // 10000 samples give chunks of 4096, 4096 and 1808, then 0, which signals the end; an
        // empty buffer signals it at once.
        size_t n = std::min(kChunk, buf.size() - done);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // end of the stream
        } else {
            float** channels = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            std::copy(buf.begin() + static_cast<std::ptrdiff_t>(done),
                      buf.begin() + static_cast<std::ptrdiff_t>(done + n), channels[0]);
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        // The encoder holds samples back for lookahead, so one chunk may yield no block or
        // several.
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                ogg_page page;
                while (ok && ogg_stream_pageout(&stream, &page) != 0) {
                    ok = WritePage(file.get(), page);
                    // The end-of-stream mark arrives with the last packet's page, so the outer
                    // loop runs until that page is out.
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
    }

    // Torn down in reverse order, since the block refers to `dsp` and `dsp` to `info`.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok;
}

}  // namespace soundgen
