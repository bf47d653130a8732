/*
 * These helpers read what OpenAL Soft's wave output writes and compare it with the game's own
 * sound sources. ReadWaveFile and RecordedFrames share ParseLayout to find the format and the data
 * chunk, while DecodeOgg decodes through libvorbisfile. Both produce mono Pcm, which Resample can
 * bring to a common rate. FindInRecording locates a source by FFT correlation at a quarter of the
 * rate, then checks exact correlation at full rate around four times that offset. FitTwo solves a
 * least-squares fit of a recording against two sources.
 */
#include "tests/bench/sound_recording.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace soundtest {
namespace {

// The top byte is widened to 32-bit unsigned before the shift, so a value of 0x80 or more cannot
// land in the sign bit of int.
u_int32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u_int32_t>(p[3]) << 24; }
unsigned Le16(const unsigned char* p) { return p[0] | p[1] << 8; }

// dataStart is the file offset of the first sample byte, and dataBytes the length of the sample
// data from there.
struct WaveLayout {
    int rate = 0, channels = 0, bits = 0;
    bool isFloat = false;
    size_t dataStart = 0, dataBytes = 0;
};

bool ParseLayout(const std::vector<unsigned char>& file, WaveLayout* w)
{
    // A RIFF header has "RIFF" at 0 and "WAVE" at 8; chunks follow from byte 12.
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return false;
    size_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= file.size()) {
        const unsigned char* chunk = file.data() + at;
        const size_t size = Le32(chunk + 4);
        // Offsets count from the chunk's 8-byte header: tag at 8, channels at 10, rate at 12 and
        // bits per sample at 22. The check requires the 16-byte basic fmt body to be inside the
        // file.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && at + 8 + 16 <= file.size()) {
            unsigned tag = Le16(chunk + 8);
            w->channels = static_cast<int>(Le16(chunk + 10));
            w->rate = static_cast<int>(Le32(chunk + 12));
            w->bits = static_cast<int>(Le16(chunk + 22));
            // For WAVE_FORMAT_EXTENSIBLE the real format code sits in the sub-format GUID, at byte
            // 24 of the body.
            if (tag == 0xFFFE && size >= 40 && at + 8 + 26 <= file.size())
                tag = Le16(chunk + 32);  // the sub-format's first two bytes
            w->isFloat = tag == 3;
            // Only integer PCM (1) and IEEE float (3) count as a usable format.
            haveFormat = tag == 1 || tag == 3;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            w->dataStart = at + 8;
            // While it is being written the size is not filled in yet: take what is there.
            const size_t left = file.size() - w->dataStart;
            w->dataBytes = size == 0 || size > left ? left : size;
            // Parsing stops at the first data chunk. It succeeds only if an fmt chunk came earlier
            // and gave 16-bit integer or 32-bit float samples.
            return haveFormat && w->channels > 0 && (w->bits == 16 || (w->isFloat && w->bits == 32));
        }
        // Chunks are padded to an even length, so a 5-byte chunk at offset 12 puts the next one at
        // 12 + 8 + 5 + 1 = 26.
        at += 8 + size + (size & 1);
    }
    return false;
}

// Reads at most limit bytes in 64 KiB blocks. A file that cannot be opened gives an empty vector,
// because the stream tests false before the first read.
std::vector<unsigned char> ReadBytes(const std::string& path, size_t limit = SIZE_MAX)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes;
    char buffer[65536];
    while (in && bytes.size() < limit) {
        in.read(buffer, static_cast<std::streamsize>(std::min(sizeof buffer, limit - bytes.size())));
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    }
    return bytes;
}

using Complex = std::complex<double>;

// An in-place iterative radix-2 FFT; n must be a power of two. The first loop applies the
// bit-reversal permutation, with j being i's reversed bits. For n = 8 it swaps 1 with 4 and 3 with
// 6, and leaves 2 in place.
void Fft(std::vector<Complex>& a, bool inverse)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        // The angle is negative for the forward transform and positive for the inverse; only the
        // inverse divides by n at the end.
        const double angle = 2 * M_PI / static_cast<double>(len) * (inverse ? 1 : -1);
        const Complex step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            Complex w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const Complex u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
    if (inverse)
        for (Complex& x : a)
            x /= static_cast<double>(n);
}

// Averages each block of four samples and drops up to three trailing ones, so 10 samples give 2.
std::vector<float> Quarter(const std::vector<float>& s)
{
    std::vector<float> out(s.size() / 4);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (s[4 * i] + s[4 * i + 1] + s[4 * i + 2] + s[4 * i + 3]) / 4;
    return out;
}

// Normalised correlation of the needle at every offset of the haystack, through the FFT.
Match SearchByFft(const std::vector<float>& hay, const std::vector<float>& needle)
{
    Match best;
    if (needle.empty() || hay.size() < needle.size())
        return best;
    // n is the smallest power of two at least hay + needle long, so the circular correlation never
    // wraps into an offset that is read. For example, 1000 and 300 give 2048.
    size_t n = 1;
    while (n < hay.size() + needle.size())
        n <<= 1;
    std::vector<Complex> h(n), k(n);
    std::copy(hay.begin(), hay.end(), h.begin());
    std::copy(needle.begin(), needle.end(), k.begin());
    Fft(h, false);
    Fft(k, false);
    // Multiplying by the conjugate turns the product into cross-correlation: after the inverse,
    // h[off] is the sum of needle[j] × hay[off + j].
    for (size_t i = 0; i < n; ++i)
        h[i] *= std::conj(k[i]);
    Fft(h, true);
    double needleEnergy = 0;
    for (float x : needle)
        needleEnergy += double(x) * x;
    // Prefix sums of the squared samples give any window's energy as one subtraction.
    std::vector<double> energy(hay.size() + 1, 0.0);
    for (size_t i = 0; i < hay.size(); ++i)
        energy[i + 1] = energy[i] + double(hay[i]) * hay[i];
    for (size_t off = 0; off + needle.size() <= hay.size(); ++off) {
        const double window = energy[off + needle.size()] - energy[off];
        // Silent windows, or a silent needle, are skipped. If everything is silent, the offset
        // stays −1.
        if (window <= 1e-12 || needleEnergy <= 1e-12)
            continue;
        const double score = h[off].real() / std::sqrt(window * needleEnergy);
        // best begins at score 0, so only positively correlated offsets can be picked.
        if (score > best.score) {
            best.score = score;
            best.offset = static_cast<long>(off);
        }
    }
    return best;
}

}  // namespace

std::string WaveOutputConfig(const std::string& wavePath)
{
    // The text asks for the wave driver writing stereo float at 44.1 kHz to wavePath, with
    // limiter, dither and HRTF off.
    return "[general]\ndrivers = wave\nchannels = stereo\nsample-type = float32\nfrequency = 44100\n"
           "output-limiter = false\ndither = false\nhrtf = false\n\n[wave]\nfile = " +
           wavePath + "\n";
}

Pcm ReadWaveFile(const std::string& path)
{
    Pcm pcm;
    const std::vector<unsigned char> file = ReadBytes(path);
    WaveLayout w;
    // On a file that does not parse, the result is an empty Pcm with rate 0.
    if (!ParseLayout(file, &w))
        return pcm;
    pcm.rate = w.rate;
    const size_t frameBytes = static_cast<size_t>(w.channels) * (w.bits / 8);
    // A trailing partial frame is dropped.
    const size_t frames = w.dataBytes / frameBytes;
    pcm.samples.resize(frames);
    const unsigned char* data = file.data() + w.dataStart;
    for (size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < w.channels; ++c) {
            const unsigned char* p = data + f * frameBytes + c * (w.bits / 8);
            if (w.isFloat) {
                float v;
                // The float is copied out byte by byte, so the data needs no alignment.
                std::memcpy(&v, p, 4);
                sum += v;
            } else {
                // 16-bit samples scale by 1/32768, so −32768 maps to exactly −1.
                sum += static_cast<int16_t>(Le16(p)) / 32768.0f;
            }
        }
        pcm.samples[f] = sum / static_cast<float>(w.channels);
    }
    return pcm;
}

// Only the first 4096 bytes are parsed, so the data chunk must begin within them. The frame count
// comes from the file's current size, not from the size field. For example, stereo float uses
// 8-byte frames, so 8044 bytes with data at 44 gives 1000 frames.
long RecordedFrames(const std::string& path)
{
    const std::vector<unsigned char> head = ReadBytes(path, 4096);
    WaveLayout w;
    if (!ParseLayout(head, &w))
        return -1;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const long size = static_cast<long>(in.tellg());
    return (size - static_cast<long>(w.dataStart)) / (w.channels * (w.bits / 8));
}

Pcm DecodeOgg(const std::string& path)
{
    Pcm pcm;
    OggVorbis_File file;
    // If the file does not open, the empty Pcm returns without ov_clear.
    if (ov_fopen(path.c_str(), &file) != 0)
        return pcm;
    const vorbis_info* info = ov_info(&file, -1);
    const int channels = info ? info->channels : 0;
    pcm.rate = info ? static_cast<int>(info->rate) : 0;
    char buffer[4096];
    int stream = 0;
    // ov_read is asked for little-endian (0), 16-bit (2), signed (1) samples. The loop ends at end
    // of stream (0) or on an error (negative).
    for (long got; channels > 0 && (got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &stream)) > 0;) {
        const long frames = got / (2 * channels);
        for (long f = 0; f < frames; ++f) {
            float sum = 0;
            for (int c = 0; c < channels; ++c) {
                int16_t v;
                std::memcpy(&v, buffer + (f * channels + c) * 2, 2);
                sum += v / 32768.0f;
            }
            pcm.samples.push_back(sum / static_cast<float>(channels));
        }
    }
    ov_clear(&file);
    return pcm;
}

Pcm Resample(const Pcm& in, int rate)
{
    Pcm out;
    out.rate = rate;
    if (in.rate <= 0 || in.samples.empty())
        return out;
    // The length scales with the rate ratio, so 22,050 samples at 22,050 Hz become 44,100 at
    // 44,100 Hz.
    const size_t n = static_cast<size_t>(static_cast<double>(in.samples.size()) * rate / in.rate);
    out.samples.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double at = static_cast<double>(i) * in.rate / rate;
        const size_t k = static_cast<size_t>(at);
        const double f = at - static_cast<double>(k);
        // Each output sample is interpolated between the two neighbouring input samples. Indices
        // are clamped to the last sample, so the tail repeats it rather than reading past the end.
        const float a = in.samples[std::min(k, in.samples.size() - 1)];
        const float b = in.samples[std::min(k + 1, in.samples.size() - 1)];
        out.samples[i] = static_cast<float>(a + (b - a) * f);
    }
    return out;
}

double Correlation(const float* a, const float* b, size_t n)
{
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    // A stretch that is all zeros gives 0, not a division by zero.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

Match FindInRecording(const std::vector<float>& haystack, const std::vector<float>& needle)
{
    // The coarse search runs on quarter-length signals, so its offset is multiplied by 4 and
    // refined exactly over ±8 samples. A coarse 250 is checked at 992 through 1008.
    const Match coarse = SearchByFft(Quarter(haystack), Quarter(needle));
    if (coarse.offset < 0)
        return coarse;
    Match best;
    const long centre = coarse.offset * 4;
    for (long off = std::max(0L, centre - 8); off <= centre + 8; ++off) {
        // Offsets whose needle would run past the haystack's end stop the refinement.
        if (static_cast<size_t>(off) + needle.size() > haystack.size())
            break;
        const double score = Correlation(haystack.data() + off, needle.data(), needle.size());
        if (score > best.score) {
            best.score = score;
            best.offset = off;
        }
    }
    return best;
}

// The range is clamped to the samples, and an empty range gives 0.
float Peak(const std::vector<float>& s, long from, long to)
{
    float peak = 0;
    for (long i = std::max(0L, from); i < std::min(static_cast<long>(s.size()), to); ++i)
        peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

// This solves the 2×2 normal equations [s11 s12; s12 s22][a b] = [s1y s2y] by Cramer's rule.
Fit FitTwo(const float* y, const float* x1, const float* x2, size_t n)
{
    double s11 = 0, s12 = 0, s22 = 0, s1y = 0, s2y = 0;
    for (size_t i = 0; i < n; ++i) {
        s11 += double(x1[i]) * x1[i];
        s12 += double(x1[i]) * x2[i];
        s22 += double(x2[i]) * x2[i];
        s1y += double(x1[i]) * y[i];
        s2y += double(x2[i]) * y[i];
    }
    const double det = s11 * s22 - s12 * s12;
    Fit fit;
    // A near-zero determinant, as when a source is silent or the two are proportional, leaves a
    // and b at 0.
    if (std::fabs(det) < 1e-12)
        return fit;
    fit.a = (s1y * s22 - s2y * s12) / det;
    fit.b = (s2y * s11 - s1y * s12) / det;
    return fit;
}

}  // namespace soundtest
