/*
 * Starts the graphics device through a setup dialog and tears it down again. InitGraphics creates
 * the adapter object and fills g_PresentParams with windowed defaults in the desktop format. It
 * reads the shader versions, opens or reuses the setup dialog and picks the first accepted depth
 * format. It then runs RunSetupLoop, which rebuilds the size and antialias lists whenever
 * g_SetupState is SETUP_REBUILD and otherwise pumps messages until OK or cancel. On OK the chosen
 * size and sample type go into g_PresentParams, the device is created, render states are set and
 * the fixed scene is built; ShutdownGraphics releases all of it.
 */
#include "app/graphics_init.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/resources/dialog_ids.h"
#include "app/resources/dialogs.h"
#include "app/screen_mode_switch.h"
#include "app/setup_dialog.h"
#include "core/files.h"
#include "core/graphics.h"
#include "core/memory.h"
#include "core/object.h"
#include "core/settings.h"
#include "core/sjis_literal.h"
#include "platform/gfx/d3d_constants.h"
#include "platform/math/matrix.h"
#include "platform/sysinfo/sysinfo.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"
#include "render/effects.h"
#include "render/render_targets.h"
#include "render/sprite.h"
#include "render/transforms.h"
#include "scenario/font.h"
#include "scene/frame.h"
#include "scene/light.h"
#include "shading/draw_lists.h"
#include "shading/shading_params.h"
#include "sound/sound_device.h"

using namespace plat;

// Split from the caps' packed version words: the major from bits 8 to 15 and the minor from bits 0
// to 7, so a low word of 0x0300 gives 3 and 0.
u32 g_VertexShaderMajor, g_VertexShaderMinor, g_PixelShaderMajor, g_PixelShaderMinor;
// Filled by each InitGraphics and read by RecordDeviceNames; the description is forced to end in a
// zero byte before use.
D3DADAPTER_IDENTIFIER9 g_AdapterIdentifier;
// 1 after EmulateSetupKeys acted on a held Tab or Enter, so one press acts once; back to 0 only
// when both keys are up.
u32 g_SetupKeyLatch;

namespace {

// Candidate back-buffer sizes as width, height; a size is offered only if the adapter lists a mode
// of exactly that size in the back-buffer format.
constexpr int SIZE_TABLE[][2] = {{640, 480}, {800, 600}, {1024, 640}, {1024, 768}, {1280, 960}};
// Clamp bound for the saved size index, which InitGraphics limits to 0..4, so a saved 7 becomes 4.
constexpr i32 LAST_SIZE_INDEX = 4;
// Item data k from 0 to 14 stands for the multisample type D3DMULTISAMPLE_2_SAMPLES + k, so k = 3
// means 5 samples.
constexpr int ANTIALIAS_LEVELS = 15;  // 2 to 16 samples
// Tried in this order; the first one the desktop format accepts replaces the D16 default, which
// stays only when D32 and D24X8 both fail.
constexpr u32 DEPTH_FORMATS[] = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16};
// The selected index is the type CreateChosenDevice takes: 0 tries hardware, mixed and then
// software vertex processing on HAL, 1 is software on HAL, 2 is the reference device.
const char* const DEVICE_TYPES[] = {"T&L HAL", "HAL", "Emulation"};

// Modes from the last BuildSupportedSizes in table order; an index in the size combo indexes this
// vector.
std::vector<D3DDISPLAYMODE> g_SupportedSizes;
// Cleared at the start of each InitGraphics, so a cancel or a success leaves it empty.
std::string g_StartFailure;

// Keeps only the latest failure; a null or empty reason gives just the description, otherwise
// "what: why".
void NoteStartFailure(const std::string& what, const char* why)
{
    g_StartFailure = what;
    if (why && *why)
        g_StartFailure += std::string(": ") + why;
}

// CB_ERR when the combo has no selection.
LRESULT ComboSel(int id) { return SendDlgItemMessage(g_SetupDialog, id, CB_GETCURSEL, 0, 0); }

// True only when the HAL takes the format as display and back buffer both full screen and
// windowed, and the depth format matches it.
bool FormatsAccepted(u32 format, u32 depth)
{
    return SUCCEEDED(g_D3D->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, format, FALSE)) &&
           SUCCEEDED(g_D3D->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, format, TRUE)) &&
           SUCCEEDED(g_D3D->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, format, depth));
}

// True only when the level passes for the format both windowed and full screen.
bool MultiSampleAccepted(u32 format, u32 level)
{
    return SUCCEEDED(
               g_D3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, FALSE, level, nullptr)) &&
           SUCCEEDED(
               g_D3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, TRUE, level, nullptr));
}

// The sizes of the table that the adapter offers and that fit on the desktop (full screen
// scales the back buffer into a desktop-sized window).
void BuildSupportedSizes()
{
    g_SupportedSizes.clear();
    int desktopW = 0, desktopH = 0;
    // A desktop width of 0 turns off the desktop filter below, so every table size is tried.
    GetDesktopSize(&desktopW, &desktopH);
    const u32 format = g_PresentParams.BackBufferFormat;
    const u32 modeCount = g_D3D->GetAdapterModeCount(D3DADAPTER_DEFAULT, format);
    for (const auto& size : SIZE_TABLE) {
        if (desktopW > 0 && (size[0] > desktopW || size[1] > desktopH))
            continue;
        for (u32 i = 0; i < modeCount; ++i) {
            D3DDISPLAYMODE mode;
            if (FAILED(g_D3D->EnumAdapterModes(D3DADAPTER_DEFAULT, format, i, &mode)))
                continue;
            if (mode.Format != format || mode.Width != static_cast<u32>(size[0]) ||
                mode.Height != static_cast<u32>(size[1]))
                continue;
            // A size is kept only when the current depth format passes and, if a multisample type
            // is set, that type passes too.
            if (FormatsAccepted(format, g_PresentParams.AutoDepthStencilFormat) &&
                (g_PresentParams.MultiSampleType == 0 || MultiSampleAccepted(format, g_PresentParams.MultiSampleType)))
                g_SupportedSizes.push_back(mode);
            // The first mode of this size decides, so a size listed at several refresh rates is
            // added at most once.
            break;
        }
    }
}

// Refills both combos from the adapter while keeping the user's picks: a selection that existed
// before the reset is restored by index, and only on the first fill, with no earlier selection, do
// the saved settings choose. The chosen size and sample type then go into g_PresentParams.
void RebuildLists(i32 initialSize, i32 initialAntiAlias)
{
    BuildSupportedSizes();

    // Read before the reset, since CB_RESETCONTENT drops the selection.
    const LRESULT sizeBefore = ComboSel(IDC_SCREEN_SIZE);
    SendDlgItemMessage(g_SetupDialog, IDC_SCREEN_SIZE, CB_RESETCONTENT, 0, 0);
    for (const D3DDISPLAYMODE& mode : g_SupportedSizes) {
        char text[64];
        std::snprintf(text, sizeof text, "%u%s%u", mode.Width, SjisLiteral("×"), mode.Height);
        SendDlgItemMessage(g_SetupDialog, IDC_SCREEN_SIZE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    // On the first build there is no selection, so a saved index of 2 selects the third listed
    // size; later builds reuse the index the user had.
    const i32 sizeWanted = sizeBefore == CB_ERR ? initialSize : static_cast<i32>(sizeBefore);
    // An index past the end leaves the combo without a selection, which the check below catches.
    SendDlgItemMessage(g_SetupDialog, IDC_SCREEN_SIZE, CB_SETCURSEL, static_cast<WPARAM>(sizeWanted), 0);
    const LRESULT sizeSel = ComboSel(IDC_SCREEN_SIZE);
    // Without a valid selection the back-buffer size keeps its earlier values.
    if (sizeSel != CB_ERR && sizeSel < static_cast<LRESULT>(g_SupportedSizes.size())) {
        g_PresentParams.BackBufferWidth = g_SupportedSizes[static_cast<size_t>(sizeSel)].Width;
        g_PresentParams.BackBufferHeight = g_SupportedSizes[static_cast<size_t>(sizeSel)].Height;
    }

    const LRESULT aaBefore = ComboSel(IDC_ANTIALIAS_LEVEL);
    SendDlgItemMessage(g_SetupDialog, IDC_ANTIALIAS_LEVEL, CB_RESETCONTENT, 0, 0);
    bool chosenNow = false;
    for (int k = 0; k < ANTIALIAS_LEVELS; ++k) {
        const u32 level = D3DMULTISAMPLE_2_SAMPLES + static_cast<u32>(k);
        // A level must pass for the depth format as well as the back-buffer format to be listed.
        if (!MultiSampleAccepted(g_PresentParams.AutoDepthStencilFormat, level) ||
            !MultiSampleAccepted(g_PresentParams.BackBufferFormat, level))
            continue;
        char text[32];
        std::snprintf(text, sizeof text, "%s%u", SjisLiteral("×"), level);
        const LRESULT item =
            SendDlgItemMessage(g_SetupDialog, IDC_ANTIALIAS_LEVEL, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // The item stores k rather than its own index because skipped levels make them differ: if
        // 2 samples fail, item 0 holds k = 1.
        SendDlgItemMessage(g_SetupDialog, IDC_ANTIALIAS_LEVEL, CB_SETITEMDATA, static_cast<WPARAM>(item), k);
        // The saved choice is item index plus one with 0 meaning off, so a saved 1 selects the
        // first listed level, enables the list and ticks the antialias box.
        if (aaBefore == CB_ERR && initialAntiAlias == item + 1) {
            SendDlgItemMessage(g_SetupDialog, IDC_ANTIALIAS_LEVEL, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
            EnableWindow(GetDlgItem(g_SetupDialog, IDC_ANTIALIAS_LEVEL), TRUE);
            CheckDlgButton(g_SetupDialog, IDC_ANTIALIAS, BST_CHECKED);
            chosenNow = true;
        }
    }
    // Otherwise the previous pick is restored by index.
    if (!chosenNow && aaBefore != CB_ERR)
        SendDlgItemMessage(g_SetupDialog, IDC_ANTIALIAS_LEVEL, CB_SETCURSEL, static_cast<WPARAM>(aaBefore), 0);
    // No selection disables the list; item 0 is then selected only for display, since a disabled
    // list is ignored below.
    if (ComboSel(IDC_ANTIALIAS_LEVEL) == CB_ERR) {
        EnableWindow(GetDlgItem(g_SetupDialog, IDC_ANTIALIAS_LEVEL), FALSE);
        SendDlgItemMessage(g_SetupDialog, IDC_ANTIALIAS_LEVEL, CB_SETCURSEL, 0, 0);
    }
    // Reset first, so a disabled or empty list means no multisampling.
    g_PresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    g_PresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    const LRESULT aaSel = ComboSel(IDC_ANTIALIAS_LEVEL);
    // Only an enabled list with a selection sets the sample type, from the item's k.
    if (aaSel != CB_ERR && IsWindowEnabled(GetDlgItem(g_SetupDialog, IDC_ANTIALIAS_LEVEL))) {
        const LRESULT k =
            SendDlgItemMessage(g_SetupDialog, IDC_ANTIALIAS_LEVEL, CB_GETITEMDATA, static_cast<WPARAM>(aaSel), 0);
        if (k >= 0 && k < ANTIALIAS_LEVELS)
            g_PresentParams.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES + static_cast<u32>(k);
    }
    // Idle sends RunSetupLoop back to pumping messages.
    g_SetupState = SETUP_IDLE;
}

// The dialog's Tab and Enter, which the loop does not hand to a dialog manager.
void EmulateSetupKeys()
{
    // A negative GetAsyncKeyState result means the key is down now.
    const bool tab = GetAsyncKeyState(VK_TAB) < 0;
    const bool enter = GetAsyncKeyState(VK_RETURN) < 0;
    if (!tab && !enter) {
        g_SetupKeyLatch = 0;
        return;
    }
    // Further calls while a key stays down return here until both are released.
    if (g_SetupKeyLatch)
        return;
    g_SetupKeyLatch = 1;
    const HWND focus = GetFocus();
    auto item = [](int id) { return GetDlgItem(g_SetupDialog, id); };
    // Tab moves focus around a fixed ring: device type, size, antialias level when enabled, OK,
    // Cancel and back; focus on any other control stays where it is.
    if (tab) {
        HWND next = nullptr;
        if (focus == item(IDC_DEVICE_TYPE))
            next = item(IDC_SCREEN_SIZE);
        else if (focus == item(IDC_SCREEN_SIZE))
            next = IsWindowEnabled(item(IDC_ANTIALIAS_LEVEL)) ? item(IDC_ANTIALIAS_LEVEL) : item(IDOK);
        else if (focus == item(IDC_ANTIALIAS_LEVEL))
            next = item(IDOK);
        else if (focus == item(IDOK))
            next = item(IDCANCEL);
        else if (focus == item(IDCANCEL))
            next = item(IDC_DEVICE_TYPE);
        if (next)
            SetFocus(next);
        return;
    }
    // Enter clicks OK or Cancel only when that button has focus; on other controls it does
    // nothing.
    if (focus == item(IDOK))
        SendMessage(g_SetupDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    else if (focus == item(IDCANCEL))
        SendMessage(g_SetupDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// Nulls the pointer so later calls, ShutdownGraphics included, skip the release.
void ReleaseD3D()
{
    if (g_D3D) {
        g_D3D->Release();
        g_D3D = nullptr;
    }
}

// Drives the modeless setup dialog until its procedure sets SETUP_OK or SETUP_CANCEL, starting
// with a rebuild so the lists are filled before any input.
void RunSetupLoop(i32 initialSize, i32 initialAntiAlias)
{
    g_SetupState = SETUP_REBUILD;
    while (g_SetupState != SETUP_OK && g_SetupState != SETUP_CANCEL) {
        if (g_SetupState == SETUP_REBUILD) {
            RebuildLists(initialSize, initialAntiAlias);
            continue;
        }
        // Polled on each pass, that is each time a message arrives or a wait ends.
        EmulateSetupKeys();
        MSG msg;
        if (!PeekMessage(&msg, PM_REMOVE)) {
            // Idle until the user does something (the help timer wakes it twice a second).
            WaitMessage();
            continue;
        }
        // Quit, destroy or close cancels setup; the quit is posted again so RunProgram's loop
        // still receives it and exits with the same code.
        if (msg.message == WM_QUIT || msg.message == WM_DESTROY || msg.message == WM_CLOSE) {
            if (msg.message == WM_QUIT)
                PostQuitMessage(static_cast<int>(msg.wParam));
            g_SetupState = SETUP_CANCEL;
            break;
        }
        DispatchMessage(&msg);
    }
}

// type is the device-type combo index; for 0 the first vertex-processing mode that succeeds wins,
// and when all three fail the software attempt's error is returned.
HRESULT CreateChosenDevice(int type, void* window)
{
    D3DPRESENT_PARAMETERS* p = &g_PresentParams;
    if (type == 0) {
        const u32 flags[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
                             D3DCREATE_SOFTWARE_VERTEXPROCESSING};
        HRESULT hr = E_FAIL;
        for (u32 f : flags)
            if (SUCCEEDED(hr = g_D3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, f, p, &g_Device)))
                break;
        return hr;
    }
    return g_D3D->CreateDevice(D3DADAPTER_DEFAULT, type == 2 ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL, window,
                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, p, &g_Device);
}

// Alpha blending by source alpha, lighting with a grey ambient, depth test and counter-clockwise
// culling; texture stages 0 to 2 start disabled, each reading its own coordinate set.
void SetDefaultRenderStates()
{
    Device* d = g_Device;
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    d->SetRenderState(D3DRS_AMBIENT, 0x00B2B2B2);
    d->SetRenderState(D3DRS_CLIPPING, TRUE);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    d->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    for (u32 stage = 0; stage < 3; ++stage) {
        d->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        d->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
    }
}

// The directional global light on the light frame, which holds the only reference.
void AttachGlobalLight()
{
    LightObject* light = nullptr;
    // CreateLight must report 1 and give a light; otherwise the scene runs without a global light.
    if (CreateLight(&light) != 1 || !light)
        return;
    D3DLIGHT9 data{};
    data.Type = D3DLIGHT_DIRECTIONAL;
    data.Direction = {0.0f, 0.0f, 1.0f};
    SetLightData(light, &data);
    SetFrameLight(g_LightFrame, light);
    // Drops the creating reference after the frame has taken the light.
    ReleaseObject(light);
}

}  // namespace

// Needs g_Device; InitGraphics calls it after the default render states are set.
void BuildFixedScene()
{
    CreateObjectRegistry();
    // Always FONT_FILE_SIZE bytes whatever the file holds; freed in ShutdownGraphics.
    g_FontGlyphs = static_cast<u8*>(MemAlloc(FONT_FILE_SIZE));
    // A missing font leaves the glyphs blank.
    ReadFileUpTo("font.fnb", g_FontGlyphs, FONT_FILE_SIZE);
    ClearLightTable();
    g_Device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    SetFieldOfView(g_FieldOfView);
    // Eye at the origin looking along +z with +y up, so the view matrix is the identity.
    const D3DXVECTOR3 eye{0, 0, 0}, at{0, 0, 1}, up{0, 1, 0};
    D3DXMatrixLookAtLH(&g_ViewMatrix, &eye, &at, &up);
    SetCachedTransform(D3DTS_VIEW, &g_ViewMatrix);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // 256 to 259 are the D3D9 indices of world matrices 0 to 3, all set to the identity.
    for (int i = 256; i <= 259; ++i)
        SetCachedTransform(i, &identity);
    CreateFixedFrames();
    AttachGlobalLight();
    g_Device->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, FALSE);
    g_Device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    g_Device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    // A nonzero multisample type from setup switches multisample antialiasing on.
    g_Device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, g_PresentParams.MultiSampleType);
}

HRESULT QueryGraphicsVersion(u32* major, u32* minor)
{
    // The adapter object exists only when a GL 3.3 core context could be made.
    if (!g_D3D)
        return E_FAIL;
    // Either pointer may be null; only the given ones are written.
    if (major)
        *major = 3;
    if (minor)
        *minor = 3;
    return S_OK;
}

// Points into g_StartFailure, so it is valid until the next InitGraphics or NoteStartFailure.
const char* GraphicsStartFailure() { return g_StartFailure.c_str(); }

// Order: adapter, desktop mode, present defaults, saved choices, caps, dialog, lists, setup loop,
// device, scene. A failure after the adapter exists releases it and returns 0 with a reason; a
// cancel returns 0 with none.
int InitGraphics(HWND window, i32* sizeIndex, i32* antiAliasChoice)
{
    g_StartFailure.clear();
    g_D3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!g_D3D) {
        NoteStartFailure("cannot start OpenGL", GetGlStartError());
        return 0;
    }
    D3DDISPLAYMODE desktop;
    if (FAILED(g_D3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop))) {
        NoteStartFailure("cannot read the display mode", nullptr);
        ReleaseD3D();
        return 0;
    }
    // Windowed 800 by 600 in the desktop format to start; the setup lists then set size, depth and
    // sample type.
    g_PresentParams = {};
    g_PresentParams.BackBufferWidth = 800;
    g_PresentParams.BackBufferHeight = 600;
    g_PresentParams.BackBufferFormat = desktop.Format;
    g_PresentParams.BackBufferCount = 1;
    g_PresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    g_PresentParams.hDeviceWindow = GetNativeWindow(window);
    g_PresentParams.Windowed = TRUE;
    g_PresentParams.EnableAutoDepthStencil = TRUE;
    g_PresentParams.AutoDepthStencilFormat = D3DFMT_D16;
    g_PresentParams.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    i32 initialSize = 0, initialAntiAlias = 0;
    // The clamped index is written back even if setup is later cancelled.
    if (sizeIndex) {
        *sizeIndex = *sizeIndex < 0 ? 0 : *sizeIndex > LAST_SIZE_INDEX ? LAST_SIZE_INDEX : *sizeIndex;
        initialSize = *sizeIndex;
    }
    if (antiAliasChoice)
        initialAntiAlias = *antiAliasChoice;

    // The HAL caps give the shader versions shown and decide below whether a hardware device type
    // is kept.
    g_D3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &g_DeviceCaps);
    g_VertexShaderMajor = (g_DeviceCaps.VertexShaderVersion >> 8) & 0xFF;
    g_VertexShaderMinor = g_DeviceCaps.VertexShaderVersion & 0xFF;
    g_PixelShaderMajor = (g_DeviceCaps.PixelShaderVersion >> 8) & 0xFF;
    g_PixelShaderMinor = g_DeviceCaps.PixelShaderVersion & 0xFF;

    // The dialog is created once and kept for later calls.
    if (!g_SetupDialog)
        g_SetupDialog = CreateDialogParam(SetupDialogTemplate(), window, SetupDlgProc, 0);
    if (!g_SetupDialog) {
        NoteStartFailure("cannot open the setup dialog", "the dialog toolkit has no display");
        ReleaseD3D();
        return 0;
    }

    u32 major = 0, minor = 0;
    // Below version 3.3 the OK button is disabled, so setup cannot end with OK.
    const bool versionOk = SUCCEEDED(QueryGraphicsVersion(&major, &minor)) && (major > 3 || (major == 3 && minor >= 3));
    if (!versionOk)
        EnableWindow(GetDlgItem(g_SetupDialog, IDOK), FALSE);

    SendDlgItemMessage(g_SetupDialog, IDC_DEVICE_TYPE, CB_RESETCONTENT, 0, 0);
    for (const char* type : DEVICE_TYPES)
        SendDlgItemMessage(g_SetupDialog, IDC_DEVICE_TYPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type));
    SendDlgItemMessage(g_SetupDialog, IDC_DEVICE_TYPE, CB_SETCURSEL, 0, 0);

    g_D3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &g_AdapterIdentifier);
    g_AdapterIdentifier.Description[sizeof g_AdapterIdentifier.Description - 1] = 0;
    char adapterText[768];
    std::snprintf(adapterText, sizeof adapterText, "%s\nOpenGL %u.%u core\n%s%u.%u\n%s%u.%u",
                  g_AdapterIdentifier.Description, major, minor, SjisLiteral("バーテクスシェーダー　"),
                  g_VertexShaderMajor, g_VertexShaderMinor, SjisLiteral("ピクセルシェーダー　　"), g_PixelShaderMajor,
                  g_PixelShaderMinor);
    SetDlgItemText(g_SetupDialog, IDC_ADAPTER_TEXT, adapterText);

    // Runs before the setup loop so the first rebuild checks sizes and levels against this depth
    // format.
    for (u32 depth : DEPTH_FORMATS) {
        if (FormatsAccepted(desktop.Format, depth)) {
            g_PresentParams.AutoDepthStencilFormat = depth;
            break;
        }
    }

    RunSetupLoop(initialSize, initialAntiAlias);

    // Back to windowed whatever setup did; the chosen screen mode is applied by SwitchScreenMode
    // once the device exists.
    g_PresentParams.Windowed = TRUE;
    const LRESULT sizeSel = g_SetupDialog ? ComboSel(IDC_SCREEN_SIZE) : CB_ERR;
    // OK without a valid size counts as a cancel.
    if (sizeSel == CB_ERR || sizeSel >= static_cast<LRESULT>(g_SupportedSizes.size()))
        g_SetupState = SETUP_CANCEL;
    if (g_SetupState == SETUP_CANCEL) {
        g_SupportedSizes.clear();
        ReleaseD3D();
        return 0;
    }

    g_PresentParams.BackBufferWidth = g_SupportedSizes[static_cast<size_t>(sizeSel)].Width;
    g_PresentParams.BackBufferHeight = g_SupportedSizes[static_cast<size_t>(sizeSel)].Height;
    // Cleared here, so sizeSel indexes the vector only up to this point.
    g_SupportedSizes.clear();
    if (sizeIndex)
        *sizeIndex = static_cast<i32>(sizeSel);

    g_PresentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
    g_PresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    i32 choice = 0;
    const LRESULT aaSel = ComboSel(IDC_ANTIALIAS_LEVEL);
    if (aaSel != CB_ERR && IsWindowEnabled(GetDlgItem(g_SetupDialog, IDC_ANTIALIAS_LEVEL))) {
        const LRESULT k =
            SendDlgItemMessage(g_SetupDialog, IDC_ANTIALIAS_LEVEL, CB_GETITEMDATA, static_cast<WPARAM>(aaSel), 0);
        if (k >= 0 && k < ANTIALIAS_LEVELS) {
            g_PresentParams.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES + static_cast<u32>(k);
            // Item index plus one, as RebuildLists reads it back; 0 when the list was disabled or
            // empty.
            choice = static_cast<i32>(aaSel) + 1;
        }
    }
    if (antiAliasChoice)
        *antiAliasChoice = choice;

    // The window takes the back-buffer size before the device is created on it.
    MoveWindow(window, 0, 0, static_cast<int>(g_PresentParams.BackBufferWidth),
               static_cast<int>(g_PresentParams.BackBufferHeight));
    LRESULT type = ComboSel(IDC_DEVICE_TYPE);
    // Without vertex or pixel shaders a pick of 0 or 1 becomes 1, software vertex processing on
    // HAL; the reference choice 2 stays.
    if ((g_VertexShaderMajor == 0 || g_PixelShaderMajor == 0) && type <= 1)
        type = 1;
    if (FAILED(CreateChosenDevice(static_cast<int>(type), g_PresentParams.hDeviceWindow)) || !g_Device) {
        NoteStartFailure("cannot make the graphics device", GetGlStartError());
        ReleaseD3D();
        return 0;
    }

    // -1 marks no screen mode as applied before the first switch.
    g_AppliedScreenMode = -1;
    SwitchScreenMode(g_ScreenMode);
    SetDefaultRenderStates();
    BuildFixedScene();
    return 1;
}

// Frames are released only when g_SceneRoot exists, and the device and adapter only when set, both
// then nulled.
void ShutdownGraphics()
{
    FreeDrawLists();
    MemFree(g_FontGlyphs);
    g_FontGlyphs = nullptr;
    if (g_SceneRoot)
        ReleaseFixedFrames();
    DestroyObjectRegistry();
    ReleaseRenderTargets();
    ReleaseEffects();
    if (g_Device) {
        g_Device->Release();
        g_Device = nullptr;
    }
    ReleaseD3D();
}

// Self shadow is on only when the setting is exactly 1; 16-bit texture formats only when
// texture16Bit is 1, any other value gives 32-bit.
void ApplyGraphicsSettings()
{
    g_SelfShadowOn = g_SystemBlock.selfShadow == 1 ? 1 : 0;
    if (g_SystemBlock.texture16Bit == 1) {
        g_OpaqueTextureFormat = D3DFMT_R5G6B5;
        g_AlphaTextureFormat = D3DFMT_A4R4G4B4;
    } else {
        g_OpaqueTextureFormat = D3DFMT_X8R8G8B8;
        g_AlphaTextureFormat = D3DFMT_A8R8G8B8;
    }
}

void RecordDeviceNames()
{
    // The sound name is empty when no sound device was made.
    RecordSystemDeviceNames(g_AdapterIdentifier.Description, g_DirectSound ? "OpenAL default output" : "");
}
