/*
 * Times one set-up's worth of the benchmark's files loaded with the libraries alone, on a GL and
 * OpenAL context the floor owns. CreateFloor makes the surfaceless EGL context and an OpenAL
 * context with a per-thread setter; RunFloor makes both current on a fresh thread and calls
 * RunOnThisThread. That function reads the pictures through Archive, the models and their textures
 * and the sounds through ReadWhole, unscrambles where needed, decodes, uploads, and adds each
 * part's seconds into Times. Everything made in a run is deleted before it returns, so runs can
 * repeat on one Floor.
 */
#include "tests/perf/benchmark_load_floor.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <stb_image.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <strings.h>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/pack_format.h"
#include "scene/mdt_reader.h"

namespace loadfloor {

namespace {

using Clock = std::chrono::steady_clock;

// Wall seconds from t to now, as a double.
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// What the set-up loads from the pictures' archive, in its order.
const char* const kArchivePictures[] = {
    "load_b.tga", "load_a.bmp",   "camera.TGA", "FPS.tga",  "Light2.tga", "back_a.tga", "back_b.tga",
    "back_c.tga", "Tirrowen.tga", "name.tga",   "song.tga", "Up.tga",     "svlogo.tga", "avlogo.tga",
};
const char* const kModels[] = {"MDT/bg/bg_01.MDT", "MDT/Demo/Demo.MDT"};
const char* const kSounds[] = {"BGM/BGM98.ogg", "BGM/BGM99.ogg"};

// The whole file, or empty.
std::vector<u8> ReadWhole(const std::string& path)
{
    // An empty vector stands for a missing, unreadable or short-read file; callers test empty()
    // rather than an error code.
    std::vector<u8> bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0)
        return bytes;
    if (fstat(fd, &st) == 0) {
        // One pread of the whole size; a short read clears the vector instead of keeping a partial
        // file.
        bytes.resize(static_cast<size_t>(st.st_size));
        if (pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
            bytes.clear();
    }
    close(fd);
    return bytes;
}

// The scrambling key repeats every 150 bytes.
struct KeyTable {
    // Filled once from ScrambleKeyAt, so the per-byte loop indexes an array instead of calling it.
    u8 key[150];
    KeyTable()
    {
        for (size_t i = 0; i < sizeof key; ++i)
            key[i] = ScrambleKeyAt(i);
    }
};

void Unscramble(std::vector<u8>& data)
{
    // Built on the first call and shared by every later one.
    static const KeyTable table;
    // A first byte below 0x80 marks a file that is not scrambled and is left as it is; an empty
    // file is left too.
    if (data.empty() || data[0] < 0x80)
        return;
    size_t k = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] ^= table.key[k];
        // Wraps the key index without a modulo: after 149 comes 0.
        k = k + 1 == sizeof table.key ? 0 : k + 1;
    }
    // After the XOR, bytes 3, 6, 9 and so on are negated; bytes 0 to 2 never are. A 7-byte file
    // has bytes 3 and 6 negated.
    for (size_t i = 3; i < data.size(); i += 3)
        data[i] = static_cast<u8>(-data[i]);
}

// The archive's entries by name: its index read once.
struct Archive {
    int fd = -1;
    std::vector<PackEntry> index;

    // The file ends with a u32 entry count, and the index of count PackEntry records sits just
    // before it. Open fails on a file under 4 bytes or an index larger than the rest of the file;
    // the fd may stay open then and is closed by the destructor.
    bool Open(const std::string& path)
    {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        u32 count = 0;
        if (fd < 0 || fstat(fd, &st) != 0 || st.st_size < 4 || pread(fd, &count, 4, st.st_size - 4) != 4 ||
            u64{count} * sizeof(PackEntry) > static_cast<u64>(st.st_size) - 4)
            return false;
        index.resize(count);
        const off_t at = st.st_size - 4 - static_cast<off_t>(count * sizeof(PackEntry));
        const auto bytes = static_cast<ssize_t>(count * sizeof(PackEntry));
        return pread(fd, index.data(), static_cast<size_t>(bytes), at) == bytes;
    }
    // Looks the name up case-insensitively over PACK_NAME_SIZE characters, reads the first match,
    // and returns empty when the name is absent or the read is short.
    std::vector<u8> Read(const char* name) const
    {
        std::vector<u8> bytes;
        for (const PackEntry& e : index)
            if (strncasecmp(e.name, name, PACK_NAME_SIZE) == 0) {
                bytes.resize(e.size);
                if (pread(fd, bytes.data(), e.size, static_cast<off_t>(e.offset)) != static_cast<ssize_t>(e.size))
                    bytes.clear();
                break;
            }
        return bytes;
    }
    ~Archive()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Walks the frame tree depth first and gathers every non-empty texture name; the set drops
// duplicates, so a texture shared by several meshes is loaded once.
void CollectTextures(const MdtFrame& frame, std::set<std::string>* names)
{
    for (const MdtMesh& mesh : frame.meshes)
        for (const std::string& name : mesh.textures)
            if (!name.empty())
                names->insert(name);
    for (const MdtFrame& child : frame.children)
        CollectTextures(child, names);
}

// libvorbisfile, loaded for each run outside its timing: the engine loads it for each
// decode, and a copy the floor kept loaded would spare the engine that cost.
struct Vorbis {
    void* module = nullptr;
    decltype(&::ov_open_callbacks) ov_open_callbacks = nullptr;
    decltype(&::ov_info) ov_info = nullptr;
    decltype(&::ov_pcm_total) ov_pcm_total = nullptr;
    decltype(&::ov_read) ov_read = nullptr;
    decltype(&::ov_clear) ov_clear = nullptr;

    bool Load()
    {
        // RTLD_LOCAL keeps its symbols out of the global scope; each entry point is taken through
        // dlsym below.
        module = dlopen("libvorbisfile.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!module)
            return false;
        auto get = [this](auto* fn, const char* name) {
            *fn = reinterpret_cast<std::remove_reference_t<decltype(*fn)>>(dlsym(module, name));
        };
        get(&ov_open_callbacks, "ov_open_callbacks");
        get(&ov_info, "ov_info");
        get(&ov_pcm_total, "ov_pcm_total");
        get(&ov_read, "ov_read");
        get(&ov_clear, "ov_clear");
        // Load succeeds only when every one of the five entry points was found.
        return ov_open_callbacks && ov_info && ov_pcm_total && ov_read && ov_clear;
    }
    ~Vorbis()
    {
        if (module)
            dlclose(module);
    }
};

// The in-memory source handed to libvorbisfile: data and size fixed, at the read position.
struct Memory {
    const u8* data;
    size_t size, at;
};

// Copies at most size*count bytes, fewer at the end of the data, and advances the position by what
// it copied.
size_t MemoryRead(void* out, size_t size, size_t count, void* source)
{
    auto* m = static_cast<Memory*>(source);
    const size_t n = std::min(size * count, m->size - m->at);
    std::memcpy(out, m->data + m->at, n);
    m->at += n;
    return n;
}

// Any whence other than SEEK_CUR and SEEK_END counts from 0. The target is clamped into [0, size],
// so a seek past either end lands on that end, and the call always reports success.
int MemorySeek(void* source, ogg_int64_t offset, int whence)
{
    auto* m = static_cast<Memory*>(source);
    const ogg_int64_t base = whence == SEEK_CUR   ? static_cast<ogg_int64_t>(m->at)
                             : whence == SEEK_END ? static_cast<ogg_int64_t>(m->size)
                                                  : 0;
    m->at = static_cast<size_t>(std::clamp<ogg_int64_t>(base + offset, 0, static_cast<ogg_int64_t>(m->size)));
    return 0;
}

// The current read position, for libvorbisfile's tell callback.
long MemoryTell(void* source) { return static_cast<long>(static_cast<Memory*>(source)->at); }

}  // namespace

class Floor {
public:
    std::string game;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    ALCdevice* alDevice = nullptr;
    ALCcontext* alContext = nullptr;
    // alcSetThreadContext from ALC_EXT_thread_local_context; CreateFloor fails without it.
    ALCboolean (*setThreadContext)(ALCcontext*) = nullptr;
};

// Returns null, with the reason on stderr, unless all three of the EGL context, the OpenAL context
// and the per-thread setter were made. The game folder gets a trailing slash so paths join by
// plain concatenation.
Floor* CreateFloor(const std::string& gameFolder)
{
    auto* f = new Floor;
    f->game = gameFolder + "/";
    // The device's kind of context: surfaceless EGL, GL 3.3 core.
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        f->display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        const EGLint attributes[] = {
            EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        // No config is chosen (EGL_NO_CONFIG_KHR) because the context is only made current without
        // surfaces.
        if (f->display != EGL_NO_DISPLAY && eglInitialize(f->display, nullptr, nullptr) && eglBindAPI(EGL_OPENGL_API))
            f->context = eglCreateContext(f->display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    }
    // The floor's sounds go to a context of its own, current on its thread only.
    f->alDevice = alcOpenDevice(nullptr);
    f->alContext = f->alDevice ? alcCreateContext(f->alDevice, nullptr) : nullptr;
    if (f->alDevice && alcIsExtensionPresent(f->alDevice, "ALC_EXT_thread_local_context"))
        f->setThreadContext =
            reinterpret_cast<ALCboolean (*)(ALCcontext*)>(alcGetProcAddress(f->alDevice, "alcSetThreadContext"));
    // The message names EGL when its context is missing, otherwise OpenAL.
    if (f->context == EGL_NO_CONTEXT || !f->alContext || !f->setThreadContext) {
        std::fprintf(stderr, "load floor: no %s\n",
                     f->context == EGL_NO_CONTEXT ? "surfaceless EGL context" : "OpenAL context of a thread's own");
        // DestroyFloor releases whatever part was made before the failure.
        DestroyFloor(f);
        return nullptr;
    }
    return f;
}

// Accepts null and a partly made Floor: each handle is released only if it was made.
void DestroyFloor(Floor* f)
{
    if (!f)
        return;
    if (f->alContext)
        alcDestroyContext(f->alContext);
    if (f->alDevice)
        alcCloseDevice(f->alDevice);
    if (f->context != EGL_NO_CONTEXT)
        eglDestroyContext(f->display, f->context);
    delete f;
}

namespace {

// Declared here so RunFloor can call it before its definition below.
bool RunOnThisThread(Floor* f, Times* t);

}  // namespace

// On a thread of its own, so that the device's context stays current on the caller's.
bool RunFloor(Floor* f, Times* t)
{
    // Stays false when the context cannot be made current on the new thread.
    bool ok = false;
    std::thread([&] {
        eglBindAPI(EGL_OPENGL_API);
        if (!eglMakeCurrent(f->display, EGL_NO_SURFACE, EGL_NO_SURFACE, f->context))
            return;
        // The OpenAL context is current on this thread only, and is cleared before the thread
        // ends.
        f->setThreadContext(f->alContext);
        ok = RunOnThisThread(f, t);
        f->setThreadContext(nullptr);
        eglMakeCurrent(f->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }).join();
    return ok;
}

namespace {

// Returns false when libvorbisfile cannot be loaded, before any timing starts. Otherwise ok starts
// true and any failed open, read or decode clears it, but the run goes on so every part is still
// timed.
bool RunOnThisThread(Floor* f, Times* t)
{
    *t = {};
    Vorbis vorbis;
    if (!vorbis.Load()) {
        std::fprintf(stderr, "load floor: no libvorbisfile.so.3\n");
        return false;
    }
    const Clock::time_point start = Clock::now();
    const double startCpu = ThreadCpuSeconds();
    bool ok = true;

    // The pictures: read, unscrambled, decoded, uploaded.
    std::vector<GLuint> textures;
    // Takes each file by value so it can unscramble in place. Decode time goes to pictures and
    // upload time to uploads; an empty or undecodable file adds no texture and clears ok.
    auto picture = [&](std::vector<u8> bytes) {
        Unscramble(bytes);
        Clock::time_point at = Clock::now();
        int w = 0, h = 0, channels = 0;
        stbi_uc* rgba = bytes.empty()
                            ? nullptr
                            : stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
        t->pictures += Since(at);
        if (!rgba) {
            ok = false;
            return;
        }
        at = Clock::now();
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // A single level, with no mipmaps to build.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        t->uploads += Since(at);
        textures.push_back(texture);
        stbi_image_free(rgba);
    };
    {
        Clock::time_point at = Clock::now();
        Archive chip;
        // Assigning here sets ok from the archive's Open alone; every later step only clears it.
        ok = chip.Open(f->game + "CHIP.dat");
        std::vector<std::vector<u8>> files;
        for (const char* name : kArchivePictures)
            files.push_back(chip.Read(name));
        // Every archive read is counted as files before any decode, which keeps the two kinds of
        // time apart.
        t->files += Since(at);
        for (std::vector<u8>& bytes : files)
            picture(std::move(bytes));
    }

    // The models, and the textures they name in their folders.
    for (const char* path : kModels) {
        Clock::time_point at = Clock::now();
        std::vector<u8> bytes = ReadWhole(f->game + path);
        Unscramble(bytes);
        t->files += Since(at);
        at = Clock::now();
        MdtFile model;
        // When ok is already false the parse is skipped, model stays default and it names no
        // textures.
        ok = ok && ReadMdtFile(bytes.data(), bytes.size(), &model);
        t->models += Since(at);
        std::set<std::string> names;
        CollectTextures(model.root, &names);
        // The model's own folder, up to and including the last slash: "MDT/bg/bg_01.MDT" gives
        // "MDT/bg/".
        const std::string folder = f->game + std::string(path, std::strrchr(path, '/') + 1);
        for (const std::string& name : names) {
            at = Clock::now();
            std::vector<u8> texture = ReadWhole(folder + name);
            t->files += Since(at);
            picture(std::move(texture));
        }
    }
    {
        const Clock::time_point at = Clock::now();
        ok = ok && !ReadWhole(f->game + "Song.txt").empty();
        t->files += Since(at);
    }

    // The sounds: decoded whole into the buffer OpenAL takes.
    std::vector<ALuint> buffers;
    for (const char* path : kSounds) {
        Clock::time_point at = Clock::now();
        std::vector<u8> bytes = ReadWhole(f->game + path);
        t->files += Since(at);
        at = Clock::now();
        Memory memory{bytes.data(), bytes.size(), 0};
        OggVorbis_File vf;
        if (vorbis.ov_open_callbacks(&memory, &vf, nullptr, 0, {MemoryRead, MemorySeek, nullptr, MemoryTell}) < 0) {
            ok = false;
            continue;
        }
        const vorbis_info* info = vorbis.ov_info(&vf, -1);
        // The decode asks for 16-bit samples, 2 bytes per channel; a stereo file of 1000 samples
        // needs 4000 bytes.
        const size_t frameBytes = static_cast<size_t>(info->channels) * 2;
        const size_t size = static_cast<size_t>(vorbis.ov_pcm_total(&vf, -1)) * frameBytes;
        const std::unique_ptr<char[]> pcm(new char[size]);
        size_t filled = 0;
        int stream = 0;
        while (filled < size) {
            const int most = static_cast<int>(std::min<size_t>(size - filled, 1 << 20));
            // Little-endian, 2-byte words, signed. Each call returns at most what was asked, which
            // is capped at 1 MiB, so the loop runs until the buffer is full or the stream ends.
            const long n = vorbis.ov_read(&vf, pcm.get() + filled, most, 0, 2, 1, &stream);
            if (n <= 0)
                break;
            filled += static_cast<size_t>(n);
        }
        t->oggDecodes += Since(at);
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        // Two channels are uploaded as stereo and any other count as mono, with only the bytes
        // actually decoded.
        alBufferData(buffer, info->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.get(),
                     static_cast<ALsizei>(filled), static_cast<ALsizei>(info->rate));
        buffers.push_back(buffer);
        vorbis.ov_clear(&vf);
        t->sounds += Since(at);
    }

    const Clock::time_point at = Clock::now();
    // Waits for the queued texture uploads so their GL work counts inside uploads and total.
    glFinish();
    t->uploads += Since(at);
    t->total = Since(start);
    t->cpu = ThreadCpuSeconds() - startCpu;

    // Cleanup runs after the timing stops, and the second glFinish leaves the context idle for the
    // next run.
    alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    glFinish();
    // The models' textures add to the 14 archive pictures, so at least that many textures means
    // each archive picture made one; both sounds must have a buffer.
    return ok && textures.size() >= std::size(kArchivePictures) && buffers.size() == std::size(kSounds);
}

}  // namespace

}  // namespace loadfloor
