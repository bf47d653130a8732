/*
 * Builds dialogs and their controls from a template, keeps each control's text, check, items,
 * selection, enabled state and picture in its window record, and pushes every change to the dialog
 * toolkit through SyncControl. Messages sent to a control go through HandleControlMessage. User
 * actions reported by the toolkit arrive through the Report functions, which update the record and
 * post WM_COMMAND to the dialog. DialogBoxParam runs a modal loop over PeekMessage and
 * IsDialogMessage until EndDialog marks the record ended. DestroyDialogRecord tells the toolkit
 * before the control records are erased.
 */
#include "platform/win/dialog.h"

#include "platform/win/window.h"
#include "platform/win/window_core.h"

#include <algorithm>
#include <cstring>

namespace plat {

using namespace win;

namespace {

// Returns null for unknown handles and for any non-control record, so callers can pass any handle,
// such as GetFocus()'s.
WindowRecord* FindControl(HWND handle)
{
    WindowRecord* record = FindWindowRecord(handle);
    return record && record->kind == WindowKind::Control ? record : nullptr;
}

WindowRecord* FindDialog(HWND handle)
{
    WindowRecord* record = FindWindowRecord(handle);
    return record && record->kind == WindowKind::Dialog ? record : nullptr;
}

// With no toolkit installed, a change stays in the record only.
void Sync(WindowRecord& control, DialogToolkit::Change change)
{
    if (DialogToolkit* toolkit = Toolkit())
        toolkit->SyncControl(control, change);
}

bool IsComboBox(const WindowRecord& c)
{
    return c.control == ControlKind::DropDownList || c.control == ControlKind::DropDownCombo;
}

bool IsPushButton(const WindowRecord& c)
{
    return c.control == ControlKind::PushButton || c.control == ControlKind::DefPushButton;
}

bool IsCheckable(const WindowRecord& c)
{
    return c.control == ControlKind::CheckBox || c.control == ControlKind::RadioButton;
}

// Computes value*num/den in 64 bits, rounded half away from zero. Example: 7 dialog units at 6
// pixels per 4 gives 42, and (42+2)/4 = 11; with -7 it gives (-42-2)/4 = -11.
int MulDivRound(int value, int num, int den)
{
    i64 p = static_cast<i64>(value) * num;
    return static_cast<int>((p >= 0 ? p + den / 2 : p - den / 2) / den);
}

// The text a control shows: a drop-down list shows its selected item.
const std::string& ShownText(const WindowRecord& c)
{
    // An out-of-range selection, including -1, falls back to the record's own text.
    if (c.control == ControlKind::DropDownList && c.selection >= 0 && c.selection < static_cast<i32>(c.items.size()))
        return c.items[static_cast<size_t>(c.selection)].text;
    return c.text;
}

// Copies at most maxCount-1 bytes and always writes the terminator; returns the bytes copied
// without it. Example: "Hello" with maxCount 4 gives "Hel" and 3. A null buffer or zero count
// writes nothing and returns 0.
LRESULT CopyText(const std::string& text, WPARAM maxCount, LPARAM buffer)
{
    char* out = reinterpret_cast<char*>(buffer);
    if (!out || maxCount == 0)
        return 0;
    size_t n = std::min(text.size(), static_cast<size_t>(maxCount) - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

// One body serves list and combo boxes by picking the LB_ or CB_ code set; index requests that
// fail return -1.
LRESULT ListMessage(WindowRecord& c, UINT message, WPARAM wParam, LPARAM lParam, bool combo)
{
    const LRESULT err = -1;
    i32 count = static_cast<i32>(c.items.size());
    // Going through intptr_t turns a WPARAM of -1 into the index -1, which then counts as invalid.
    i32 index = static_cast<i32>(static_cast<std::intptr_t>(wParam));
    bool valid = index >= 0 && index < count;
    UINT add = combo ? CB_ADDSTRING : LB_ADDSTRING;
    UINT reset = combo ? CB_RESETCONTENT : LB_RESETCONTENT;
    UINT getCount = combo ? CB_GETCOUNT : LB_GETCOUNT;
    UINT setSel = combo ? CB_SETCURSEL : LB_SETCURSEL;
    UINT getSel = combo ? CB_GETCURSEL : LB_GETCURSEL;
    UINT setData = combo ? CB_SETITEMDATA : LB_SETITEMDATA;
    UINT getData = combo ? CB_GETITEMDATA : LB_GETITEMDATA;

    if (message == add) {
        const char* text = reinterpret_cast<const char*>(lParam);
        c.items.push_back(ListItem{text ? text : "", 0});
        Sync(c, DialogToolkit::Change::Items);
        // The count taken before push_back is the new item's index: with 2 items the added one
        // returns 2.
        return count;
    }
    if (message == reset) {
        c.items.clear();
        c.selection = -1;
        // The edit field of a drop-down combo mirrors its selection, so it is emptied along with
        // the items.
        if (c.control == ControlKind::DropDownCombo)
            c.text.clear();
        Sync(c, DialogToolkit::Change::Items);
        return 0;
    }
    if (message == getCount)
        return count;
    if (message == setSel) {
        // An invalid index, such as -1, clears the selection, still syncs, and returns -1.
        c.selection = valid ? index : -1;
        // Only the combo with an edit field copies the item's text; a drop-down list shows its
        // item through ShownText instead.
        if (valid && c.control == ControlKind::DropDownCombo)
            c.text = c.items[static_cast<size_t>(index)].text;
        Sync(c, DialogToolkit::Change::Selection);
        return valid ? index : err;
    }
    if (message == getSel)
        return c.selection >= 0 ? c.selection : err;
    if (message == setData) {
        if (!valid)
            return err;
        c.items[static_cast<size_t>(index)].data = lParam;
        return 1;
    }
    if (message == getData)
        return valid ? c.items[static_cast<size_t>(index)].data : err;
    // Other codes in the range answer 0.
    return 0;
}

// Posted rather than sent, so the dialog procedure sees it when messages are next pumped; the low
// word is the id, the high word the code, and lParam the control.
void NotifyDialog(const WindowRecord& control, u32 code)
{
    PostMessage(control.dialog, WM_COMMAND, MAKEWPARAM(static_cast<u32>(control.id), code),
                HandleToLParam(control.handle));
}

// Sent, so the dialog procedure runs before the key handling returns.
void SendCommand(HWND dialog, int id, HWND control)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<u32>(id), BN_CLICKED), HandleToLParam(control));
}

// Tab and Shift+Tab among the enabled tab stops, in template order, wrapping.
void MoveTabFocus(WindowRecord& dialog, bool backwards)
{
    std::vector<HWND> stops;
    for (HWND h : dialog.controls) {
        WindowRecord* c = FindControl(h);
        if (c && (c->flags & CTL_TABSTOP) && c->enabled)
            stops.push_back(h);
    }
    if (stops.empty())
        return;
    // When the focus is on no stop, forward picks the first stop and backward the last.
    HWND focus = GetFocus();
    auto it = std::find(stops.begin(), stops.end(), focus);
    size_t n = stops.size();
    size_t next = 0;
    if (it != stops.end()) {
        size_t at = static_cast<size_t>(it - stops.begin());
        // Adding n before subtracting keeps the unsigned index from wrapping: with 3 stops and
        // focus on 0, backwards gives (0+3-1)%3 = 2.
        next = backwards ? (at + n - 1) % n : (at + 1) % n;
    } else if (backwards) {
        next = n - 1;
    }
    SetFocus(stops[next]);
}

// The focused push button of this dialog wins, and if it is disabled Enter does nothing rather
// than falling through. Otherwise the first DefPushButton in template order is used, likewise
// nothing if disabled. With neither, IDOK is sent even when no such control exists, with a null
// lParam.
void PressEnter(WindowRecord& dialog)
{
    if (WindowRecord* focus = FindControl(GetFocus());
        focus && focus->dialog == dialog.handle && IsPushButton(*focus)) {
        if (focus->enabled)
            SendCommand(dialog.handle, focus->id, focus->handle);
        return;
    }
    for (HWND h : dialog.controls) {
        WindowRecord* c = FindControl(h);
        if (c && c->control == ControlKind::DefPushButton) {
            if (c->enabled)
                SendCommand(dialog.handle, c->id, c->handle);
            return;
        }
    }
    SendCommand(dialog.handle, IDOK, GetDlgItem(dialog.handle, IDOK));
}

void PressEscape(WindowRecord& dialog)
{
    // IDCANCEL is sent even when the dialog has no such control; only a present but disabled one
    // blocks it.
    HWND cancel = GetDlgItem(dialog.handle, IDCANCEL);
    if (WindowRecord* c = FindControl(cancel); c && !c->enabled)
        return;
    SendCommand(dialog.handle, IDCANCEL, cancel);
}

}  // namespace

namespace win {

LRESULT CallDialogProc(WindowRecord& dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A dialog without a procedure answers 0 to everything.
    if (!dialog.dlgProc)
        return 0;
    return dialog.dlgProc(dialog.handle, message, wParam, lParam);
}

LRESULT HandleControlMessage(WindowRecord& c, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        // A drop-down list stores this text too, but WM_GETTEXT reports its selected item while
        // one is selected.
        c.text = text ? text : "";
        Sync(c, DialogToolkit::Change::Text);
        return TRUE;
    }
    case WM_GETTEXT:
        return CopyText(ShownText(c), wParam, lParam);
    case BM_GETCHECK:
        // Non-checkable controls always report unchecked, and BM_SETCHECK leaves them as they are.
        return IsCheckable(c) && c.checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        if (IsCheckable(c)) {
            // Any value other than BST_CHECKED unchecks.
            c.checked = wParam == BST_CHECKED;
            Sync(c, DialogToolkit::Change::Check);
        }
        return 0;
    default:
        break;
    }
    // Each kind takes only its own code range: a list box ignores CB_ codes and a combo box
    // ignores LB_ codes, both answering 0.
    if (IsComboBox(c) && message >= CB_ADDSTRING && message <= CB_SETITEMDATA)
        return ListMessage(c, message, wParam, lParam, true);
    if (c.control == ControlKind::ListBox && message >= LB_ADDSTRING && message <= LB_SETITEMDATA)
        return ListMessage(c, message, wParam, lParam, false);
    return 0;
}

// The toolkit is told while the control records still exist, since it may look them up, as the
// fake does to drop its focus. The dialog's own record is not erased here.
void DestroyDialogRecord(WindowRecord& dialog)
{
    if (DialogToolkit* toolkit = Toolkit())
        toolkit->DestroyDialog(dialog);
    for (HWND h : dialog.controls)
        EraseWindowRecord(h);
    dialog.controls.clear();
}

void ReportClick(HWND handle)
{
    WindowRecord* c = FindControl(handle);
    WindowRecord* dialog = c ? FindDialog(c->dialog) : nullptr;
    // Clicks on disabled controls or on controls whose dialog is gone are dropped; so are clicks
    // on kinds other than buttons, check boxes and radio buttons, without notification.
    if (!c || !dialog || !c->enabled)
        return;
    if (c->control == ControlKind::CheckBox) {
        c->checked = !c->checked;
        Sync(*c, DialogToolkit::Change::Check);
    } else if (c->control == ControlKind::RadioButton) {
        for (HWND h : dialog->controls) {
            WindowRecord* other = FindControl(h);
            // Groups are the numbers CreateDialogParam gives from CTL_GROUP, so radio buttons in
            // other groups keep their state.
            if (other && other->control == ControlKind::RadioButton && other->group == c->group) {
                other->checked = other == c;
                Sync(*other, DialogToolkit::Change::Check);
            }
        }
    } else if (!IsPushButton(*c)) {
        return;
    }
    NotifyDialog(*c, BN_CLICKED);
}

void ReportSelection(HWND handle, int index)
{
    WindowRecord* c = FindControl(handle);
    if (!c || !c->enabled || (!IsComboBox(*c) && c->control != ControlKind::ListBox))
        return;
    // -1 is accepted as a deselection; any index outside -1..count-1 is dropped, e.g. 3 with 3
    // items.
    if (index < -1 || index >= static_cast<int>(c->items.size()))
        return;
    // Unlike CB_SETCURSEL this does not sync the toolkit, and it notifies even when the selection
    // is unchanged.
    c->selection = index;
    // Deselecting leaves a combo's typed text in place.
    if (index >= 0 && c->control == ControlKind::DropDownCombo)
        c->text = c->items[static_cast<size_t>(index)].text;
    NotifyDialog(*c, c->control == ControlKind::ListBox ? LBN_SELCHANGE : CBN_SELCHANGE);
}

void ReportEditText(HWND handle, const std::string& sjis)
{
    WindowRecord* c = FindControl(handle);
    // Only editable kinds take typed text; nothing is posted and nothing synced.
    if (c && (c->control == ControlKind::DropDownCombo || c->control == ControlKind::Edit))
        c->text = sjis;
}

void ReportDialogKey(HWND target, int virtualKey)
{
    // Posted to the focused window, so the dialog's loop passes it through IsDialogMessage for
    // Tab, Enter and Esc.
    PostMessage(target, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 0);
}

void ReportDialogClose(HWND dialog) { PostMessage(dialog, WM_CLOSE, 0, 0); }

void ReportDialogExposed(HWND dialog)
{
    // At most one WM_PAINT for the dialog waits in the queue however often it is exposed.
    if (FindDialog(dialog) && !IsMessageQueued(dialog, WM_PAINT))
        PostMessage(dialog, WM_PAINT, 0, 0);
}

}  // namespace win

HWND CreateDialogParam(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param)
{
    DialogToolkit* toolkit = Toolkit();
    // On any of these failures nothing is created and the procedure is never called.
    if (!toolkit || !proc || t.controlCount < 0 || (t.controlCount > 0 && !t.controls))
        return nullptr;
    WindowRecord& dialog = NewWindowRecord(WindowKind::Dialog);
    HWND handle = dialog.handle;
    dialog.dlgProc = proc;
    dialog.owner = owner;
    dialog.text = t.caption ? t.caption : "";
    dialog.fontFace = t.fontFace ? t.fontFace : "";
    dialog.pointSize = t.pointSize;
    dialog.flags = t.flags;
    int bx = 0, by = 0;
    toolkit->BaseUnits(dialog.fontFace, t.pointSize, &bx, &by);
    auto px = [&](int du) { return MulDivRound(du, bx, 4); };
    // X converts through the horizontal base unit per 4 and y per 8: with 6 and 12, cx 200 becomes
    // 300 pixels and cy 100 becomes 150.
    auto py = [&](int du) { return MulDivRound(du, by, 8); };
    dialog.widthPx = px(t.cx);
    dialog.heightPx = py(t.cy);

    i32 group = 0;
    HWND firstTabStop = nullptr;
    for (i32 i = 0; i < t.controlCount; ++i) {
        const DialogControl& src = t.controls[i];
        WindowRecord& c = NewWindowRecord(WindowKind::Control);
        // The first control never raises the group, so it and the ones before the next CTL_GROUP
        // share group 0. Flags on controls 0 and 3 give groups 0, 0, 0, 1.
        if ((src.flags & CTL_GROUP) && i > 0)
            ++group;
        c.dialog = handle;
        c.parent = handle;
        c.control = src.kind;
        c.id = src.id;
        c.text = src.text ? src.text : "";
        c.flags = src.flags;
        c.enabled = (src.flags & CTL_DISABLED) == 0;
        c.group = group;
        c.visible = true;
        // Each edge is rounded on its own: x 3 and cx 5 at 6 per 4 give left 5 and right 12, not
        // 5+8.
        c.rectPx = RECT{px(src.x), py(src.y), px(src.x + src.cx), py(src.y + src.cy)};
        if (!firstTabStop && (src.flags & CTL_TABSTOP) && c.enabled)
            firstTabStop = c.handle;
        dialog.controls.push_back(c.handle);
    }
    // If the toolkit cannot show the dialog, every record made here is erased before the procedure
    // hears of it.
    if (!toolkit->CreateDialog(dialog)) {
        for (HWND h : dialog.controls)
            EraseWindowRecord(h);
        EraseWindowRecord(handle);
        return nullptr;
    }
    // A nonzero WM_INITDIALOG reply puts the focus on the first enabled tab stop; zero leaves the
    // focus to the procedure.
    if (SendMessage(handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), param) && firstTabStop)
        SetFocus(firstTabStop);
    // The procedure may have destroyed the dialog or called EndDialog during WM_INITDIALOG, so the
    // record is looked up again and an ended dialog stays hidden despite DLG_VISIBLE.
    if (FindWindowRecord(handle) && (t.flags & DLG_VISIBLE) && !FindWindowRecord(handle)->ended)
        ShowWindow(handle, SW_SHOW);
    // Null when the procedure destroyed the dialog while it was being initialised.
    return FindWindowRecord(handle) ? handle : nullptr;
}

INT_PTR DialogBoxParam(const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param)
{
    HWND dialog = CreateDialogParam(t, owner, proc, param);
    if (!dialog)
        return -1;
    // A modal dialog is shown whether or not the template has DLG_VISIBLE.
    if (WindowRecord* d = FindDialog(dialog); d && !d->ended && !d->visible)
        ShowWindow(dialog, SW_SHOW);
    for (;;) {
        WindowRecord* d = FindDialog(dialog);
        // The record vanished, destroyed by the procedure or with its owner, so there is no result
        // to give.
        if (!d)
            return 0;
        if (d->ended)
            break;
        MSG msg;
        if (!PeekMessage(&msg, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            // WM_QUIT is posted again for the outer loop; the dialog is then destroyed with result
            // 0 unless it had already ended.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Messages of other windows are not claimed and are dispatched here, so the rest of the
        // program keeps receiving them while the dialog is modal.
        if (!IsDialogMessage(dialog, &msg))
            DispatchMessage(&msg);
    }
    WindowRecord* d = FindDialog(dialog);
    INT_PTR result = d && d->ended ? d->result : 0;
    // The result is read before the record goes away.
    DestroyWindow(dialog);
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    WindowRecord* d = FindDialog(dialog);
    if (!d)
        return FALSE;
    d->ended = true;
    d->result = result;
    // The dialog is only hidden; a modeless one stays until DestroyWindow, and a modal loop sees
    // ended on its next pass.
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg)
{
    WindowRecord* d = FindDialog(dialog);
    WindowRecord* target = msg ? FindWindowRecord(msg->hwnd) : nullptr;
    // Only messages for the dialog itself or one of its controls are claimed.
    if (!d || !target || (target != d && target->dialog != dialog))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        switch (static_cast<int>(msg->wParam)) {
        case VK_TAB:
            // A negative result means Shift is held, so the focus moves backwards.
            MoveTabFocus(*d, GetAsyncKeyState(VK_SHIFT) < 0);
            return TRUE;
        case VK_RETURN:
            PressEnter(*d);
            return TRUE;
        case VK_ESCAPE:
            PressEscape(*d);
            return TRUE;
        default:
            break;
        }
    }
    // Every other claimed message is dispatched here, so the caller must not dispatch it again.
    DispatchMessage(msg);
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    WindowRecord* d = FindDialog(dialog);
    if (!d)
        return nullptr;
    // The first control in template order with the id is returned, so a later control with the
    // same id is never found.
    for (HWND h : d->controls) {
        WindowRecord* c = FindControl(h);
        if (c && c->id == id)
            return h;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND control)
{
    WindowRecord* c = FindControl(control);
    return c ? c->id : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessage(GetDlgItem(dialog, id), message, wParam, lParam);
}

BOOL SetDlgItemText(HWND dialog, int id, const char* textSjis)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<BOOL>(SendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(textSjis))) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, char* text, int maxCount)
{
    // The buffer is emptied first, so it holds an empty string even when the item does not exist.
    if (text && maxCount > 0)
        text[0] = '\0';
    if (maxCount <= 0)
        return 0;
    return static_cast<UINT>(
        SendDlgItemMessage(dialog, id, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return FALSE;
    // TRUE for any existing control, even one whose kind ignores the check.
    SendMessage(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return FALSE;
    // Returns the previous disabled state, not success: enabling a disabled control returns TRUE.
    BOOL wasDisabled = record->enabled ? FALSE : TRUE;
    record->enabled = enable != FALSE;
    // Only controls are synced; for other windows only the flag changes.
    if (record->kind == WindowKind::Control)
        Sync(*record, DialogToolkit::Change::Enabled);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    return record && record->enabled ? TRUE : FALSE;
}

int StretchDIBits(HWND control, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const DibImage& image)
{
    WindowRecord* c = FindControl(control);
    // Only Picture controls and 24- or 32-bit pictures with bits are painted.
    if (!c || c->control != ControlKind::Picture || !image.bits || (image.bitCount != 24 && image.bitCount != 32))
        return 0;
    const i64 kMaxSide = 16384;
    // A negative height marks a top-down picture, so its magnitude is used.
    i64 width = image.width, height = image.height < 0 ? -static_cast<i64>(image.height) : image.height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return 0;
    if (destWidth <= 0 || destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return 0;
    // The source rectangle must lie inside the picture; nothing is read beyond it.
    if (xSrc < 0 || ySrc < 0 || xSrc + static_cast<i64>(srcWidth) > width ||
        ySrc + static_cast<i64>(srcHeight) > height)
        return 0;

    // No scaling happens here: the source pixels are copied at their own size and the destination
    // rectangle is stored beside them.
    size_t bytesPerPixel = image.bitCount / 8u;
    // Rows are padded to 4 bytes: 3 pixels at 24 bits take (72+31)/32*4 = 12 bytes, 9 of them
    // pixels.
    size_t stride = static_cast<size_t>((width * image.bitCount + 31) / 32 * 4);
    const u8* bits = static_cast<const u8*>(image.bits);
    bool bottomUp = image.height > 0;
    PicturePaint paint;
    paint.width = srcWidth;
    paint.height = srcHeight;
    paint.bgrx.resize(static_cast<size_t>(srcWidth) * static_cast<size_t>(srcHeight) * 4u);
    // ySrc counts from the top of the picture as it is seen.
    for (int row = 0; row < srcHeight; ++row) {
        i64 seenRow = ySrc + row;
        // A bottom-up picture stores its top row last: with height 10, seen row 0 is stored row 9.
        i64 storedRow = bottomUp ? height - 1 - seenRow : seenRow;
        const u8* in = bits + static_cast<size_t>(storedRow) * stride + static_cast<size_t>(xSrc) * bytesPerPixel;
        u8* out = paint.bgrx.data() + static_cast<size_t>(row) * static_cast<size_t>(srcWidth) * 4u;
        for (int x = 0; x < srcWidth; ++x) {
            out[x * 4 + 0] = in[x * bytesPerPixel + 0];
            out[x * 4 + 1] = in[x * bytesPerPixel + 1];
            out[x * 4 + 2] = in[x * bytesPerPixel + 2];
            // The fourth byte is always 255; a 32-bit source's alpha is dropped.
            out[x * 4 + 3] = 255;
        }
    }
    paint.dest = RECT{xDest, yDest, xDest + destWidth, yDest + destHeight};
    // The previous painting is replaced as a whole.
    c->picture = std::move(paint);
    Sync(*c, DialogToolkit::Change::Picture);
    return srcHeight;
}

}  // namespace plat
