// For the window-layer tests on a real X display (Xvfb): shell commands, pumping until
// something happened, and screenshots read back as pixels.
#pragma once
#include "platform/time/clock.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace wintest {

inline bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

inline int Shell(const std::string& command) { return std::system(command.c_str()); }

inline std::string RunOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Pumps and dispatches (waiting between rounds) until `done` or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, u32 timeoutMs = 5000)
{
    u32 start = plat::TimeGetTime();
    while (!done()) {
        if (plat::TimeGetTime() - start > timeoutMs)
            return false;
        plat::MSG msg;
        if (plat::PeekMessage(&msg, plat::PM_REMOVE))
            plat::DispatchMessage(&msg);
        else
            plat::WaitMessage();
    }
    return true;
}

inline void PumpFor(u32 ms)
{
    u32 start = plat::TimeGetTime();
    PumpUntil([&] { return plat::TimeGetTime() - start >= ms; }, ms + 1000);
}

struct Screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// The whole screen through ImageMagick's import, as binary PPM; also kept as PNG beside the test.
inline Screenshot TakeScreenshot(const std::string& pngName)
{
    Screenshot shot;
    std::string ppm = pngName + ".ppm";
    if (Shell("import -window root -depth 8 " + ppm + " 2>/dev/null") != 0)
        return shot;
    Shell("import -window root " + pngName + " 2>/dev/null");
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> shot.width >> shot.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255 || shot.width <= 0 || shot.height <= 0)
        return Screenshot{};
    shot.rgb.resize(static_cast<size_t>(shot.width) * shot.height * 3);
    in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
    if (!in)
        return Screenshot{};
    std::remove(ppm.c_str());
    return shot;
}

}  // namespace wintest
