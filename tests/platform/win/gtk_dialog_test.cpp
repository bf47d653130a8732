// Dialogs on GTK under a real X display: shown from a template, seen in a screenshot, and
// driven with xdotool like a person.
#include "platform/win/backend.h"
#include "platform/win/dialog.h"
#include "platform/win/file_dialog.h"
#include "tests/platform/win/display_helpers.h"

#include <unistd.h>

#include <cstdlib>

#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace plat;
using namespace wintest;

namespace {

// These control IDs are used in kControls and again in GetDlgItem, SendDlgItemMessage and
// SawCommand lookups, so each must be unique.
enum {
    kOk = 1,
    kCancel = 2,
    kCheck = 10,
    kRadioA = 11,
    kRadioB = 12,
    kList = 20,
    kCombo = 21,
    kEdit = 22,
    kText = 23,
    kPicture = 24,
    kBrowse = 25
};

// Japanese labels in Shift-JIS: "キャンセル" in half-width kana, "説明", "メイド服".
const DialogControl kControls[] = {
    {ControlKind::DefPushButton, kOk, "OK", 7, 150, 50, 14, CTL_TABSTOP | CTL_GROUP},
    {ControlKind::PushButton, kCancel, "\xb7\xac\xdd\xbe\xd9", 150, 150, 50, 14, CTL_TABSTOP},
    {ControlKind::GroupBox, -1, "\x90\xe0\x96\xbe", 5, 2, 200, 60, 0},
    {ControlKind::CheckBox, kCheck, "HDR", 12, 14, 60, 10, CTL_TABSTOP | CTL_GROUP},
    {ControlKind::RadioButton, kRadioA, "A", 12, 28, 40, 10, CTL_TABSTOP | CTL_GROUP},
    {ControlKind::RadioButton, kRadioB, "B", 60, 28, 40, 10, 0},
    {ControlKind::Text, kText, "\x90\xe0\x96\xbe text", 12, 44, 180, 16, 0},
    {ControlKind::ListBox, kList, nullptr, 110, 70, 90, 36, CTL_TABSTOP},
    {ControlKind::DropDownList, kCombo, nullptr, 110, 112, 90, 80, CTL_TABSTOP},
    {ControlKind::Edit, kEdit, nullptr, 110, 130, 70, 12, CTL_READONLY},
    {ControlKind::PushButton, kBrowse, "...", 182, 130, 18, 12, 0},
    {ControlKind::Picture, kPicture, nullptr, 10, 70, 56, 66, CTL_BLACKFRAME},
};

// The title must stay in step with the anchored xdotool search in SetUp, or the focus step fails.
// DLG_VISIBLE lets the dialog map and paint without a separate ShowWindow. The control count is
// taken from the array itself.
const DialogTemplate kTemplate = {"win-e2e dialog",
                                  210,
                                  170,
                                  "IPAPGothic",
                                  9,
                                  DLG_VISIBLE | DLG_CENTER,
                                  kControls,
                                  static_cast<i32>(sizeof kControls / sizeof kControls[0])};

// One WM_COMMAND: the control ID from LOWORD(wParam) and the notification code from
// HIWORD(wParam).
struct Command {
    int id;
    u32 code;
};
std::vector<Command> g_commands;
std::vector<std::pair<HWND, int>> g_keys;
// Counted so that SetUp can wait until the dialog has been mapped and asked to paint.
int g_paints = 0;

// Logs commands and paints only, and returns FALSE so the layer's default handling still checks
// buttons and moves focus.
INT_PTR DialogProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_COMMAND)
        g_commands.push_back({static_cast<int>(LOWORD(w)), HIWORD(w)});
    if (m == WM_PAINT)
        ++g_paints;
    return FALSE;
}

// Searches every command recorded since the last clear. Tests clear g_commands before a click
// whose absence or repeat matters.
bool SawCommand(int id, u32 code)
{
    for (const Command& c : g_commands) {
        if (c.id == id && c.code == code)
            return true;
    }
    return false;
}

// Uses screen coordinates because xdotool moves the root-window pointer; integer division rounds
// the centre down.
POINT Centre(HWND control)
{
    RECT r{};
    GetWindowRect(control, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void ClickAt(POINT p)
{
    // --sync waits until the pointer has arrived before clicking, so the click lands on the
    // intended control.
    Shell("xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
}

// A 56 x 66 picture, 32 bits, bottom-up: red above, blue below.
std::vector<u8> PreviewPixels()
{
    // The buffer is 56 * 66 * 4 = 14784 bytes. Row 0 is the bottom line, so rows 33 to 65 form the
    // top half. The test expects red on top, so p[2] carries red and p[0] blue there.
    std::vector<u8> px(56 * 66 * 4);
    for (int row = 0; row < 66; ++row) {
        bool top = row >= 33;  // stored bottom-up
        for (int x = 0; x < 56; ++x) {
            u8* p = &px[(static_cast<size_t>(row) * 56 + x) * 4];
            p[0] = top ? 0 : 255;
            p[1] = 0;
            p[2] = top ? 255 : 0;
            p[3] = 255;
        }
    }
    return px;
}

class GtkDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "needs an X display";
        // The file chooser keeps its settings; here they stay in memory.
        setenv("GSETTINGS_BACKEND", "memory", 0);
        // Clears the window layer's state before each test, as TearDown does after it, so dialogs
        // from earlier tests cannot receive events.
        win::ResetWindowLayer();
        g_commands.clear();
        g_keys.clear();
        g_paints = 0;
        dialog_ = CreateDialogParam(kTemplate, nullptr, DialogProc, 0);
        ASSERT_NE(dialog_, nullptr);
        // Uses PumpUntil's default 5 second limit.
        ASSERT_TRUE(PumpUntil([] { return g_paints > 0; })) << "mapped and asked to paint";
        // Give the window the keyboard, as a window manager would on showing it.
        std::string id = RunOutput("xdotool search --onlyvisible --name '^win-e2e dialog$' | head -1");
        ASSERT_FALSE(id.empty());
        Shell("xdotool windowfocus --sync " + id);
        // Gives the focus events time to arrive before the test body starts.
        PumpFor(300);
    }
    void TearDown() override { win::ResetWindowLayer(); }
    HWND Item(int id) { return GetDlgItem(dialog_, id); }
    HWND dialog_ = nullptr;
};

}  // namespace

TEST_F(GtkDialogTest, TheDialogShowsItsControlsAndThePaintedPicture)
{
    SendDlgItemMessage(dialog_, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("\x83\x81\x83\x43\x83\x68\x95\x9e"));
    SendDlgItemMessage(dialog_, kCombo, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>("800\x81\x7e"
                                                "600"));
    SendDlgItemMessage(dialog_, kCombo, CB_SETCURSEL, 0, 0);
    SetDlgItemText(dialog_, kEdit, "/home/u/song.ogg");
    CheckDlgButton(dialog_, kRadioB, BST_CHECKED);
    std::vector<u8> pixels = PreviewPixels();
    DibImage image{56, 66, 32, pixels.data()};
    // A return of 66 means all 66 scan lines were drawn.
    ASSERT_EQ(StretchDIBits(Item(kPicture), 0, 0, 56, 66, 0, 0, 56, 66, image), 66);
    PumpFor(500);

    Screenshot shot = TakeScreenshot("gtk_dialog.png");
    ASSERT_GT(shot.width, 0);
    std::set<u32> colours;
    // Samples every seventh pixel; more than 20 distinct colours means real widgets were drawn.
    for (size_t i = 0; i + 2 < shot.rgb.size(); i += 3 * 7)
        colours.insert(shot.rgb[i] << 16 | shot.rgb[i + 1] << 8 | shot.rgb[i + 2]);
    EXPECT_GT(colours.size(), 20u) << "not a blank screen";

    RECT pic{};
    ASSERT_TRUE(GetWindowRect(Item(kPicture), &pic));
    ASSERT_LT(pic.right, shot.width);
    ASSERT_LT(pic.bottom, shot.height);
    // Offsets 10 and 55 fall on either side of row 33, the boundary between the image's two
    // halves.
    const unsigned char* upper = shot.At(pic.left + 20, pic.top + 10);
    const unsigned char* lower = shot.At(pic.left + 20, pic.top + 55);
    EXPECT_GT(upper[0], 200);
    EXPECT_LT(upper[2], 60) << "red where the picture's top is";
    EXPECT_GT(lower[2], 200);
    EXPECT_LT(lower[0], 60) << "blue where its bottom is";
}

TEST_F(GtkDialogTest, ClicksReachTheDialogProcedureAsCommands)
{
    ClickAt(Centre(Item(kOk)));
    ASSERT_TRUE(PumpUntil([] { return SawCommand(kOk, BN_CLICKED); }));

    ClickAt(Centre(Item(kCheck)));
    ASSERT_TRUE(PumpUntil([] { return SawCommand(kCheck, BN_CLICKED); }));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kCheck), BST_CHECKED);

    ClickAt(Centre(Item(kRadioB)));
    ASSERT_TRUE(PumpUntil([] { return SawCommand(kRadioB, BN_CLICKED); }));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioB), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioA), BST_UNCHECKED);
    ClickAt(Centre(Item(kRadioA)));
    ASSERT_TRUE(PumpUntil([] { return SawCommand(kRadioA, BN_CLICKED); }));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioB), BST_UNCHECKED);

    // Unchecking the whole group shows none checked; a click then checks one again.
    CheckDlgButton(dialog_, kRadioA, BST_UNCHECKED);
    g_commands.clear();
    ClickAt(Centre(Item(kRadioB)));
    ASSERT_TRUE(PumpUntil([] { return SawCommand(kRadioB, BN_CLICKED); }));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioB), BST_CHECKED);

    SendDlgItemMessage(dialog_, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
    SendDlgItemMessage(dialog_, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
    PumpFor(200);
    RECT list{};
    GetWindowRect(Item(kList), &list);
    // Six pixels below the list's top is taken to hit the first row, index 0, which is "one"
    // because only two items were added in this test.
    ClickAt(POINT{list.left + 20, list.top + 6});
    ASSERT_TRUE(PumpUntil([] { return SawCommand(kList, LBN_SELCHANGE); }));
    EXPECT_EQ(SendDlgItemMessage(dialog_, kList, LB_GETCURSEL, 0, 0), 0);

    EnableWindow(Item(kOk), FALSE);
    g_commands.clear();
    ClickAt(Centre(Item(kOk)));
    // A missing command cannot be waited for, so the pump runs for a fixed time instead.
    PumpFor(300);
    EXPECT_FALSE(SawCommand(kOk, BN_CLICKED)) << "a disabled button does not answer";
}

TEST_F(GtkDialogTest, DialogKeysArePostedAndHeldKeysRead)
{
    SetFocus(Item(kCancel));
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Item(kCancel); }));
    // keydown rather than key, so Tab is still held when GetAsyncKeyState is read.
    Shell("xdotool keydown Tab");
    MSG msg{};
    // Removes messages until a WM_KEYDOWN appears and drops the others; msg keeps that key-down so
    // it can be fed to IsDialogMessage later.
    bool keyed = PumpUntil([&] { return PeekMessage(&msg, PM_REMOVE) && msg.message == WM_KEYDOWN; });
    ASSERT_TRUE(keyed);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_TAB));
    EXPECT_EQ(msg.hwnd, Item(kCancel)) << "to the control with the focus";
    EXPECT_LT(GetAsyncKeyState(VK_TAB), 0);
    Shell("xdotool keyup Tab");
    EXPECT_TRUE(PumpUntil([] { return GetAsyncKeyState(VK_TAB) == 0; }));
    EXPECT_EQ(GetFocus(), Item(kCancel)) << "the toolkit did not move the focus itself";

    // Through IsDialogMessage, Tab moves on and Enter presses the focused button.
    EXPECT_TRUE(IsDialogMessage(dialog_, &msg));
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == Item(kCheck); }));
    SetFocus(Item(kCancel));
    PumpUntil([&] { return GetFocus() == Item(kCancel); });
    Shell("xdotool key Return");
    // Acts like an application loop: IsDialogMessage gets each message first, and only the ones it
    // refuses are dispatched.
    ASSERT_TRUE(PumpUntil([&] {
        MSG m;
        if (!PeekMessage(&m, PM_REMOVE))
            return false;
        if (!IsDialogMessage(dialog_, &m))
            DispatchMessage(&m);
        return SawCommand(kCancel, BN_CLICKED);
    }));
}

TEST_F(GtkDialogTest, TheHoveredControlIsFoundFromTheCursor)
{
    POINT c = Centre(Item(kRadioA));
    // Moves the pointer without clicking; only the position is under test.
    Shell("xdotool mousemove --sync " + std::to_string(c.x) + " " + std::to_string(c.y));
    POINT p{};
    ASSERT_TRUE(PumpUntil([&] {
        GetCursorPos(&p);
        return p.x == c.x && p.y == c.y;
    }));
    RECT a{}, b{};
    GetWindowRect(Item(kRadioA), &a);
    GetWindowRect(Item(kRadioB), &b);
    // Strict comparisons, so a point lying on an edge counts as outside.
    EXPECT_TRUE(p.x > a.left && p.x < a.right && p.y > a.top && p.y < a.bottom);
    EXPECT_FALSE(p.x > b.left && p.x < b.right && p.y > b.top && p.y < b.bottom);
}

TEST_F(GtkDialogTest, TheFileChooserReturnsTheTypedPath)
{
    // The process ID keeps concurrent runs from sharing a directory.
    std::string dir = "/tmp/win-e2e-" + std::to_string(getpid());
    Shell("mkdir -p " + dir);
    std::string file = dir + "/Song.OGG";
    std::ofstream(file) << "x";
    // Another process types the path once the chooser is up.
    Shell("(sleep 1.5; xdotool key ctrl+l; sleep 0.3; xdotool type --delay 20 '" + file +
          "'; sleep 0.3; xdotool key Return) &");
    char path[260] = "stale";
    // The dialog is the owner, and the filter and title are Shift-JIS. The path is plain ASCII, so
    // it should come back byte for byte.
    OpenFileName ofn{dialog_,     "\x89\xb9\x90\xba(*.wav;*.ogg)\0*.WAV;*.ogg\0",
                     dir.c_str(), "\x83\x74\x83\x40\x83\x43\x83\x8b",
                     path,        sizeof path};
    EXPECT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(std::string(path), file);
    Shell("rm -rf " + dir);
}

namespace {

LRESULT MainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

}  // namespace

// The start-up case: a hidden main window on SDL and a modeless dialog on GTK, run by a loop
// that waits between messages. A click made 0.5 s later ends the wait; the loop does not spin.
TEST_F(GtkDialogTest, ALoopThatWaitsWakesForTheDialogWithTheMainWindowAlive)
{
    // A second, SDL-backed window now exists alongside the GTK dialog, so the wait has to wake for
    // events from either.
    HWND main = CreateMainWindow("win-e2e hidden main", MainProc, 0);
    ASSERT_NE(main, nullptr);
    PumpFor(200);
    POINT ok = Centre(Item(kOk));
    // No --sync here, because the command runs in the background while the loop below waits.
    Shell("(sleep 0.5; xdotool mousemove " + std::to_string(ok.x) + " " + std::to_string(ok.y) + " click 1) &");
    g_commands.clear();
    int rounds = 0;
    EXPECT_TRUE(PumpUntil([&] {
        ++rounds;
        return SawCommand(kOk, BN_CLICKED);
    }));
    // rounds counts calls to done(). Each round handles one message or waits once, so fewer than
    // 60 over half a second means the loop slept instead of spinning.
    EXPECT_LT(rounds, 60);
}
