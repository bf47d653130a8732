// The system-information library: a shared library of ours that the exit questionnaire loads
// by name and asks through its one export, Get. The program links none of it.
//
// Get(query, answer) writes NUL-terminated text of less than kSystemInfoAnswerSize bytes into
// answer (empty for an unknown query):
//   "OS,Name"          the PRETTY_NAME of /etc/os-release
//   "CPU,Name"         the first "model name" of /proc/cpuinfo
//   "MEM,TotalMemory"  the physical memory in bytes, as a decimal number
//   "DISPLAY,Name,0"   the graphics renderer the program recorded at start-up
//   "SOUND,Name,0"     the sound device the program recorded at start-up
#pragma once
#include <cstddef>
#include <cstdlib>

namespace plat {

// Built beside the program.
constexpr const char* kSystemInfoLibraryName = "libaldervale_sysinfo.so";
constexpr const char* kSystemInfoGetName = "Get";
using SystemInfoGetFn = void (*)(const char* query, char* answer);
constexpr size_t kSystemInfoAnswerSize = 1024;

// The library runs long after the devices are gone, so the program records their names in
// its own environment, which the library reads in the same process: no file, nothing left
// behind. Call it from the main thread during start-up, once the device and the sound
// device are open.
constexpr const char* kDisplayNameVariable = "ALDERVALE_DISPLAY_NAME";
constexpr const char* kSoundNameVariable = "ALDERVALE_SOUND_NAME";

inline void RecordSystemDeviceNames(const char* display, const char* sound)
{
    setenv(kDisplayNameVariable, display ? display : "", 1);
    setenv(kSoundNameVariable, sound ? sound : "", 1);
}

}  // namespace plat
