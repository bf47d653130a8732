/*
 * Checks the dialog emulation of the platform window layer through the fake kit from
 * win_fixture.h. Each test starts from a modeless dialog built from kTemplate with
 * RecordingDlgProc and the creation value 42. Its creation messages are saved, its first queued
 * messages are pumped, and g_seen, where received messages collect, is cleared. fake:: calls act
 * as the user, and plain calls act as the program, which is why only the former should produce
 * notifications. The tests cover layout in dialog units, list and combo boxes, control texts,
 * check and radio groups, keyboard navigation through IsDialogMessage, closing and destruction,
 * timers, modal loops and picture controls.
 */
#include "tests/platform/win/win_fixture.h"

#include <cstring>

using namespace plat;
using namespace wintest;

namespace {

enum {
    // kOk and kCancel take 1 and 2, the usual IDOK and IDCANCEL values, so ModalProc's IDOK and
    // IDCANCEL checks match the command ids the Enter and Esc cases expect.
    kOk = 1,
    kCancel = 2,
    kCheck = 10,
    kRadioA = 11,
    kRadioB = 12,
    kRadioC = 13,
    kCombo = 20,
    kEditCombo = 21,
    kList = 22,
    kEdit = 23,
    kText = 24,
    kPicture = 25,
    kDisabled = 26
};

// Each entry gives kind, id, text, position and size in dialog units, and flags. CTL_GROUP starts
// a group, so radio buttons a and b share one group while c starts another. Enabled tab stops in
// array order give the tab cycle OK, Cancel, check, a, the two combos, the list; the read-only
// edit has no tab stop and the disabled button is skipped.
const DialogControl kControls[] = {
    {ControlKind::DefPushButton, kOk, "OK", 7, 242, 50, 14, CTL_TABSTOP | CTL_GROUP},
    {ControlKind::PushButton, kCancel, "Cancel", 250, 242, 50, 14, CTL_TABSTOP},
    {ControlKind::GroupBox, -1, "group", 13, 0, 284, 133, 0},
    {ControlKind::CheckBox, kCheck, "check", 20, 10, 60, 10, CTL_TABSTOP | CTL_GROUP},
    {ControlKind::RadioButton, kRadioA, "a", 20, 30, 40, 10, CTL_GROUP | CTL_TABSTOP},
    {ControlKind::RadioButton, kRadioB, "b", 20, 40, 40, 10, 0},
    {ControlKind::RadioButton, kRadioC, "c", 20, 60, 40, 10, CTL_GROUP},
    {ControlKind::DropDownList, kCombo, nullptr, 34, 23, 80, 100, CTL_TABSTOP | CTL_GROUP},
    {ControlKind::DropDownCombo, kEditCombo, nullptr, 200, 53, 80, 100, CTL_TABSTOP},
    {ControlKind::ListBox, kList, nullptr, 185, 197, 110, 36, CTL_TABSTOP},
    {ControlKind::Edit, kEdit, nullptr, 185, 151, 90, 12, CTL_READONLY},
    {ControlKind::Text, kText, "help", 145, 88, 148, 34, 0},
    {ControlKind::Picture, kPicture, nullptr, 14, 147, 56, 66, CTL_BLACKFRAME},
    {ControlKind::PushButton, kDisabled, "off", 100, 242, 50, 14, CTL_TABSTOP | CTL_DISABLED},
};

// The dialog is 307 x 263 units and shows itself centred. Its last field counts the controls from
// the array size.
const DialogTemplate kTemplate = {"caption", 307,
                                  263,       "IPAPGothic",
                                  9,         DLG_VISIBLE | DLG_CENTER,
                                  kControls, static_cast<i32>(sizeof kControls / sizeof kControls[0])};

// Keeps only WM_COMMAND messages, in the order they were taken.
std::vector<MSG> Commands(const std::vector<MSG>& taken)
{
    std::vector<MSG> out;
    for (const MSG& m : taken) {
        if (m.message == WM_COMMAND)
            out.push_back(m);
    }
    return out;
}

class DialogTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // The final argument reaches the dialog procedure as the lParam of WM_INITDIALOG.
        dialog_ = CreateDialogParam(kTemplate, nullptr, RecordingDlgProc, 42);
        ASSERT_NE(dialog_, nullptr);
        // Copied before pumping, so atCreation_ holds only what creation sent directly.
        atCreation_ = g_seen;
        shownWith_ = PumpAll();
        g_seen.clear();
    }
    HWND Item(int id) { return GetDlgItem(dialog_, id); }
    LRESULT Send(int id, UINT m, WPARAM w = 0, LPARAM l = 0) { return SendDlgItemMessage(dialog_, id, m, w, l); }
    HWND dialog_ = nullptr;
    std::vector<Seen> atCreation_;
    std::vector<MSG> shownWith_;
};

}  // namespace

TEST_F(DialogTest, CreationInitialisesPlacesAndShows)
{
    ASSERT_EQ(atCreation_.size(), 1u);
    EXPECT_EQ(atCreation_[0].message, WM_INITDIALOG);
    EXPECT_EQ(atCreation_[0].lParam, 42);
    // The WM_INITDIALOG wParam must be the OK button, the first entry that is an enabled tab stop.
    EXPECT_EQ(reinterpret_cast<HWND>(atCreation_[0].wParam), Item(kOk)) << "the first enabled tab stop";
    EXPECT_TRUE(IsWindowVisible(dialog_));
    ASSERT_EQ(shownWith_.size(), 1u);
    EXPECT_EQ(shownWith_[0].message, WM_PAINT) << "shown, so painted";
    EXPECT_EQ(GetDlgCtrlID(Item(kList)), kList);
    EXPECT_EQ(GetDlgItem(dialog_, 999), nullptr);

    // Fake font: 6 x 12 base units, so 1.5 pixels per unit both ways.
    RECT r;
    ASSERT_TRUE(GetWindowRect(Item(kCancel), &r));
    // Cancel sits at (250, 242) units, which is 375 and 363 pixels beyond a client origin at (100,
    // 100). Its 50 x 14 size becomes 75 x 21.
    EXPECT_EQ(r.left, 100 + 375);
    EXPECT_EQ(r.top, 100 + 363);
    EXPECT_EQ(r.right - r.left, 75);
    EXPECT_EQ(r.bottom - r.top, 21);
    GetClientRect(dialog_, &r);
    // 307 x 263 units scale to 460.5 x 394.5 pixels and are expected as 461 x 395, so half pixels
    // round up here.
    EXPECT_EQ(r.right, 461);
    EXPECT_EQ(r.bottom, 395);
    EXPECT_FALSE(IsWindowEnabled(Item(kDisabled)));

    char caption[16];
    // The count excludes the terminator: seven characters for "caption".
    EXPECT_EQ(GetWindowText(dialog_, caption, sizeof caption), 7);
    EXPECT_STREQ(caption, "caption");
}

TEST_F(DialogTest, ComboAndListBoxesKeepItemsDataAndSelection)
{
    // The combo box and the list box go through the same steps, each with its own message set.
    for (auto [id, add, setData, getData, setSel, getSel, reset, count] :
         {std::tuple{kCombo, CB_ADDSTRING, CB_SETITEMDATA, CB_GETITEMDATA, CB_SETCURSEL, CB_GETCURSEL, CB_RESETCONTENT,
                     CB_GETCOUNT},
          std::tuple{kList, LB_ADDSTRING, LB_SETITEMDATA, LB_GETITEMDATA, LB_SETCURSEL, LB_GETCURSEL, LB_RESETCONTENT,
                     LB_GETCOUNT}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Send(id, getSel), -1);
        EXPECT_EQ(Send(id, add, 0, reinterpret_cast<LPARAM>("one")), 0);
        EXPECT_EQ(Send(id, add, 0, reinterpret_cast<LPARAM>("two")), 1);
        EXPECT_EQ(Send(id, count), 2);
        // Setting data returns the index; unset items read 0, and an index out of range, either
        // for reading or for setting with -1, gives -1.
        EXPECT_EQ(Send(id, setData, 1, 14), 1);
        EXPECT_EQ(Send(id, getData, 1), 14);
        EXPECT_EQ(Send(id, getData, 0), 0);
        EXPECT_EQ(Send(id, getData, 2), -1);
        EXPECT_EQ(Send(id, setData, static_cast<WPARAM>(-1), 3), -1);
        EXPECT_EQ(Send(id, setSel, 1), 1);
        EXPECT_EQ(Send(id, getSel), 1);
        EXPECT_EQ(Send(id, setSel, 5), -1) << "out of range clears the selection";
        EXPECT_EQ(Send(id, getSel), -1);
        // A selection is made before the reset, so that the last check shows reset also clears it.
        Send(id, setSel, 0);
        EXPECT_EQ(Send(id, reset), 0);
        EXPECT_EQ(Send(id, count), 0);
        EXPECT_EQ(Send(id, getSel), -1);
    }
    EXPECT_EQ(Send(kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")), 0);
    EXPECT_EQ(Send(kList, LB_GETCOUNT), 0) << "a list box ignores combo box messages";
    EXPECT_TRUE(PumpAll().empty()) << "changes made by the program notify nobody";
}

TEST_F(DialogTest, TextsOfControlsAndTheSelectedItemOfADropDownList)
{
    EXPECT_TRUE(SetDlgItemText(dialog_, kEdit, "C:\\music\\song.ogg"));
    char buf[8];
    // An 8-byte buffer holds seven characters and a terminator, so the text is cut to 7 and 7 is
    // returned.
    EXPECT_EQ(GetDlgItemText(dialog_, kEdit, buf, sizeof buf), 7u);
    EXPECT_STREQ(buf, "C:\\musi");
    char big[64];
    Send(kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("800x600"));
    Send(kCombo, CB_SETCURSEL, 0);
    // A drop-down list has no edit field; its text is the selected item.
    GetDlgItemText(dialog_, kCombo, big, sizeof big);
    EXPECT_STREQ(big, "800x600");
    Send(kEditCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("HAL"));
    Send(kEditCombo, CB_SETCURSEL, 0);
    GetDlgItemText(dialog_, kEditCombo, big, sizeof big);
    EXPECT_STREQ(big, "HAL");
    fake::TypeText(Item(kEditCombo), "typed");
    GetDlgItemText(dialog_, kEditCombo, big, sizeof big);
    EXPECT_STREQ(big, "typed");
    // An unknown id returns 0 and still writes an empty string, overwriting the "typed" left in
    // big.
    EXPECT_EQ(GetDlgItemText(dialog_, 999, big, sizeof big), 0u);
    EXPECT_STREQ(big, "");
}

TEST_F(DialogTest, ClicksToggleCheckBoxesAndRadioGroupsAndPostBnClicked)
{
    fake::Click(Item(kCheck));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kCheck), BST_CHECKED);
    // c is clicked before a so that a and c are both checked; the later click on b clears a but
    // leaves c in its own group.
    fake::Click(Item(kRadioC));
    fake::Click(Item(kRadioA));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioA), BST_CHECKED);
    fake::Click(Item(kRadioB));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioA), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioB), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioC), BST_CHECKED) << "another group";
    fake::Click(Item(kDisabled));
    // Clicks on the disabled button and on the static text produce no command, which leaves four.
    fake::Click(Item(kText));

    auto commands = Commands(PumpAll());
    ASSERT_EQ(commands.size(), 4u);
    int ids[] = {kCheck, kRadioC, kRadioA, kRadioB};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(commands[i].hwnd, dialog_);
        EXPECT_EQ(LOWORD(commands[i].wParam), static_cast<u32>(ids[i]));
        EXPECT_EQ(HIWORD(commands[i].wParam), BN_CLICKED);
        // lParam carries the handle of the control that was clicked.
        EXPECT_EQ(LParamToHandle(commands[i].lParam), Item(ids[i]));
    }
    EXPECT_EQ(CountSeen(dialog_, WM_COMMAND), 4);

    // Set by the program: no notification, and a whole group can be left unchecked.
    CheckDlgButton(dialog_, kRadioB, BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioB), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioA), BST_UNCHECKED);
    EXPECT_TRUE(Commands(PumpAll()).empty());
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kOk), BST_UNCHECKED) << "push buttons have no check";
}

TEST_F(DialogTest, UserSelectionsNotifyAndDisabledControlsIgnoreTheUser)
{
    Send(kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("maid"));
    Send(kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
    Send(kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b"));
    fake::Select(Item(kList), 0);
    fake::Select(Item(kCombo), 1);
    // Index 7 is beyond the two items, so this selection changes nothing and sends nothing. The
    // selection on the disabled list below is ignored as well.
    fake::Select(Item(kCombo), 7);
    EnableWindow(Item(kList), FALSE);
    fake::Select(Item(kList), -1);
    EXPECT_EQ(Send(kList, LB_GETCURSEL), 0);
    EXPECT_EQ(Send(kCombo, CB_GETCURSEL), 1);
    auto commands = Commands(PumpAll());
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(kList, LBN_SELCHANGE));
    EXPECT_EQ(commands[1].wParam, MAKEWPARAM(kCombo, CBN_SELCHANGE));
}

TEST_F(DialogTest, EnableWindowAnswersWhetherItWasDisabled)
{
    // The return is the previous disabled state: FALSE while OK was enabled, then TRUE for each
    // call made while it was disabled.
    EXPECT_FALSE(EnableWindow(Item(kOk), FALSE));
    EXPECT_TRUE(EnableWindow(Item(kOk), FALSE));
    EXPECT_TRUE(EnableWindow(Item(kOk), TRUE));
    EXPECT_TRUE(IsWindowEnabled(Item(kOk)));
}

TEST_F(DialogTest, TabMovesAmongEnabledTabStopsBothWays)
{
    SetFocus(Item(kOk));
    EXPECT_EQ(GetFocus(), Item(kOk));
    HWND order[] = {Item(kCancel), Item(kCheck), Item(kRadioA), Item(kCombo), Item(kEditCombo), Item(kList), Item(kOk)};
    for (HWND want : order) {
        // Each press queues a WM_KEYDOWN. IsDialogMessage must take it and move the focus, and
        // after the list the focus wraps back to OK.
        fake::PressDialogKey(GetFocus(), VK_TAB);
        fake::ReleaseDialogKey(VK_TAB);
        MSG msg;
        ASSERT_TRUE(PeekMessage(&msg, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_KEYDOWN);
        EXPECT_TRUE(IsDialogMessage(dialog_, &msg));
        EXPECT_EQ(GetFocus(), want);
    }
    // With left Shift held, Tab steps back: from OK the focus goes to the list.
    kit().keysDown.insert(VK_LSHIFT);
    fake::PressDialogKey(GetFocus(), VK_TAB);
    MSG msg;
    PeekMessage(&msg, PM_REMOVE);
    IsDialogMessage(dialog_, &msg);
    EXPECT_EQ(GetFocus(), Item(kList));
    // With active cleared, GetFocus returns null even though focus was set before.
    kit().active = false;
    EXPECT_EQ(GetFocus(), nullptr) << "no dialog window active";
}

TEST_F(DialogTest, EnterClicksTheFocusedButtonOrTheDefaultAndEscCancels)
{
    struct Case {
        int focus;
        int key;
        int command;  // 0: none
    } cases[] = {
        {kCancel, VK_RETURN, kCancel},
        {kCheck, VK_RETURN, kOk},
        {kList, VK_ESCAPE, kCancel},
    };
    for (const Case& c : cases) {
        SetFocus(Item(c.focus));
        fake::PressDialogKey(GetFocus(), c.key);
        fake::ReleaseDialogKey(c.key);
        MSG msg;
        ASSERT_TRUE(PeekMessage(&msg, PM_REMOVE));
        // Cleared after the message is taken from the queue, so g_seen holds only what handling
        // the key produced.
        g_seen.clear();
        EXPECT_TRUE(IsDialogMessage(dialog_, &msg));
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(g_seen[0].message, WM_COMMAND);
        EXPECT_EQ(g_seen[0].wParam, MAKEWPARAM(static_cast<u32>(c.command), BN_CLICKED));
    }
    EnableWindow(Item(kOk), FALSE);
    SetFocus(Item(kCheck));
    fake::PressDialogKey(GetFocus(), VK_RETURN);
    MSG msg;
    PeekMessage(&msg, PM_REMOVE);
    g_seen.clear();
    IsDialogMessage(dialog_, &msg);
    EXPECT_TRUE(g_seen.empty()) << "a disabled default button is not pressed";

    HWND other = CreateMainWindow("t", RecordingWndProc, 0);
    MSG foreign{other, WM_USER, 0, 0, 0};
    // The message belongs to a window outside the dialog, so IsDialogMessage must decline it.
    EXPECT_FALSE(IsDialogMessage(dialog_, &foreign));
}

TEST_F(DialogTest, TheCloseBoxPostsCloseAndClosesNothing)
{
    // The dialog procedure does nothing on WM_CLOSE, so the window must still exist afterwards.
    fake::CloseDialog(dialog_);
    auto taken = PumpAll();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].message, WM_CLOSE);
    EXPECT_EQ(taken[0].hwnd, dialog_);
    EXPECT_TRUE(IsWindow(dialog_));
}

TEST_F(DialogTest, EndDialogHidesAndTheOwnersEndDestroysIt)
{
    EXPECT_TRUE(EndDialog(dialog_, 1));
    EXPECT_FALSE(IsWindowVisible(dialog_));
    // EndDialog on a modeless dialog only hides it; the window is destroyed later with its owner.
    EXPECT_TRUE(IsWindow(dialog_));

    HWND main = CreateMainWindow("t", RecordingWndProc, 0);
    HWND owned = CreateDialogParam(kTemplate, main, RecordingDlgProc, 0);
    g_seen.clear();
    DestroyWindow(main);
    ASSERT_GE(g_seen.size(), 2u);
    // The owned dialog gets WM_DESTROY before its owner does, and its controls are destroyed with
    // it.
    EXPECT_EQ(g_seen[0].hwnd, owned) << "owned dialogs go first";
    EXPECT_EQ(g_seen[0].message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_FALSE(IsWindow(GetDlgItem(owned, kOk)));
}

TEST_F(DialogTest, DialogTimerAndCursorOverAControl)
{
    SetTimer(dialog_, 0xFFFF, 500);
    // g_now is the fake clock; moving it by the 500 ms period makes exactly one WM_TIMER due.
    g_now += 500;
    g_seen.clear();
    PumpAll();
    EXPECT_EQ(CountSeen(dialog_, WM_TIMER), 1);

    RECT r;
    GetWindowRect(Item(kRadioA), &r);
    // Puts the fake cursor one pixel inside radio a, so GetCursorPos must report a point within
    // the control.
    sys().cursor = {r.left + 1, r.top + 1};
    POINT p;
    GetCursorPos(&p);
    EXPECT_TRUE(p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom);
}

namespace {

// Presses Enter while it starts, so that the modal loop runs the default button.
INT_PTR ModalProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // The key to press arrives as the creation value. Enter runs the default OK, which ends with
    // 1; Esc runs Cancel, which ends with 0.
    g_seen.push_back({h, m, w, l});
    if (m == WM_INITDIALOG)
        fake::PressDialogKey(h, static_cast<int>(l));
    if (m == WM_COMMAND && LOWORD(w) == IDOK)
        EndDialog(h, 1);
    if (m == WM_COMMAND && LOWORD(w) == IDCANCEL)
        EndDialog(h, 0);
    return FALSE;
}

INT_PTR QuittingProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // The quit is posted during creation, so the modal loop meets WM_QUIT before any input.
    if (m == WM_INITDIALOG)
        PostQuitMessage(5);
    return FALSE;
}

}  // namespace

TEST_F(DialogTest, ModalDialogsRunTheirOwnLoopWithTheDialogKeys)
{
    EXPECT_EQ(DialogBoxParam(kTemplate, nullptr, ModalProc, VK_RETURN), 1);
    EXPECT_EQ(DialogBoxParam(kTemplate, nullptr, ModalProc, VK_ESCAPE), 0);
    // ModalProc presses keys but never releases them, so the held-key set is emptied before the
    // next modal run.
    kit().keysDown.clear();
    EXPECT_EQ(DialogBoxParam(kTemplate, nullptr, QuittingProc, 0), 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT) << "the quit is passed on to the outer loop";
    // DialogBoxParam returns 0 and leaves the quit in the queue with its exit code of 5.
    EXPECT_EQ(msg.wParam, 5u);
    // failCreate makes creation fail, and DialogBoxParam then reports -1.
    kit().failCreate = true;
    EXPECT_EQ(DialogBoxParam(kTemplate, nullptr, ModalProc, VK_RETURN), -1);
}

TEST_F(DialogTest, PicturesAreKeptTopDownAndBadSourcesDrawNothing)
{
    // 3 x 2, 24 bits, bottom-up rows padded to 12 bytes: the bottom row first in memory.
    const u8 bits[24] = {
        1,  2,  3,  4,  5,  6,  7,  8,  9,  0, 0, 0,  // bottom row
        11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0,  // top row
    };
    DibImage image{3, 2, 24, bits};
    // The return is the number of rows copied. The picture is stored top-down as 4 bytes per
    // pixel, 3 * 2 * 4 = 24.
    ASSERT_EQ(StretchDIBits(Item(kPicture), 0, 0, 3, 2, 0, 0, 3, 2, image), 2);
    const win::PicturePaint& p = *fake::PictureOf(Item(kPicture));
    ASSERT_EQ(p.bgrx.size(), 24u);
    // Byte 0 comes from the top row, the second in memory, so it is 11. The second pixel starts at
    // 14, byte 3 is the filler 255, and the next row starts at 3 * 4 = 12 with the bottom row's 1.
    EXPECT_EQ(p.bgrx[0], 11);
    EXPECT_EQ(p.bgrx[4], 14);
    EXPECT_EQ(p.bgrx[3], 255);
    EXPECT_EQ(p.bgrx[12], 1);

    // A negative height means the first row in memory is the top. Source (1, 1) is then the second
    // stored row, column one, which starts at byte 14.
    DibImage topDown{3, -2, 24, bits};
    ASSERT_EQ(StretchDIBits(Item(kPicture), 5, 6, 2, 1, 1, 1, 2, 1, topDown), 1);
    EXPECT_EQ(fake::PictureOf(Item(kPicture))->bgrx[0], 14) << "second column of the second stored row";
    EXPECT_EQ(fake::PictureOf(Item(kPicture))->dest.left, 5);

    struct Bad {
        HWND control;
        DibImage image;
        // Each case breaks one condition: not a picture control, 8 bits per pixel, null bits, zero
        // width, columns 1 to 3 past a width of 3, row -1, three rows of a two-row image, or a
        // width of 100000 over the same 24 bytes.
        int xSrc, ySrc, w, h;
    } bad[] = {
        {Item(kText), image, 0, 0, 3, 2},
        {Item(kPicture), DibImage{3, 2, 8, bits}, 0, 0, 3, 2},
        {Item(kPicture), DibImage{3, 2, 24, nullptr}, 0, 0, 3, 2},
        {Item(kPicture), DibImage{0, 2, 24, bits}, 0, 0, 3, 2},
        {Item(kPicture), image, 1, 0, 3, 2},
        {Item(kPicture), image, 0, -1, 3, 2},
        {Item(kPicture), image, 0, 0, 3, 3},
        {Item(kPicture), DibImage{100000, 2, 24, bits}, 0, 0, 3, 2},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(StretchDIBits(b.control, 0, 0, b.w, b.h, b.xSrc, b.ySrc, b.w, b.h, b.image), 0);
}
