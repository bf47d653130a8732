/*
 * Runs the setup dialog that edits g_SystemBlock and the shading and screen-mode switches before
 * start-up. SetupDlgProc routes messages: WM_INITDIALOG loads the preview pictures, sets the
 * controls that depend on shader support and the costume, and queues MSG_UPDATE_PREVIEW.
 * UpdatePreview writes the settings into the radio and check boxes and recomposes the preview.
 * OnCommand stores each click back into the settings and queues the same refresh, and a 500 ms
 * timer drives the hover help. OK copies every control into the settings and sets SETUP_OK, cancel
 * sets SETUP_CANCEL, and both free the preview pictures before the dialog ends.
 */
#include "app/setup_dialog.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/graphics_init.h"
#include "app/preview_picture.h"
#include "app/resources/dialog_ids.h"
#include "core/screen_mode.h"
#include "core/settings.h"
#include "core/sjis_literal.h"
#include "platform/win/dialog.h"
#include "platform/win/file_dialog.h"
#include "platform/win/window.h"
#include "shading/draw_lists.h"
#include "shading/shading_params.h"

using namespace plat;

// Reset to null when WM_DESTROY arrives.
HWND g_SetupDialog = nullptr;
// Set by the dialog to SETUP_OK, SETUP_CANCEL or, after a click on the antialias box,
// SETUP_REBUILD.
i32 g_SetupState = SETUP_IDLE;
// Filled from kPreviewFiles slot by slot; DrawPreview depends on that order, with slot 0 as the
// canvas.
Picture* g_PreviewPictures[PREVIEW_PICTURES];

namespace {

// Timer id, matched in WM_TIMER so that only this timer drives the hover help.
constexpr WPARAM HELP_TIMER = 0xFFFF;

// Index matters: 0 is the canvas, 1 to 6 the time-of-day bases in pairs, 7 to 9 weather, 10 HDR,
// 11 black bars, 12 to 15 lighting, 16 self-shadow and 17 soft filter (see DrawPreview). The
// extension, in any case, picks the loader.
const char* const kPreviewFiles[] = {
    "Init\\Hion.bmp",  "Init\\HiOn.bmp",  "Init\\Hioff.bmp", "Init\\YuOn.bmp",  "Init\\YuOff.bmp",  "Init\\YoOn.bmp",
    "Init\\YoOff.bmp", "Init\\Do1.tga",   "Init\\Do2.TGA",   "Init\\Do3.TGA",   "Init\\hdr_on.tga", "Init\\kuro_on.TGA",
    "Init\\GHon.tga",  "Init\\GHoff.tga", "Init\\JHon.tga",  "Init\\JHoff.tga", "Init\\Sd.TGA",     "Init\\Sf.tga"};

struct HoverHelp {
    int id;
    const char* utf8;
};

const char* const kMusicHelp = "ダンスシーンでオリジナルの音楽を入れることができます。\r\n形式はwav、oggになります。詳"
                               "しくは添付のReadmeをご覧ください。";
const char* const kStageHelp = "ダンスシーンでオリジナルのテクスチャを背景に使う事ができます。\r\n対応形式はbmp、tgaに"
                               "なります。詳しくは添付のReadmeをご覧ください。";

// Polled, not event driven: UpdateHoverHelp tests these ids in order against the cursor, and the
// first hit wins. Texts are converted when used, and music and stage each share one text between
// the path field and its browse button.
const HoverHelp kHoverHelp[] = {
    {IDC_WINDOW, "ウィンドウモードで起動します。"},
    {IDC_FULLSCREEN, "フルスクリーンで起動します。"},
    {IDC_FRONT_LIGHT, "順光でライティングします。"},
    {IDC_BACK_LIGHT, "逆光でライティングします。"},
    {IDC_WEATHER_NONE, "天候エフェクトを使用しません。"},
    {IDC_WEATHER_RAIN, "画面中に弱い雨を降らします。動作が重くなります。"},
    {IDC_WEATHER_HEAVY_RAIN, "画面中に強い雨を降らします。動作が重くなります。"},
    {IDC_WEATHER_SNOW, "画面中に弱い雪を降らします。動作が重くなります。"},
    {IDC_WEATHER_HEAVY_SNOW, "画面中に強い雪を降らします。動作が重くなります。"},
    {IDC_WEATHER_CONFETTI, "画面中に紙吹雪を降らします。動作が重くなります。"},
    {IDC_DAY, "時間帯が昼になります。"},
    {IDC_EVENING, "時間帯が夕方になります。"},
    {IDC_NIGHT, "時間帯が夜になります。"},
    {IDC_SELF_SHADOW, "影を使用します。ピクセルシェーダー２．０以上が必要になります。使用すると動作が重くなります。"},
    {IDC_HDR, "ＨＤＲをＯＮにします。ピクセルシェーダー２．０以上が必要になります。使用すると動作が重くなります。"},
    {IDC_SOFT_FILTER, "画面全体にソフトフィルタをかけます。ピクセルシェーダー２．０以上が必要になります。使用すると動作"
                      "が重くなります。"},
    {IDC_ANTIALIAS, "アンチエイリアスを使います。動作が重くなります。"},
    {IDC_ANTIALIAS_LEVEL, "アンチエイリアスの強さを設定します。数字が大きいほど綺麗になりますが動作が重くなります。"},
    {IDC_SCREEN_SIZE, "画面サイズを設定します。画面が大きいと動作が重くなります。"},
    {IDC_DEVICE_TYPE, "デバイス　タイプ"},
    {IDC_DEFAULT_MUSIC, "デフォルトの音楽が再生されます。"},
    {IDC_MUSIC_PATH, kMusicHelp},
    {IDC_MUSIC_BROWSE, kMusicHelp},
    {IDC_DEFAULT_STAGE, "教室が選択されます。"},
    {IDC_STAGE_PATH, kStageHelp},
    {IDC_STAGE_BROWSE, kStageHelp},
    {IDC_DEFAULT_COSTUME, "衣装を選ぶ事ができます。"},
    {IDC_COSTUME_LIST, "デフォルトでは無い場合に使う衣装"},
    {IDC_BLACK_BARS, "画面の上下に黒枠を入れます。"},
    {IDC_DEPTH_OF_FIELD, "アップカメラ時にキャラクター以外をぼかします。\r\nピクセルシェーダー２．０以上が必要になりま"
                         "す。使用すると動作が重くなります。"},
    {IDC_BACK_HIGHLIGHT, "キャラクターの輪郭沿いにハイライトを付けます。\r\nピクセルシェーダー２．０以上が必要になりま"
                         "す。使用すると動作が重くなります。"},
    {IDC_LOOP_MODE, "ダンスシーンのみをループで再生します。\r\n時間帯、衣装、天候等は毎回ランダムで選ばれます。"},
};

const int kLightRadios[] = {IDC_FRONT_LIGHT, IDC_BACK_LIGHT};
const int kWeatherRadios[] = {IDC_WEATHER_NONE, IDC_WEATHER_RAIN,       IDC_WEATHER_HEAVY_RAIN,
                              IDC_WEATHER_SNOW, IDC_WEATHER_HEAVY_SNOW, IDC_WEATHER_CONFETTI};
const int kTimeRadios[] = {IDC_DAY, IDC_EVENING, IDC_NIGHT};
// The five boxes that need pixel shader 2.0 or above; InitDialog disables all of them below that.
const int kEffectBoxes[] = {IDC_SELF_SHADOW, IDC_HDR, IDC_SOFT_FILTER, IDC_DEPTH_OF_FIELD, IDC_BACK_HIGHLIGHT};

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
// 1 or 0, the form the u32 settings fields store.
u32 CheckedBit(HWND dialog, int id) { return Checked(dialog, id) ? 1u : 0u; }

template <size_t N>
void SetRadioGroup(HWND dialog, const int (&ids)[N], u32 value)
{
    // Clears every button first, so a value out of range, such as 3 for the three time-of-day
    // buttons, leaves the group with none checked.
    for (int id : ids)
        CheckDlgButton(dialog, id, BST_UNCHECKED);
    if (value < N)
        CheckDlgButton(dialog, ids[value], BST_CHECKED);
}

// The group's checked index; a group without one keeps the value.
template <size_t N>
void ReadRadioGroup(HWND dialog, const int (&ids)[N], u32* value)
{
    // If more than one button is checked, the first one wins.
    for (size_t i = 0; i < N; ++i)
        if (Checked(dialog, ids[i])) {
            *value = static_cast<u32>(i);
            return;
        }
}

// Each effect box is stored twice, in the settings block and in the switch the shading reads. Back
// highlight is not among them, so callers read it separately.
void ReadEffectBoxes(HWND dialog)
{
    SystemBlock& s = g_SystemBlock;
    s.selfShadow = CheckedBit(dialog, IDC_SELF_SHADOW);
    g_SelfShadowOn = static_cast<i32>(s.selfShadow);
    s.hdrOn = CheckedBit(dialog, IDC_HDR);
    g_HdrOn = static_cast<i32>(s.hdrOn);
    s.softFilterOn = CheckedBit(dialog, IDC_SOFT_FILTER);
    g_SoftFilterOn = static_cast<i32>(s.softFilterOn);
    s.depthOfFieldOn = CheckedBit(dialog, IDC_DEPTH_OF_FIELD);
    g_DepthOfFieldOn = static_cast<i32>(s.depthOfFieldOn);
}

void InitDialog(HWND dialog)
{
    // Frees the pictures of any earlier init first so that reloading does not leak; a missing file
    // leaves a null slot, which DrawPreview and the compose helpers skip.
    FreePreviewPictures();
    for (int i = 0; i < static_cast<int>(std::size(kPreviewFiles)); ++i)
        g_PreviewPictures[i] = LoadPicture(kPreviewFiles[i]);

    SystemBlock& s = g_SystemBlock;
    // Below pixel shader 2.0 the five effects are forced off before the boxes are set, so the
    // disabled boxes also show unchecked.
    if (g_PixelShaderMajor < 2) {
        s.selfShadow = s.hdrOn = s.softFilterOn = s.depthOfFieldOn = s.backHighlightOn = 0;
        for (int id : kEffectBoxes)
            EnableWindow(GetDlgItem(dialog, id), FALSE);
    }
    CheckDlgButton(dialog, IDC_SELF_SHADOW, s.selfShadow == 1);
    CheckDlgButton(dialog, IDC_HDR, s.hdrOn == 1);
    CheckDlgButton(dialog, IDC_SOFT_FILTER, s.softFilterOn == 1);
    CheckDlgButton(dialog, IDC_DEPTH_OF_FIELD, s.depthOfFieldOn == 1);
    CheckDlgButton(dialog, IDC_BACK_HIGHLIGHT, s.backHighlightOn == 1);

    // The list holds one costume, and its item data 1 is the costume value that OK stores.
    const LRESULT item = SendDlgItemMessage(dialog, IDC_COSTUME_LIST, LB_ADDSTRING, 0,
                                            reinterpret_cast<LPARAM>(SjisLiteral("メイド服")));
    SendDlgItemMessage(dialog, IDC_COSTUME_LIST, LB_SETITEMDATA, static_cast<WPARAM>(item), 1);
    // Costume 0 means the default; costume n selects row n - 1, so costume 1 selects the only row.
    if (s.costume == 0) {
        CheckDlgButton(dialog, IDC_DEFAULT_COSTUME, BST_CHECKED);
        SendDlgItemMessage(dialog, IDC_COSTUME_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    } else {
        CheckDlgButton(dialog, IDC_DEFAULT_COSTUME, BST_UNCHECKED);
        // A costume beyond the list leaves it without a selection.
        SendDlgItemMessage(dialog, IDC_COSTUME_LIST, LB_SETCURSEL, static_cast<WPARAM>(s.costume - 1), 0);
    }
    CheckDlgButton(dialog, IDC_LOOP_MODE, s.loopMode);
    // Every 500 ms UpdateHoverHelp checks which control is under the cursor.
    SetTimer(dialog, HELP_TIMER, 500);
    // Queued, so the first preview update runs after WM_INITDIALOG has returned.
    PostMessage(dialog, MSG_UPDATE_PREVIEW, 0, 0);
}

void UpdatePreview(HWND dialog)
{
    const SystemBlock& s = g_SystemBlock;
    // Only windowMode 1 checks the window button; every other value shows full screen.
    CheckDlgButton(dialog, IDC_WINDOW, BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_FULLSCREEN, BST_UNCHECKED);
    CheckDlgButton(dialog, s.windowMode == 1 ? IDC_WINDOW : IDC_FULLSCREEN, BST_CHECKED);
    SetRadioGroup(dialog, kLightRadios, s.lighting);
    SetRadioGroup(dialog, kWeatherRadios, s.weather);
    SetRadioGroup(dialog, kTimeRadios, s.timeOfDay);
    CheckDlgButton(dialog, IDC_BLACK_BARS, s.blackBars == 1);
    // The music and stage defaults and paths live in their own globals, outside the settings
    // block.
    CheckDlgButton(dialog, IDC_DEFAULT_MUSIC, g_UseDefaultMusic == 1);
    SetDlgItemText(dialog, IDC_MUSIC_PATH, g_UserMusicPath);
    CheckDlgButton(dialog, IDC_DEFAULT_STAGE, g_UseDefaultStage == 1);
    SetDlgItemText(dialog, IDC_STAGE_PATH, g_UserStagePath);
    // The effect boxes are read here rather than in OnCommand: their clicks only queue this
    // update, which stores them and then redraws.
    ReadEffectBoxes(dialog);
    g_SystemBlock.backHighlightOn = CheckedBit(dialog, IDC_BACK_HIGHLIGHT);
    DrawPreview(dialog);
}

void UpdateHoverHelp(HWND dialog)
{
    POINT cursor;
    // The cursor and the control rectangles are both in screen coordinates; the strict comparisons
    // leave each control's edge pixels out.
    GetCursorPos(&cursor);
    for (const HoverHelp& help : kHoverHelp) {
        RECT r;
        if (!GetWindowRect(GetDlgItem(dialog, help.id), &r))
            continue;
        if (cursor.x > r.left && cursor.x < r.right && cursor.y > r.top && cursor.y < r.bottom) {
            const char* text = SjisLiteral(help.utf8);
            // Reads up to 120 characters of the shown text and rewrites it only when it differs,
            // ignoring case; the compared length includes the terminator, so a prefix alone does
            // not count as equal.
            char current[121] = {};
            GetDlgItemText(dialog, IDC_HELP_TEXT, current, sizeof current);
            if (strncasecmp(current, text, std::strlen(current) + 1) != 0)
                SetDlgItemText(dialog, IDC_HELP_TEXT, text);
            return;
        }
    }
    // With no listed control under the cursor, the help is cleared.
    SetDlgItemText(dialog, IDC_HELP_TEXT, "");
}

// The music or the stage: a chosen file replaces the default, a cancelled choice goes back.
void ChooseUserFile(HWND dialog, const char* filter, int defaultBox, int pathField, char* path, u32* useDefault)
{
    char chosen[1024] = {};
    if (ChooseFileDialog(dialog, filter, chosen) == 1) {
        CheckDlgButton(dialog, defaultBox, BST_UNCHECKED);
        // The stored path is cut to USER_PATH_SIZE bytes.
        std::snprintf(path, USER_PATH_SIZE, "%s", chosen);
        *useDefault = 0;
    } else {
        CheckDlgButton(dialog, defaultBox, BST_CHECKED);
        path[0] = 0;
        *useDefault = 1;
    }
    SetDlgItemText(dialog, pathField, path);
}

void ToggleDefault(HWND dialog, int defaultBox, int pathField, char* path)
{
    // The box cannot be unchecked without a file.
    if (path[0] == 0)
        CheckDlgButton(dialog, defaultBox, BST_CHECKED);
    // Any click on the default box drops the chosen file: checking it returns to the default, and
    // unchecking it without a file is undone above.
    path[0] = 0;
    SetDlgItemText(dialog, pathField, path);
}

void AcceptSettings(HWND dialog)
{
    SystemBlock& s = g_SystemBlock;
    // The screen mode comes from the window button alone; the applied mode is set to match, so a
    // later SwitchScreenMode finds no display-mode change to make.
    g_ScreenMode = Checked(dialog, IDC_WINDOW) ? SCREEN_MODE_WINDOW : SCREEN_MODE_FULL;
    s.windowMode = static_cast<u32>(g_ScreenMode);
    g_AppliedScreenMode = g_ScreenMode;
    g_SetupState = SETUP_OK;
    ReadEffectBoxes(dialog);
    // These three are fixed on every OK, whatever their earlier values.
    g_SecondTextureOn = 1;
    g_OutlineOn = 1;
    s.texture16Bit = 0;
    // A group with no checked button keeps its earlier value.
    ReadRadioGroup(dialog, kLightRadios, &s.lighting);
    ReadRadioGroup(dialog, kWeatherRadios, &s.weather);
    ReadRadioGroup(dialog, kTimeRadios, &s.timeOfDay);
    s.blackBars = CheckedBit(dialog, IDC_BLACK_BARS);
    g_UseDefaultMusic = CheckedBit(dialog, IDC_DEFAULT_MUSIC);
    g_UseDefaultStage = CheckedBit(dialog, IDC_DEFAULT_STAGE);
    s.backHighlightOn = CheckedBit(dialog, IDC_BACK_HIGHLIGHT);
    // With no selection (LB_ERR) the earlier costume stays; item data below 1 is raised to 1, so a
    // non-default choice is never 0.
    if (Checked(dialog, IDC_DEFAULT_COSTUME)) {
        s.costume = 0;
    } else {
        const LRESULT sel = SendDlgItemMessage(dialog, IDC_COSTUME_LIST, LB_GETCURSEL, 0, 0);
        if (sel != LB_ERR) {
            const LRESULT data =
                SendDlgItemMessage(dialog, IDC_COSTUME_LIST, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
            s.costume = data < 1 ? 1u : static_cast<u32>(data);
        }
    }
    s.loopMode = CheckedBit(dialog, IDC_LOOP_MODE);
    // Freed before the dialog ends; WM_DESTROY frees again, which does nothing on the nulled
    // slots.
    FreePreviewPictures();
    EndDialog(dialog, 1);
}

void OnCommand(HWND dialog, int id, u32 code)
{
    // List-box notifications come with their own codes; a selection change turns the default
    // costume off.
    if (id == IDC_COSTUME_LIST) {
        if (code == LBN_SELCHANGE)
            CheckDlgButton(dialog, IDC_DEFAULT_COSTUME, BST_UNCHECKED);
        return;
    }
    // Every other control acts only on clicks.
    if (code != BN_CLICKED)
        return;
    SystemBlock& s = g_SystemBlock;
    // Cases that break end at the queued preview update below; cases that return skip it.
    switch (id) {
    case IDC_WINDOW:
    case IDC_FULLSCREEN:
        g_ScreenMode = Checked(dialog, IDC_WINDOW) ? SCREEN_MODE_WINDOW : SCREEN_MODE_FULL;
        s.windowMode = static_cast<u32>(g_ScreenMode);
        break;
    case IDC_FRONT_LIGHT:
    case IDC_BACK_LIGHT:
        ReadRadioGroup(dialog, kLightRadios, &s.lighting);
        break;
    case IDC_WEATHER_NONE:
    case IDC_WEATHER_RAIN:
    case IDC_WEATHER_HEAVY_RAIN:
    case IDC_WEATHER_SNOW:
    case IDC_WEATHER_HEAVY_SNOW:
    case IDC_WEATHER_CONFETTI:
        ReadRadioGroup(dialog, kWeatherRadios, &s.weather);
        break;
    case IDC_DAY:
    case IDC_EVENING:
    case IDC_NIGHT:
        ReadRadioGroup(dialog, kTimeRadios, &s.timeOfDay);
        break;
    case IDC_BLACK_BARS:
        s.blackBars = CheckedBit(dialog, IDC_BLACK_BARS);
        break;
    case IDC_BACK_HIGHLIGHT:
        s.backHighlightOn = CheckedBit(dialog, IDC_BACK_HIGHLIGHT);
        break;
    // Stored by UpdatePreview, through ReadEffectBoxes, once the queued update runs.
    case IDC_SELF_SHADOW:
    case IDC_HDR:
    case IDC_SOFT_FILTER:
    case IDC_DEPTH_OF_FIELD:
        break;
    // Enables the level list only while the box is checked and marks the setup for a rebuild; the
    // preview is not refreshed.
    case IDC_ANTIALIAS:
        EnableWindow(GetDlgItem(dialog, IDC_ANTIALIAS_LEVEL), Checked(dialog, IDC_ANTIALIAS));
        g_SetupState = SETUP_REBUILD;
        return;
    // Checking the default clears the selection; unchecking it selects the first row.
    case IDC_DEFAULT_COSTUME:
        SendDlgItemMessage(dialog, IDC_COSTUME_LIST, LB_SETCURSEL,
                           Checked(dialog, IDC_DEFAULT_COSTUME) ? static_cast<WPARAM>(-1) : 0, 0);
        return;
    case IDC_MUSIC_BROWSE: {
        // A display text and a pattern, each ending in a nul; the literal's own final nul closes
        // the list.
        static const char filter[] = "\x89\xb9\x90\xba\x83\x74\x83\x40\x83\x43\x83\x8b(*.wav;*.ogg)\0*.WAV;*.ogg\0";
        ChooseUserFile(dialog, filter, IDC_DEFAULT_MUSIC, IDC_MUSIC_PATH, g_UserMusicPath, &g_UseDefaultMusic);
        return;
    }
    case IDC_STAGE_BROWSE: {
        static const char filter[] = "\x89\xe6\x91\x9c\x83\x74\x83\x40\x83\x43\x83\x8b(*.BMP;*.tga;)\0*.BMP;*.tga;\0";
        ChooseUserFile(dialog, filter, IDC_DEFAULT_STAGE, IDC_STAGE_PATH, g_UserStagePath, &g_UseDefaultStage);
        return;
    }
    case IDC_DEFAULT_MUSIC:
        ToggleDefault(dialog, IDC_DEFAULT_MUSIC, IDC_MUSIC_PATH, g_UserMusicPath);
        return;
    case IDC_DEFAULT_STAGE:
        ToggleDefault(dialog, IDC_DEFAULT_STAGE, IDC_STAGE_PATH, g_UserStagePath);
        return;
    case IDOK:
        AcceptSettings(dialog);
        return;
    // Cancel also forces window mode.
    case IDCANCEL:
        FreePreviewPictures();
        g_ScreenMode = SCREEN_MODE_WINDOW;
        g_SetupState = SETUP_CANCEL;
        EndDialog(dialog, 0);
        return;
    default:
        return;
    }
    PostMessage(dialog, MSG_UPDATE_PREVIEW, 0, 0);
}

}  // namespace

// The converted help text of a control, or null when the table has none for it.
const char* HoverHelpText(int controlId)
{
    for (const HoverHelp& help : kHoverHelp)
        if (help.id == controlId)
            return SjisLiteral(help.utf8);
    return nullptr;
}

// Each slot is nulled after it is freed, so calling this again, as WM_DESTROY does after OK or
// cancel, frees nothing twice.
void FreePreviewPictures()
{
    for (Picture*& picture : g_PreviewPictures) {
        FreePicture(picture);
        picture = nullptr;
    }
}

void DrawPreview(HWND dialog)
{
    // The canvas is slot 0 itself and is overwritten by composing; without it nothing is drawn.
    Picture* canvas = g_PreviewPictures[0];
    if (!canvas)
        return;
    const SystemBlock& s = g_SystemBlock;
    Picture** p = g_PreviewPictures;
    const bool dof = s.depthOfFieldOn == 1;
    // For times 0 to 2 a base picture's colour replaces the canvas colour, so layers from earlier
    // calls do not pile up; depth of field picks the first picture of each pair.
    if (s.timeOfDay == 0)
        CopyPictureRgb(canvas, p[dof ? 1 : 2]);
    else if (s.timeOfDay == 1)
        CopyPictureRgb(canvas, p[dof ? 3 : 4]);
    else if (s.timeOfDay == 2)
        CopyPictureRgb(canvas, p[dof ? 5 : 6]);
    const bool highlight = s.backHighlightOn == 1;
    // Later blends cover earlier ones, in the order lighting, self-shadow, weather, HDR, soft
    // filter and black bars. Lighting 1 uses picture 12 or 13 and lighting 0 uses 14 or 15, with
    // the back highlight picking the first of each pair.
    if (s.lighting == 1)
        BlendPictureOver(canvas, p[highlight ? 12 : 13]);
    else if (s.lighting == 0)
        BlendPictureOver(canvas, p[highlight ? 14 : 15]);
    if (s.selfShadow == 1)
        BlendPictureOver(canvas, p[16]);
    // Rain and heavy rain share picture 7, snow and heavy snow share 8, and confetti uses 9;
    // weather 0 adds nothing.
    if (s.weather == 1 || s.weather == 2)
        BlendPictureOver(canvas, p[7]);
    else if (s.weather == 3 || s.weather == 4)
        BlendPictureOver(canvas, p[8]);
    else if (s.weather == 5)
        BlendPictureOver(canvas, p[9]);
    if (s.hdrOn == 1)
        BlendPictureOver(canvas, p[10]);
    if (s.softFilterOn == 1)
        BlendPictureOver(canvas, p[17]);
    if (s.blackBars == 1)
        BlendPictureOver(canvas, p[11]);
    // Painted at the control's top-left at the picture's own size.
    DrawPicture(GetDlgItem(dialog, IDC_PREVIEW), 0, 0, canvas);
}

int ChooseFileDialog(HWND owner, const char* filter, char* path)
{
    // Cleared first, so a cancelled choice leaves an empty path.
    path[0] = 0;
    OpenFileName ofn{};
    ofn.owner = owner;
    ofn.filter = filter;
    ofn.title = SjisLiteral("ファイル選択");
    ofn.file = path;
    // path must hold USER_PATH_SIZE bytes.
    ofn.fileSize = USER_PATH_SIZE;
    // The layer keeps the program's current folder as it is.
    return GetOpenFileName(&ofn) ? 1 : 0;
}

// Returns FALSE for every message, including the ones it handles.
INT_PTR SetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(dialog);
        break;
    case MSG_UPDATE_PREVIEW:
        UpdatePreview(dialog);
        break;
    // Every paint recomposes the preview from the current settings.
    case WM_PAINT:
        DrawPreview(dialog);
        break;
    case WM_TIMER:
        if (wParam == HELP_TIMER)
            UpdateHoverHelp(dialog);
        break;
    case WM_COMMAND:
        OnCommand(dialog, static_cast<int>(LOWORD(wParam)), HIWORD(wParam));
        break;
    case WM_CLOSE:
        // Closing the window acts as the cancel button.
        OnCommand(dialog, IDCANCEL, BN_CLICKED);
        break;
    case WM_DESTROY:
        FreePreviewPictures();
        g_SetupDialog = nullptr;
        break;
    default:
        break;
    }
    return FALSE;
}
