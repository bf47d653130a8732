// Inside the window layer: the window table and the entry points through which backends
// report what the user did. Nothing outside platform/win includes this.
#pragma once
#include "platform/win/backend.h"
#include "platform/win/window_record.h"

#include <set>
#include <string>

namespace plat::win {

WindowRecord* FindWindowRecord(HWND handle);
WindowRecord& NewWindowRecord(WindowKind kind);
void EraseWindowRecord(HWND handle);
// The backends in use; the real ones are made at first use (null when they cannot start).
WindowSystem* System();
DialogToolkit* Toolkit();
void PumpBackends();
// Whether a set of held virtual keys holds `vk`; VK_CONTROL, VK_MENU and VK_SHIFT read either side.
bool KeySetHolds(const std::set<int>& keys, int vk);
bool IsMessageQueued(HWND window, UINT message);
// The dialog procedure's answer, with the dialog manager's defaults for what it leaves.
LRESULT CallDialogProc(WindowRecord& dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT HandleControlMessage(WindowRecord& control, UINT message, WPARAM wParam, LPARAM lParam);
void DestroyDialogRecord(WindowRecord& dialog);

// Why the window system cannot serve, kept for GetWindowSystemError.
void SetWindowSystemError(const std::string& why);

// Window system reports.
void ReportCloseBox();
void ReportMouseOverMain();
void ReportWheel(int steps);
// A key or button went down. It reads as held at the next mouse-device poll even when it
// was released before (a tap shorter than a frame).
void ReportKeyPressed(int virtualKey);
void ReportButtonPressed(u32 button);  // bit 0 left, 1 right, 2 middle
void ReportFocusLost();

// Dialog toolkit reports: the control changes at once, the notification is posted.
void ReportClick(HWND control);
void ReportSelection(HWND control, int index);
void ReportEditText(HWND control, const std::string& sjis);
void ReportDialogKey(HWND target, int virtualKey);
void ReportDialogClose(HWND dialog);
void ReportDialogExposed(HWND dialog);

}  // namespace plat::win
