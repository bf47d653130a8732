// Shared set-up of the libFuzzer targets: a scratch folder made current for the file layer
// (inputs are written there under the names the engine reads), the recording device, and
// the fake window system for the code that pumps messages or polls the mouse.
#pragma once
#include <sanitizer/lsan_interface.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/main_window.h"
#include "core/graphics.h"
#include "core/object.h"
#include "platform/fs/fs.h"
#include "platform/gfx/recording/recording_device.h"
#include "platform/types.h"
#include "platform/win/fake/fake_backends.h"
#include "platform/win/window.h"
#include "scene/frame.h"

namespace fuzz {

inline std::string g_folder;

// Once per process: a fresh folder below the temporary one, removed at exit.
inline void MakeScratchFolder()
{
    // A memory file system where there is one: the safe replace of a file syncs it.
    const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/aldervale-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    g_folder = pattern;
    plat::SetCurrentDirectory(g_folder.c_str());
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_folder, ignored);
    });
}

// Empties the scratch folder: what one input wrote (saves, settings, read logs) is not
// there for the next, so each input runs as it would alone.
inline void ClearScratch()
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(g_folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

// Writes the bytes at a path below the scratch folder ("/" separators), making its folders.
inline void Put(const std::string& relative, const u8* data, size_t size)
{
    const std::filesystem::path file = std::filesystem::path(g_folder) / relative;
    std::filesystem::create_directories(file.parent_path());
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// The recording device as g_Device (a tiny back buffer: the screen grabs, clears and
// copies of prompts and transitions cost next to nothing), the object registry and the
// fixed frames; with windows, the fake window system and a main window of 800 x 600.
inline void StartEngine(bool windows = false)
{
    // What the set-up makes lives for the whole run: not a leak of any input.
    __lsan::ScopedDisabler setUp;
    MakeScratchFolder();
    plat::Direct3D* d3d = plat::CreateRecordingDirect3D();
    g_PresentParams = {};
    g_PresentParams.BackBufferWidth = 32;
    g_PresentParams.BackBufferHeight = 24;
    g_PresentParams.BackBufferFormat = D3DFMT_X8R8G8B8;
    g_PresentParams.EnableAutoDepthStencil = 1;
    g_PresentParams.AutoDepthStencilFormat = D3DFMT_D24S8;
    g_PresentParams.Windowed = 1;
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &g_PresentParams,
                                 &g_Device)))
        std::abort();
    // Modal screens and transitions end at their first present instead of waiting for input.
    plat::GetRecorder(g_Device)->FailCall("Present", D3DERR_DEVICELOST, ~0u, 0);
    if (windows) {
        plat::fake::InstallFakeBackends();
        g_MainWindow = plat::CreateMainWindow("fuzz", plat::DefWindowProc, 0);
        plat::MoveWindow(g_MainWindow, 0, 0, 800, 600);
        plat::SetFocus(g_MainWindow);
    }
    CreateObjectRegistry();
    CreateFixedFrames();
}

// After each input: the recording device forgets the calls and draws it logged, which
// would otherwise pile up over the run (time, memory, and a leak check after every input).
inline void EndInput()
{
    if (plat::Recorder* recorder = plat::GetRecorder(g_Device))
        recorder->ClearLog();
}

}  // namespace fuzz
