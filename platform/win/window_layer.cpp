// The window layer's state: the window table and the backends, made at first use.
#include "platform/win/window_layer.h"

namespace plat::win {

std::unique_ptr<WindowSystem> MakeSdlWindowSystem();
std::unique_ptr<DialogToolkit> MakeGtkToolkit();

Layer& L()
{
    // A function-local static: built on the first call and shared by every part of the layer.
    static Layer layer;
    return layer;
}

WindowRecord* FindWindowRecord(HWND handle)
{
    // A handle is the numeric id that keys the table, converted back.
    auto it = L().windows.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == L().windows.end() ? nullptr : it->second.get();
}

WindowRecord& NewWindowRecord(WindowKind kind)
{
    auto record = std::make_unique<WindowRecord>();
    // Ids start at 0x10000 and only grow; ResetWindowLayer leaves nextId alone, so a stale handle
    // never finds a newer window.
    std::uintptr_t id = L().nextId++;
    record->handle = reinterpret_cast<HWND>(id);
    record->kind = kind;
    WindowRecord& ref = *record;
    // The returned reference stays valid after the move, because the map owns the same heap record
    // through the unique_ptr.
    L().windows[id] = std::move(record);
    return ref;
}

void EraseWindowRecord(HWND handle) { L().windows.erase(reinterpret_cast<std::uintptr_t>(handle)); }

WindowSystem* System()
{
    Layer& l = L();
    // Only one attempt is made: if the factory returns null, later calls return null without
    // retrying until a reset or InstallBackends.
    if (!l.system && !l.systemTried) {
        l.systemTried = true;
        l.system = MakeSdlWindowSystem();
    }
    return l.system.get();
}

DialogToolkit* Toolkit()
{
    Layer& l = L();
    if (!l.toolkit && !l.toolkitTried) {
        l.toolkitTried = true;
        l.toolkit = MakeGtkToolkit();
    }
    return l.toolkit.get();
}

void PumpBackends()
{
    // Only backends already running: pumping must not start a toolkit nobody uses.
    if (L().system)
        L().system->Pump();
    if (L().toolkit)
        L().toolkit->Pump();
}

// The reset first tears down the current windows through the old backends. A tried flag is set
// only for a non-null backend, so a null argument leaves that backend to be made by its factory at
// first use.
void InstallBackends(std::unique_ptr<WindowSystem> system, std::unique_ptr<DialogToolkit> toolkit)
{
    ResetWindowLayer();
    Layer& l = L();
    l.system = std::move(system);
    l.toolkit = std::move(toolkit);
    l.systemTried = l.system != nullptr;
    l.toolkitTried = l.toolkit != nullptr;
}

void ResetWindowLayer()
{
    Layer& l = L();
    // Native main windows and dialogs are destroyed through the backends while those still exist;
    // frames and controls get no call here.
    for (auto& [id, w] : l.windows) {
        if (w->kind == WindowKind::Main && l.system)
            l.system->DestroyNative(*w);
        if (w->kind == WindowKind::Dialog && l.toolkit)
            l.toolkit->DestroyDialog(*w);
    }
    l.windows.clear();
    l.queue.clear();
    l.timers.clear();
    l.quitPending = false;
    l.quitCode = 0;
    l.focus = nullptr;
    l.mainWindow = nullptr;
    l.fullScreenFocusLost = false;
    l.wheelSteps = 0;
    l.tappedKeys.clear();
    l.shownKeys.clear();
    l.tappedButtons = l.shownButtons = 0;
    l.toolkit.reset();
    l.system.reset();
    l.systemTried = l.toolkitTried = false;
    l.systemError.clear();
}

void SetWindowSystemError(const std::string& why) { L().systemError = why; }

}  // namespace plat::win
