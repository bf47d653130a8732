// The setup dialog and the questionnaire as tables of controls in dialog units. Texts are
// UTF-8 here and turned into Shift-JIS when a template is first asked for.
#include "app/resources/dialogs.h"

#include <vector>

#include "app/resources/dialog_ids.h"
#include "core/sjis_literal.h"

using namespace plat;

namespace {

constexpr const char* kFont = "IPAPGothic";
using K = ControlKind;

// One control of a table before conversion: its kind; its id, which is -1 for labels and frames
// that code never addresses; its UTF-8 text, or null for controls whose text is set at run time or
// that have none; its position and size in dialog units; and its style flags.
struct ControlSource {
    K kind;
    i32 id;
    const char* utf8;
    i16 x, y, cx, cy;
    u32 flags;
};

// Table order is creation order. As in ordinary dialogs, a CTL_GROUP control starts a new group,
// so each radio set runs from its first button to the next marked control. The time-of-day
// buttons, for example, end where IDC_BLACK_BARS begins. IDC_HELP_TEXT starts empty and gets its
// text from the hover-help timer.
const ControlSource kSetupControls[] = {
    {K::DefPushButton, IDOK, "OK", 7, 242, 50, 14, CTL_TABSTOP | CTL_GROUP},
    {K::PushButton, IDCANCEL, "ｷｬﾝｾﾙ", 250, 242, 50, 14, CTL_TABSTOP},
    {K::GroupBox, -1, "環境設定", 13, 0, 284, 133, 0},
    {K::GroupBox, -1, "画面モード", 200, 9, 94, 36, 0},
    {K::RadioButton, IDC_WINDOW, "ウインドウ", 206, 19, 80, 10, CTL_GROUP | CTL_TABSTOP},
    {K::RadioButton, IDC_FULLSCREEN, "フルスクリーン", 206, 31, 80, 10, 0},
    {K::Text, -1, "画面サイズ", 34, 12, 60, 9, CTL_GROUP},
    {K::DropDownList, IDC_SCREEN_SIZE, nullptr, 34, 23, 80, 80, CTL_TABSTOP},
    {K::CheckBox, IDC_ANTIALIAS, "アンチエイリアス", 34, 38, 80, 10, CTL_TABSTOP},
    {K::DropDownList, IDC_ANTIALIAS_LEVEL, nullptr, 34, 49, 80, 80, CTL_TABSTOP},
    {K::Text, -1, "デバイス", 200, 45, 60, 8, 0},
    {K::DropDownCombo, IDC_DEVICE_TYPE, nullptr, 200, 53, 90, 60, CTL_TABSTOP},
    {K::GroupBox, -1, nullptr, 21, 73, 114, 57, 0},
    {K::Text, IDC_ADAPTER_TEXT, nullptr, 27, 82, 102, 39, 0},
    {K::CheckBox, IDC_HDR, "HDR", 125, 12, 70, 10, CTL_TABSTOP},
    {K::CheckBox, IDC_SELF_SHADOW, "ｾﾙﾌｼｬﾄﾞｳ", 125, 24, 70, 10, CTL_TABSTOP},
    {K::CheckBox, IDC_SOFT_FILTER, "ｿﾌﾄﾌｨﾙﾀ", 125, 36, 70, 10, CTL_TABSTOP},
    {K::CheckBox, IDC_DEPTH_OF_FIELD, "被写界深度", 125, 48, 70, 10, CTL_TABSTOP},
    {K::CheckBox, IDC_BACK_HIGHLIGHT, "ﾊﾞｯｸﾊｲﾗｲﾄ", 125, 60, 70, 10, CTL_TABSTOP},
    {K::CheckBox, IDC_LOOP_MODE, "ループモードで開始", 200, 60, 94, 10, CTL_TABSTOP},
    {K::GroupBox, -1, "説明", 143, 73, 152, 57, 0},
    {K::Text, IDC_HELP_TEXT, nullptr, 145, 88, 148, 34, 0},
    {K::GroupBox, -1, "ゲーム設定", 75, 135, 222, 102, 0},
    {K::GroupBox, -1, "ライト", 80, 143, 44, 34, 0},
    {K::RadioButton, IDC_FRONT_LIGHT, "順光", 84, 153, 36, 10, CTL_GROUP | CTL_TABSTOP},
    {K::RadioButton, IDC_BACK_LIGHT, "逆光", 84, 164, 36, 10, 0},
    {K::GroupBox, -1, "時間帯", 80, 178, 44, 46, 0},
    {K::RadioButton, IDC_DAY, "昼", 84, 188, 36, 10, CTL_GROUP | CTL_TABSTOP},
    {K::RadioButton, IDC_EVENING, "夕", 84, 199, 36, 10, 0},
    {K::RadioButton, IDC_NIGHT, "夜", 84, 210, 36, 10, 0},
    {K::CheckBox, IDC_BLACK_BARS, "上下黒", 80, 225, 44, 10, CTL_GROUP | CTL_TABSTOP},
    {K::GroupBox, -1, "天候エフェクト", 127, 143, 50, 90, 0},
    {K::RadioButton, IDC_WEATHER_NONE, "なし", 131, 153, 44, 10, CTL_GROUP | CTL_TABSTOP},
    {K::RadioButton, IDC_WEATHER_RAIN, "雨", 131, 166, 44, 10, 0},
    {K::RadioButton, IDC_WEATHER_HEAVY_RAIN, "雨強", 131, 179, 44, 10, 0},
    {K::RadioButton, IDC_WEATHER_SNOW, "雪", 131, 192, 44, 10, 0},
    {K::RadioButton, IDC_WEATHER_HEAVY_SNOW, "雪強", 131, 205, 44, 10, 0},
    {K::RadioButton, IDC_WEATHER_CONFETTI, "紙ふぶき", 131, 218, 44, 10, 0},
    {K::Text, -1, "音楽", 185, 141, 20, 8, CTL_GROUP},
    {K::CheckBox, IDC_DEFAULT_MUSIC, "デフォルト", 210, 140, 60, 10, CTL_TABSTOP},
    {K::Edit, IDC_MUSIC_PATH, nullptr, 185, 151, 90, 12, CTL_READONLY},
    {K::PushButton, IDC_MUSIC_BROWSE, "参照", 276, 150, 19, 12, CTL_TABSTOP},
    {K::Text, -1, "舞台", 185, 165, 20, 8, 0},
    {K::CheckBox, IDC_DEFAULT_STAGE, "デフォルト", 210, 164, 60, 10, CTL_TABSTOP},
    {K::Edit, IDC_STAGE_PATH, nullptr, 185, 175, 90, 12, CTL_READONLY},
    {K::PushButton, IDC_STAGE_BROWSE, "参照", 276, 173, 19, 12, CTL_TABSTOP},
    {K::Text, -1, "衣装", 185, 188, 20, 8, 0},
    {K::CheckBox, IDC_DEFAULT_COSTUME, "デフォルト", 210, 187, 60, 10, CTL_TABSTOP},
    {K::ListBox, IDC_COSTUME_LIST, nullptr, 185, 197, 110, 36, CTL_TABSTOP},
    {K::Picture, IDC_PREVIEW, nullptr, 14, 147, 56, 66, CTL_BLACKFRAME},
    {K::Text, -1, "状　態", 17, 218, 50, 8, 0},
};

// Two buttons and two centred texts; the questionnaire's dialog procedure ends with 1 for IDOK and
// 0 for IDCANCEL or closing.
const ControlSource kQuestionnaireControls[] = {
    {K::DefPushButton, IDOK, "はい", 7, 136, 50, 14, CTL_TABSTOP | CTL_GROUP},
    {K::PushButton, IDCANCEL, "いいえ", 185, 136, 50, 14, CTL_TABSTOP},
    {K::Text, -1,
     "この度は「AldervaleFennrun」プログラムを\nお試し頂き誠にありがとうございます。\n\n"
     "ベンチマーク起動中に発生した不具合等、ベンチマークの結果を\nアンケートフォームより集計しております。\n"
     "今後の開発、対策の参考とさせていただきますので是非ともご協力下さい。 ",
     7, 7, 228, 52, CTL_CENTER},
    {K::Text, -1,
     "また、本アンケートにて収集した情報は、\r\n本プログラムの品質向上のために使用するものであり、\r\n"
     "その他の目的で利用することはありません。\r\n\r\n\"はい\"（専用フォームにジャンプします）\r\n"
     "\"いいえ\"（本プログラムを終了します）\r\n\r\n",
     7, 64, 228, 68, CTL_CENTER},
};

// Converts every row into storage and returns a template that points into storage's data, so
// storage must outlive the template and must not grow afterwards, or the pointer would move.
template <size_t N>
DialogTemplate Build(std::vector<DialogControl>& storage, const ControlSource (&source)[N], const char* captionUtf8,
                     i16 cx, i16 cy, i32 points)
{
    // Null texts stay null rather than becoming a converted empty string, so those controls are
    // created without text.
    for (const ControlSource& c : source)
        storage.push_back({c.kind, c.id, c.utf8 ? SjisLiteral(c.utf8) : nullptr, c.x, c.y, c.cx, c.cy, c.flags});
    // The control count is the table's length; both dialogs are created visible and centred, with
    // the same face and a 9-point size from the callers.
    return {SjisLiteral(captionUtf8),        cx, cy, kFont, points, DLG_VISIBLE | DLG_CENTER, storage.data(),
            static_cast<i32>(storage.size())};
}

}  // namespace

// Built once, on the first call: the static vector holds the converted controls for the rest of
// the run, so the returned reference stays valid for every later caller.
const DialogTemplate& SetupDialogTemplate()
{
    // Constructed before t on the first call, so it exists when Build fills it, and as a static it
    // is destroyed only after t.
    static std::vector<DialogControl> controls;
    // 307 × 263 dialog units; the caption goes through the same conversion as the control texts.
    static const DialogTemplate t =
        Build(controls, kSetupControls, "Aldervale ベンチマーク「AldervaleFennrun」Ver1.00", 307, 263, 9);
    return t;
}

// The same pattern with a vector of its own, so the two templates never share control storage.
const DialogTemplate& QuestionnaireDialogTemplate()
{
    static std::vector<DialogControl> controls;
    static const DialogTemplate t = Build(controls, kQuestionnaireControls, "アンケート", 242, 157, 9);
    return t;
}
