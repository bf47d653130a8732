/*
 * Creates the sound device through a factory chosen at run time, falling back to OpenAL.
 */
#include "platform/audio/audio.h"

#include <atomic>

namespace plat {
namespace {
// Atomic, so a factory set on one thread is seen by another's DirectSoundCreate.
std::atomic<SoundDeviceFactory> g_factory{nullptr};
}

HRESULT DirectSoundCreate(SoundDevice** device)
{
    SoundDeviceFactory factory = g_factory.load();
    return factory ? factory(device) : CreateOpenALSoundDevice(device);
}

void SetSoundDeviceFactory(SoundDeviceFactory factory) { g_factory.store(factory); }

}  // namespace plat
