// Graphics start-up with the setup dialog on the fake toolkit and the recording adapter.
#include "app/setup_dialog.h"

#include <cstring>
#include <set>
#include <vector>

#include "app/graphics_init.h"
#include "app/preview_picture.h"
#include "app/resources/dialog_ids.h"
#include "app/resources/dialogs.h"
#include "core/graphics.h"
#include "core/sjis_literal.h"
#include "platform/gfx/d3d_constants.h"
#include "platform/gfx/recording/recording_device.h"
#include "platform/win/dialog.h"
#include "shading/draw_lists.h"
#include "shading/shading_params.h"
#include "tests/app/app_fixture.h"

using namespace plat;
using apptest::AppTest;

namespace {

// Read by the factory each time a Direct3D object is made, so a test sets its fields before
// start-up runs; SetUp puts it back to the defaults.
RecordingOptions g_options;
// A plain function so it can be handed to SetDirect3DFactory; it passes the current g_options to
// the recording adapter.
Direct3D* MakeRecordingD3D() { return CreateRecordingDirect3D(g_options); }

class SetupTest : public AppTest {
protected:
    // The factory is installed before any start-up, and the settings are zeroed and then reset so
    // every test begins from the same block; g_PixelShaderMajor is set here because the dialog
    // reads it when it is made, and OpenDialog runs without start-up setting it first.
    void SetUp() override
    {
        AppTest::SetUp();
        g_options = {};
        SetDirect3DFactory(MakeRecordingD3D);
        std::memset(&g_SystemBlock, 0, sizeof g_SystemBlock);
        ResetSettings(255);
        g_UseDefaultMusic = g_UseDefaultStage = 1;
        g_UserMusicPath[0] = g_UserStagePath[0] = 0;
        g_SetupState = SETUP_IDLE;
        g_PixelShaderMajor = 3;
    }
    void TearDown() override
    {
        // Graphics go down before the dialog is destroyed; the handle is then cleared so a later
        // test never destroys a stale window.
        ShutdownGraphics();
        if (g_SetupDialog)
            DestroyWindow(g_SetupDialog);
        g_SetupDialog = nullptr;
        SetDirect3DFactory(nullptr);
        AppTest::TearDown();
    }
    HWND OpenDialog()
    {
        // Kept in g_SetupDialog because start-up and the dialog procedure work through that global
        // rather than through a returned handle.
        g_SetupDialog = CreateDialogParam(SetupDialogTemplate(), g_MainWindow, SetupDlgProc, 0);
        return g_SetupDialog;
    }
    // Runs start-up with the dialog made beforehand and the given clicks waiting in the queue.
    int StartWith(std::initializer_list<int> clicks, i32 size, i32 antiAlias)
    {
        HWND dialog = OpenDialog();
        // The clicks are posted, not sent, so they wait in the queue until InitGraphics's own loop
        // dispatches them; with an empty list the loop sees only what the test queued itself, such
        // as WM_CLOSE or a quit.
        for (int id : clicks)
            PostMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<u32>(id), BN_CLICKED), 0);
        // Members, because InitGraphics writes the clamped choices back through these pointers and
        // tests read them afterwards.
        sizeIndex = size;
        antiAliasChoice = antiAlias;
        return InitGraphics(g_MainWindow, &sizeIndex, &antiAliasChoice);
    }
    LRESULT Count(int id) { return SendDlgItemMessage(g_SetupDialog, id, CB_GETCOUNT, 0, 0); }
    // Gives CB_ERR when the combo box has no selection.
    LRESULT Sel(int id) { return SendDlgItemMessage(g_SetupDialog, id, CB_GETCURSEL, 0, 0); }
    void Pump()
    {
        MSG msg;
        // Drains every queued message so the dialog handlers run for notifications that
        // fake::Click and similar calls left waiting.
        while (PeekMessage(&msg, PM_REMOVE))
            DispatchMessage(&msg);
    }

    i32 sizeIndex = 0, antiAliasChoice = 0;
};

TEST_F(SetupTest, OkCreatesTheDeviceWithTheChosenSizeAndFrame)
{
    // Size index 3 of the five offered entries gives a 1024 x 768 back buffer, and the main
    // window's client area follows it.
    ASSERT_EQ(StartWith({IDOK}, 3, 0), 1);
    EXPECT_EQ(Count(IDC_SCREEN_SIZE), 5);
    EXPECT_EQ(g_PresentParams.BackBufferWidth, 1024u);
    EXPECT_EQ(g_PresentParams.BackBufferHeight, 768u);
    EXPECT_EQ(sizeIndex, 3);
    EXPECT_EQ(antiAliasChoice, 0);
    EXPECT_EQ(g_PresentParams.MultiSampleType, 0u);
    EXPECT_EQ(g_PresentParams.AutoDepthStencilFormat, static_cast<u32>(D3DFMT_D24X8));  // the first the adapter accepts
    ASSERT_NE(g_Device, nullptr);
    EXPECT_NE(g_FrameDialog, nullptr);
    EXPECT_EQ(g_AppliedScreenMode, SCREEN_MODE_WINDOW);
    u32 cull = 0;
    g_Device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<u32>(D3DCULL_CCW));  // set after the switch, kept
    RECT client;
    GetClientRect(g_MainWindow, &client);
    EXPECT_EQ(client.right, 1024);
    char adapter[512];
    GetDlgItemText(g_SetupDialog, IDC_ADAPTER_TEXT, adapter, sizeof adapter);
    // The adapter text holds the device name and the GL version on separate lines.
    EXPECT_NE(std::strstr(adapter, "Recording device\nOpenGL 3.3"), nullptr);
}

TEST_F(SetupTest, SizesTheAdapterLacksAreNotOfferedAndAMissingSelectionCancels)
{
    // With only two modes the stored index 3 points past the list, so nothing is selected and OK
    // ends start-up with 0 and no Direct3D object left.
    g_options.modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
    EXPECT_EQ(StartWith({IDOK}, 3, 0), 0);
    EXPECT_EQ(Count(IDC_SCREEN_SIZE), 2);
    EXPECT_EQ(Sel(IDC_SCREEN_SIZE), CB_ERR);
    EXPECT_EQ(g_D3D, nullptr);
    EXPECT_EQ(g_Device, nullptr);
}

TEST_F(SetupTest, SettingsOutOfRangeAreClampedOrLeftWithoutSelection)
{
    // A size of 99 clamps to the last entry, index 4 (1280 wide), and an anti-alias choice of 77
    // falls back to 0.
    EXPECT_EQ(StartWith({IDOK}, 99, 77), 1);
    EXPECT_EQ(sizeIndex, 4);
    EXPECT_EQ(g_PresentParams.BackBufferWidth, 1280u);
    EXPECT_EQ(antiAliasChoice, 0);
    // A fresh dialog is needed for the second start-up, since the first one has already taken its
    // OK.
    ShutdownGraphics();
    DestroyWindow(g_SetupDialog);
    // A negative size clamps to index 0.
    EXPECT_EQ(StartWith({IDOK}, -5, -1), 1);
    EXPECT_EQ(sizeIndex, 0);
}

TEST_F(SetupTest, StoredAntiAliasChoiceSelectsItsLevel)
{
    // Four samples give a list of three levels; choice 2 selects the second entry and asks for
    // three samples, so choice n maps to n + 1 samples.
    g_options.maxSamples = 4;
    ASSERT_EQ(StartWith({IDOK}, 1, 2), 1);
    EXPECT_EQ(Count(IDC_ANTIALIAS_LEVEL), 3);  // x2, x3, x4
    EXPECT_EQ(IsDlgButtonChecked(g_SetupDialog, IDC_ANTIALIAS), BST_CHECKED);
    EXPECT_EQ(g_PresentParams.MultiSampleType, 3u);
    EXPECT_EQ(antiAliasChoice, 2);
}

TEST_F(SetupTest, NoAntiAliasChoiceLeavesTheListDisabled)
{
    // Choice 0 leaves the check box off and the list disabled, yet the list still holds selection
    // 0.
    ASSERT_EQ(StartWith({IDOK}, 1, 0), 1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(g_SetupDialog, IDC_ANTIALIAS_LEVEL)));
    EXPECT_EQ(Sel(IDC_ANTIALIAS_LEVEL), 0);
    EXPECT_EQ(antiAliasChoice, 0);
}

TEST_F(SetupTest, CancelCloseAndQuitEndTheStartSilently)
{
    // All three ends return 0 with no device; the dialog is destroyed between them so each
    // start-up makes its own.
    EXPECT_EQ(StartWith({IDCANCEL}, 1, 0), 0);
    EXPECT_EQ(g_D3D, nullptr);
    EXPECT_EQ(g_ScreenMode, SCREEN_MODE_WINDOW);
    DestroyWindow(g_SetupDialog);

    PostMessage(g_MainWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(StartWith({}, 1, 0), 0);
    DestroyWindow(g_SetupDialog);

    PostQuitMessage(3);
    EXPECT_EQ(StartWith({}, 1, 0), 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, PM_REMOVE));  // the quit is left for the program's loop
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(SetupTest, OldPixelShadersLockTheEffects)
{
    // An adapter reporting shader version 0x0104 with major version 1.
    g_options.shaderVersion = 0x0104;
    g_PixelShaderMajor = 1;  // as start-up reads it before it makes the dialog
    g_SystemBlock.selfShadow = g_SystemBlock.hdrOn = g_SystemBlock.softFilterOn = 1;
    g_SystemBlock.depthOfFieldOn = g_SystemBlock.backHighlightOn = 1;
    ASSERT_EQ(StartWith({IDOK}, 1, 0), 1);
    for (int id : {IDC_SELF_SHADOW, IDC_HDR, IDC_SOFT_FILTER, IDC_DEPTH_OF_FIELD, IDC_BACK_HIGHLIGHT}) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(g_SetupDialog, id))) << id;
        EXPECT_EQ(IsDlgButtonChecked(g_SetupDialog, id), BST_UNCHECKED) << id;
    }
    // The five effect settings, all 1 before start-up, are cleared as well as their boxes.
    EXPECT_EQ(g_SystemBlock.selfShadow + g_SystemBlock.hdrOn + g_SystemBlock.softFilterOn +
                  g_SystemBlock.depthOfFieldOn + g_SystemBlock.backHighlightOn,
              0u);
}

// The setup loop's own Tab and Enter, driven by test messages that the loop dispatches: each
// notes where the focus is after the loop's key poll, then puts the next keys down (and, when
// asked, the focus somewhere first).
struct KeyStep {
    int focusFirst;  // a control id to focus before holding the keys, or 0
    // The virtual keys held down after this step, copied into the fake system's held set through
    // g_heldKeys.
    std::set<int> keys;
};
std::vector<KeyStep> g_keySteps;
// Index of the next step to take; g_focusSeen gets one focus handle per step taken.
size_t g_keyStep = 0;
std::vector<HWND> g_focusSeen;
// Points at sys().keysDown, set by the test before the loop runs.
std::set<int>* g_heldKeys = nullptr;

// Runs for each test message the setup loop dispatches; the first call records nothing because no
// step has been taken, later calls record the focus the previous step left and then apply the next
// step.
void TakeKeyStep(UINT)
{
    if (g_keyStep > 0)
        g_focusSeen.push_back(GetFocus());
    // The extra message posted after the last step only records the focus.
    if (g_keyStep >= g_keySteps.size())
        return;
    const KeyStep& step = g_keySteps[g_keyStep++];
    if (step.focusFirst)
        SetFocus(GetDlgItem(g_SetupDialog, step.focusFirst));
    *g_heldKeys = step.keys;
}

TEST_F(SetupTest, TabCyclesTheFiveControlsAndEnterActsOnlyOnOkAndCancel)
{
    struct Run {
        const char* name;
        i32 antiAlias;
        std::vector<KeyStep> steps;
        std::vector<int> focus;  // after each step
        int result;
    };
    const int dev = IDC_DEVICE_TYPE, size = IDC_SCREEN_SIZE, aa = IDC_ANTIALIAS_LEVEL;
    // Run one starts on the device list: Tab moves to the size list and a still-held Tab does not
    // move again; Tab wraps from Cancel to the device list, skipping the disabled anti-alias list;
    // Enter on the device list and Tab+Enter on OK only move the focus; Enter on OK ends with 1.
    // Run two passes through the enabled anti-alias list, and Enter on Cancel ends with 0.
    const Run runs[] = {
        {"anti-alias list disabled",
         0,
         {{dev, {VK_TAB}},
          {0, {VK_TAB}},
          {0, {}},
          {0, {VK_TAB}},
          {0, {}},
          {0, {VK_TAB}},
          {0, {}},
          {0, {VK_TAB}},
          {0, {VK_RETURN}},
          {0, {}},
          {IDOK, {VK_TAB, VK_RETURN}},
          {0, {}},
          {IDOK, {VK_RETURN}}},
         // A held Tab moves once; Enter does nothing on the device list; Tab wins over Enter.
         {size, size, size, IDOK, IDOK, IDCANCEL, IDCANCEL, dev, dev, dev, IDCANCEL, IDCANCEL},
         1},
        {"anti-alias list enabled",
         1,
         {{dev, {VK_TAB}}, {0, {}}, {0, {VK_TAB}}, {0, {}}, {0, {VK_TAB}}, {0, {}}, {IDCANCEL, {VK_RETURN}}},
         {size, size, aa, aa, IDOK, IDOK},
         0},
    };
    // Four samples, so the anti-alias list has entries to focus in the enabled run.
    g_options.maxSamples = 4;
    g_heldKeys = &sys().keysDown;
    apptest::g_TestMessageHandler = TakeKeyStep;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        g_keySteps = run.steps;
        g_keyStep = 0;
        g_focusSeen.clear();
        HWND dialog = OpenDialog();
        // One message more than there are steps, so the last step's focus is recorded too.
        for (size_t i = 0; i <= run.steps.size(); ++i)
            PostMessage(g_MainWindow, 0x8000, 0, 0);
        sizeIndex = 1;
        antiAliasChoice = run.antiAlias;
        EXPECT_EQ(InitGraphics(g_MainWindow, &sizeIndex, &antiAliasChoice), run.result);
        ASSERT_GE(g_focusSeen.size(), run.focus.size());
        for (size_t i = 0; i < run.focus.size(); ++i)
            EXPECT_EQ(g_focusSeen[i], GetDlgItem(dialog, run.focus[i])) << "after step " << i;
        // Between runs the keys are released, the setup state goes back to idle and leftover test
        // messages are drained so none of them feed the next run.
        Hold({});
        ShutdownGraphics();
        DestroyWindow(g_SetupDialog);
        g_SetupDialog = nullptr;
        g_SetupState = SETUP_IDLE;
        Pump();
    }
    // Unhooked so later tests do not drive the fake keys.
    apptest::g_TestMessageHandler = nullptr;
}

// The device types: "T&L HAL" asks for hardware, then mixed, then software vertex
// processing; "HAL" software; "Emulation" the reference device. An adapter without vertex
// shaders makes "T&L HAL" a "HAL".
TEST_F(SetupTest, DeviceTypesAndTheirFallbacks)
{
    using Request = std::pair<u32, u32>;
    const u32 hw = D3DCREATE_HARDWARE_VERTEXPROCESSING, mixed = D3DCREATE_MIXED_VERTEXPROCESSING,
              sw = D3DCREATE_SOFTWARE_VERTEXPROCESSING, hal = D3DDEVTYPE_HAL;
    struct Case {
        const char* name;
        int type;
        u32 refused, shaderVersion;
        std::vector<Request> requests;
        int result;
    };
    // The refused bits make the adapter refuse those vertex-processing kinds, so each case lists
    // every create attempt in order; with all three refused start-up gives 0 and no device. Shader
    // version 0 turns T&L HAL into a plain software HAL request.
    const Case cases[] = {
        {"T&L HAL", 0, 0, 0x0300, {{hal, hw}}, 1},
        {"T&L HAL, no hardware processing", 0, hw, 0x0300, {{hal, hw}, {hal, mixed}}, 1},
        {"T&L HAL, software only", 0, hw | mixed, 0x0300, {{hal, hw}, {hal, mixed}, {hal, sw}}, 1},
        {"T&L HAL, nothing", 0, hw | mixed | sw, 0x0300, {{hal, hw}, {hal, mixed}, {hal, sw}}, 0},
        {"HAL", 1, 0, 0x0300, {{hal, sw}}, 1},
        {"Emulation", 2, 0, 0x0300, {{D3DDEVTYPE_REF, sw}}, 1},
        {"T&L HAL without shaders", 0, 0, 0, {{hal, sw}}, 1},
        {"HAL without shaders", 1, 0, 0, {{hal, sw}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Request> requests;
        g_options.refusedBehaviors = c.refused;
        g_options.shaderVersion = c.shaderVersion;
        // Each create call appends its device type and behaviour flag here; the pointer targets a
        // local vector, which is why g_options is reset after the loop.
        g_options.deviceRequests = &requests;
        HWND dialog = OpenDialog();
        // Start-up fills and selects the list before its loop; the choice comes in the loop.
        PostMessage(GetDlgItem(dialog, IDC_DEVICE_TYPE), CB_SETCURSEL, static_cast<WPARAM>(c.type), 0);
        // Posted after the selection change, so the loop applies the device choice before it
        // handles OK.
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<u32>(IDOK), BN_CLICKED), 0);
        sizeIndex = 1;
        antiAliasChoice = 0;
        EXPECT_EQ(InitGraphics(g_MainWindow, &sizeIndex, &antiAliasChoice), c.result);
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(g_Device != nullptr, c.result == 1);
        ShutdownGraphics();
        DestroyWindow(g_SetupDialog);
        g_SetupDialog = nullptr;
        g_SetupState = SETUP_IDLE;
        Pump();
    }
    g_options = {};
}

TEST_F(SetupTest, OkMapsTheControlsIntoTheSettings)
{
    // Zeroed so that each click below turns its check box on.
    g_SystemBlock.hdrOn = g_SystemBlock.blackBars = g_SystemBlock.loopMode = 0;
    HWND dialog = OpenDialog();
    Pump();  // the radio buttons from the settings
    fake::Click(GetDlgItem(dialog, IDC_FULLSCREEN));
    fake::Click(GetDlgItem(dialog, IDC_BACK_LIGHT));
    fake::Click(GetDlgItem(dialog, IDC_WEATHER_HEAVY_SNOW));
    fake::Click(GetDlgItem(dialog, IDC_NIGHT));
    fake::Click(GetDlgItem(dialog, IDC_BLACK_BARS));
    fake::Click(GetDlgItem(dialog, IDC_HDR));
    fake::Click(GetDlgItem(dialog, IDC_LOOP_MODE));
    // Selecting a costume from the list unchecks the default-costume box.
    fake::Select(GetDlgItem(dialog, IDC_COSTUME_LIST), 0);
    Pump();
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_DEFAULT_COSTUME), BST_UNCHECKED);
    // Sent rather than posted, so the state and settings are updated before the next line; the
    // dialog is hidden, not destroyed.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(g_SetupState, SETUP_OK);
    EXPECT_EQ(g_ScreenMode, SCREEN_MODE_FULL);
    EXPECT_EQ(g_SystemBlock.windowMode, 0u);
    EXPECT_EQ(g_SystemBlock.lighting, 1u);
    EXPECT_EQ(g_SystemBlock.weather, 4u);
    EXPECT_EQ(g_SystemBlock.timeOfDay, 2u);
    EXPECT_EQ(g_SystemBlock.blackBars, 1u);
    EXPECT_EQ(g_SystemBlock.hdrOn, 1u);
    EXPECT_EQ(g_HdrOn, 1);
    EXPECT_EQ(g_SystemBlock.loopMode, 1u);
    // List entry 0 is stored as costume 1, leaving 0 for the default.
    EXPECT_EQ(g_SystemBlock.costume, 1u);
    EXPECT_FALSE(IsWindowVisible(dialog));
}

TEST_F(SetupTest, CostumeDefaultAndListExcludeEachOther)
{
    // Costume 1 opens with list entry 0 selected and the default box unchecked; clicking the
    // default clears the list selection and OK stores 0.
    g_SystemBlock.costume = 1;
    HWND dialog = OpenDialog();
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_DEFAULT_COSTUME), BST_UNCHECKED);
    EXPECT_EQ(SendDlgItemMessage(dialog, IDC_COSTUME_LIST, LB_GETCURSEL, 0, 0), 0);
    fake::Click(GetDlgItem(dialog, IDC_DEFAULT_COSTUME));
    Pump();
    EXPECT_EQ(SendDlgItemMessage(dialog, IDC_COSTUME_LIST, LB_GETCURSEL, 0, 0), LB_ERR);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(g_SystemBlock.costume, 0u);
}

TEST_F(SetupTest, MusicFileReplacesTheDefaultUntilTheDefaultIsClicked)
{
    HWND dialog = OpenDialog();
    Pump();
    // A successful file choice stores the path, clears the default flag and unchecks the default
    // box.
    kit().chooseResult = 1;
    kit().chosenUtf8 = "/music/song.ogg";
    fake::Click(GetDlgItem(dialog, IDC_MUSIC_BROWSE));
    Pump();
    EXPECT_STREQ(g_UserMusicPath, "/music/song.ogg");
    EXPECT_EQ(g_UseDefaultMusic, 0u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_DEFAULT_MUSIC), BST_UNCHECKED);
    char shown[300];
    GetDlgItemText(dialog, IDC_MUSIC_PATH, shown, sizeof shown);
    EXPECT_STREQ(shown, "/music/song.ogg");

    fake::Click(GetDlgItem(dialog, IDC_DEFAULT_MUSIC));  // checks it again and forgets the file
    Pump();
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_DEFAULT_MUSIC), BST_CHECKED);
    EXPECT_STREQ(g_UserMusicPath, "");
    fake::Click(GetDlgItem(dialog, IDC_DEFAULT_MUSIC));  // without a file it stays checked
    Pump();
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_DEFAULT_MUSIC), BST_CHECKED);

    kit().chooseResult = 1;
    kit().chosenUtf8 = "/pictures/stage.tga";
    fake::Click(GetDlgItem(dialog, IDC_STAGE_BROWSE));
    kit().chooseResult = 0;
    // A cancelled second choice drops the file chosen before it and returns to the default stage.
    fake::Click(GetDlgItem(dialog, IDC_STAGE_BROWSE));  // cancelled: back to the default
    Pump();
    EXPECT_STREQ(g_UserStagePath, "");
    EXPECT_EQ(g_UseDefaultStage, 1u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_DEFAULT_STAGE), BST_CHECKED);
}

TEST_F(SetupTest, HoverHelpFollowsTheCursor)
{
    HWND dialog = OpenDialog();
    RECT r;
    GetWindowRect(GetDlgItem(dialog, IDC_MUSIC_BROWSE), &r);
    // The cursor at the centre of the music browse button shows the help text of the music path
    // field.
    sys().cursor = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    SendMessage(dialog, WM_TIMER, 0xFFFF, 0);
    char text[200];
    GetDlgItemText(dialog, IDC_HELP_TEXT, text, sizeof text);
    EXPECT_STREQ(text, HoverHelpText(IDC_MUSIC_PATH));
    sys().cursor = {r.left, r.top};  // on the edge: outside
    GetWindowRect(dialog, &r);
    // With the cursor outside the dialog the help text is emptied.
    sys().cursor = {r.right + 50, r.bottom + 50};
    SendMessage(dialog, WM_TIMER, 0xFFFF, 0);
    GetDlgItemText(dialog, IDC_HELP_TEXT, text, sizeof text);
    EXPECT_STREQ(text, "");
}

// A 2 x 2 picture of four-byte pixels in blue, green, red, alpha order, with blue set to b, green
// and red to 0 and alpha to a; the caller owns the header, the pixels and the picture.
Picture* Plain(u8 b, u8 a)
{
    auto* p = new Picture{new PictureHeader{40, 2, 2, 1, 32, 0, 16, 0, 0, 0, 0}, new u8[16]};
    for (int i = 0; i < 4; ++i) {
        p->pixels[i * 4] = b;
        p->pixels[i * 4 + 1] = p->pixels[i * 4 + 2] = 0;
        p->pixels[i * 4 + 3] = a;
    }
    return p;
}

TEST_F(SetupTest, PreviewComposesByTheSettings)
{
    HWND dialog = OpenDialog();
    // Clears any pictures the dialog loaded before the test installs its own.
    FreePreviewPictures();
    // Blue byte = picture number, alpha 255 on the overlays: the last drawn one shows.
    Picture* own[18];
    for (int i = 0; i < 18; ++i)
        own[i] = Plain(static_cast<u8>(i), 255);
    // Installed into the global table but still owned by the test, which frees and clears every
    // entry at the end.
    std::copy(own, own + 18, g_PreviewPictures);
    struct Case {
        u32 time, dof, light, highlight, weather, bars;
        u8 expected;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 15}, {0, 0, 1, 1, 0, 0, 12}, {0, 0, 0, 0, 2, 0, 7},
        {0, 0, 0, 0, 4, 0, 8},  {0, 0, 0, 0, 5, 0, 9},  {0, 0, 0, 0, 5, 1, 11},
    };
    for (const Case& c : cases) {
        SystemBlock& s = g_SystemBlock;
        s.timeOfDay = c.time;
        s.depthOfFieldOn = c.dof;
        s.lighting = c.light;
        s.backHighlightOn = c.highlight;
        s.weather = c.weather;
        s.blackBars = c.bars;
        s.selfShadow = s.hdrOn = s.softFilterOn = 0;
        DrawPreview(dialog);
        const auto* paint = fake::PictureOf(GetDlgItem(dialog, IDC_PREVIEW));
        ASSERT_NE(paint, nullptr);
        ASSERT_FALSE(paint->bgrx.empty());
        // The first byte of the painted picture is the blue byte of its top-left pixel, which
        // tells which picture was drawn last there; the default settings show picture 15, light
        // and highlight show 12, weather 2, 4 and 5 show 7, 8 and 9, and weather 5 with bars shows
        // 11.
        EXPECT_EQ(paint->bgrx[0], c.expected);
    }
    // The base picture is chosen by time of day when nothing is blended over it.
    for (int i = 12; i < 18; ++i)
        own[i]->pixels[3] = own[i]->pixels[7] = own[i]->pixels[11] = own[i]->pixels[15] = 0;
    g_SystemBlock.weather = g_SystemBlock.blackBars = 0;
    g_SystemBlock.timeOfDay = 2;
    g_SystemBlock.depthOfFieldOn = 1;
    DrawPreview(dialog);
    EXPECT_EQ(fake::PictureOf(GetDlgItem(dialog, IDC_PREVIEW))->bgrx[0], 5);
    for (Picture*& p : g_PreviewPictures) {
        if (p) {
            delete p->header;
            delete[] p->pixels;
            delete p;
            p = nullptr;
        }
    }
}

TEST_F(SetupTest, MissingGameFolderLeavesNoPreviewAndNoCrash)
{
    HWND dialog = OpenDialog();
    Pump();
    // This fixture provides no game folder, so no preview picture is loaded and the preview paints
    // nothing.
    for (Picture* p : g_PreviewPictures)
        EXPECT_EQ(p, nullptr);
    EXPECT_EQ(fake::PictureOf(GetDlgItem(dialog, IDC_PREVIEW))->bgrx.size(), 0u);
}

}  // namespace
