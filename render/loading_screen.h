// The loading screen: while the benchmark loads its models, a second thread draws a
// full-screen picture with a four-cell animation strip and presents it every 750 ms.
// Fast-forward is off while it runs.
#pragma once
#include <atomic>
#include <thread>

#include "platform/types.h"

struct SpriteObject;

extern std::thread g_LoadingThread;        // not joinable while none runs
extern std::atomic<u32> g_LoadingStop;     // 1 asks the thread to stop
extern SpriteObject* g_LoadingBackSprite;  // "CHIP\load_a.bmp", over the whole layout
extern SpriteObject* g_LoadingAnimSprite;  // "CHIP\load_b.tga", four cells 64 rows apart

// Clears the screen to black, loads the two pictures and starts the thread; without the
// strip picture no thread runs.
void StartLoadingScreen();
// Stops the thread (after the frame it is drawing), releases the pictures and allows
// fast-forward again.
void StopLoadingScreen();
void LoadingScreenThreadProc();
