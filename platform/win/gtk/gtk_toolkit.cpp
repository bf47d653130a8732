// Dialogs on GTK 3: a window with a GtkFixed, each control placed at its template rectangle
// in pixels. The layer's records hold the state; widgets show it and report the user's actions.
// Tab, Enter and Esc are taken from the toolkit and posted as WM_KEYDOWN, so the engine's loop
// (or IsDialogMessage) decides what they do.
#include "platform/text/cp932.h"
#include "platform/win/main_loop_wait.h"
#include "platform/win/window_core.h"

#include <gtk/gtk.h>

#include <cctype>
#include <map>
#include <set>

namespace plat::win {
namespace {

const char* const kHandleKey = "aldervale-hwnd";

struct ControlWidgets {
    GtkWidget* outer = nullptr;          // placed in the GtkFixed
    GtkWidget* main = nullptr;           // the widget whose signals report
    GtkWidget* focus = nullptr;          // what takes the keyboard focus
    GtkWidget* groupSentinel = nullptr;  // radio buttons: the hidden member that stands for "none checked"
};

struct DialogWidgets {
    GtkWidget* window = nullptr;
    GtkWidget* fixed = nullptr;
    std::map<i32, GtkWidget*> sentinels;  // radio group -> hidden button, owned here
};

// Set while the layer itself changes a widget, so that its signals report nothing.
int g_updating = 0;

struct Updating {
    Updating() { ++g_updating; }
    ~Updating() { --g_updating; }
};

HWND HandleOf(gpointer data) { return static_cast<HWND>(data); }

gpointer DataOf(HWND handle) { return static_cast<gpointer>(handle); }

std::string Utf8(const std::string& sjis)
{
    std::string text;
    Cp932ToUtf8(sjis, &text);
    // Line breaks of the resources are CR LF.
    std::string out;
    for (char ch : text) {
        if (ch != '\r')
            out.push_back(ch);
    }
    return out;
}

std::string Sjis(const char* utf8)
{
    std::string out;
    if (!utf8 || !Utf8ToCp932(utf8, &out))
        out.clear();
    return out;
}

ControlWidgets* WidgetsOf(const WindowRecord& control) { return static_cast<ControlWidgets*>(control.native); }

DialogWidgets* WidgetsOfDialog(const WindowRecord& dialog) { return static_cast<DialogWidgets*>(dialog.native); }

int VirtualKeyOf(guint keyval)
{
    if (keyval < 128 && std::isalpha(static_cast<int>(keyval)))
        return std::toupper(static_cast<int>(keyval));
    if (keyval >= '0' && keyval <= '9')
        return static_cast<int>(keyval);
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12)
        return VK_F1 + static_cast<int>(keyval - GDK_KEY_F1);
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9)
        return VK_NUMPAD0 + static_cast<int>(keyval - GDK_KEY_KP_0);
    switch (keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
        return VK_TAB;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        return VK_RETURN;
    case GDK_KEY_Escape:
        return VK_ESCAPE;
    case GDK_KEY_Page_Up:
        return VK_PRIOR;
    case GDK_KEY_Page_Down:
        return VK_NEXT;
    case GDK_KEY_End:
        return VK_END;
    case GDK_KEY_Home:
        return VK_HOME;
    case GDK_KEY_Left:
        return VK_LEFT;
    case GDK_KEY_Up:
        return VK_UP;
    case GDK_KEY_Right:
        return VK_RIGHT;
    case GDK_KEY_Down:
        return VK_DOWN;
    case GDK_KEY_Delete:
        return VK_DELETE;
    case GDK_KEY_Shift_L:
        return VK_LSHIFT;
    case GDK_KEY_Shift_R:
        return VK_RSHIFT;
    case GDK_KEY_Control_L:
        return VK_LCONTROL;
    case GDK_KEY_Control_R:
        return VK_RCONTROL;
    case GDK_KEY_Alt_L:
        return VK_LMENU;
    case GDK_KEY_Alt_R:
    case GDK_KEY_ISO_Level3_Shift:
        return VK_RMENU;
    case GDK_KEY_Super_L:
        return VK_LWIN;
    case GDK_KEY_Super_R:
        return VK_RWIN;
    case GDK_KEY_KP_Add:
        return VK_ADD;
    case GDK_KEY_KP_Subtract:
        return VK_SUBTRACT;
    default:
        return 0;
    }
}

// A pattern that matches without case: "*.BMP" -> "*.[bB][mM][pP]".
std::string CaselessPattern(const std::string& pattern)
{
    std::string out;
    for (char ch : pattern) {
        int c = static_cast<unsigned char>(ch);
        if (c < 128 && std::isalpha(c)) {
            out += '[';
            out += static_cast<char>(std::tolower(c));
            out += static_cast<char>(std::toupper(c));
            out += ']';
        } else {
            out += ch;
        }
    }
    return out;
}

// --- signal handlers: the user data is the control's or dialog's handle ---

void OnClicked(GtkButton*, gpointer data)
{
    if (!g_updating)
        ReportClick(HandleOf(data));
}

void OnComboChanged(GtkComboBox* combo, gpointer data)
{
    if (g_updating)
        return;
    int active = gtk_combo_box_get_active(combo);
    if (active >= 0) {
        ReportSelection(HandleOf(data), active);
    } else if (gtk_combo_box_get_has_entry(combo)) {
        GtkWidget* entry = gtk_bin_get_child(GTK_BIN(combo));
        ReportEditText(HandleOf(data), Sjis(gtk_entry_get_text(GTK_ENTRY(entry))));
    }
}

void OnRowSelected(GtkListBox*, GtkListBoxRow* row, gpointer data)
{
    if (!g_updating)
        ReportSelection(HandleOf(data), row ? gtk_list_box_row_get_index(row) : -1);
}

void OnEntryChanged(GtkEditable* editable, gpointer data)
{
    if (!g_updating)
        ReportEditText(HandleOf(data), Sjis(gtk_entry_get_text(GTK_ENTRY(editable))));
}

gboolean OnDrawPicture(GtkWidget* widget, cairo_t* cr, gpointer data)
{
    WindowRecord* c = FindWindowRecord(HandleOf(data));
    if (!c)
        return FALSE;
    int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
    if (c->flags & CTL_BLACKFRAME) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
        cairo_stroke(cr);
    }
    const PicturePaint& p = c->picture;
    if (p.width <= 0 || p.height <= 0)
        return FALSE;
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, p.width);
    if (stride != p.width * 4)
        return FALSE;
    cairo_surface_t* image = cairo_image_surface_create_for_data(const_cast<u8*>(p.bgrx.data()), CAIRO_FORMAT_RGB24,
                                                                 p.width, p.height, stride);
    cairo_save(cr);
    cairo_translate(cr, p.dest.left, p.dest.top);
    cairo_scale(cr, static_cast<double>(p.dest.right - p.dest.left) / p.width,
                static_cast<double>(p.dest.bottom - p.dest.top) / p.height);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
    return FALSE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    ReportDialogClose(HandleOf(data));
    return TRUE;  // closing is the dialog procedure's decision
}

gboolean OnMapped(GtkWidget*, GdkEvent*, gpointer data)
{
    ReportDialogExposed(HandleOf(data));
    return FALSE;
}

class GtkToolkit;
GtkToolkit* g_toolkit = nullptr;

class GtkToolkit : public DialogToolkit {
public:
    GtkToolkit()
    {
        g_toolkit = this;
        css_ = gtk_css_provider_new();
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css_),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        LoadCss();
    }

    ~GtkToolkit() override
    {
        gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css_));
        g_object_unref(css_);
        g_toolkit = nullptr;
    }

    void BaseUnits(const std::string& face, int pointSize, int* x, int* y) override
    {
        // Windows' rule: the average width of the 52 letters and the font's height.
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* context = pango_font_map_create_context(map);
        pango_cairo_context_set_resolution(context, 96);
        PangoFontDescription* desc = pango_font_description_new();
        pango_font_description_set_family(desc, face.empty() ? "IPAPGothic" : face.c_str());
        pango_font_description_set_size(desc, std::max(1, pointSize) * PANGO_SCALE);
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, desc);
        pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        g_object_unref(layout);
        pango_font_description_free(desc);
        g_object_unref(context);
        *x = std::max(1, (w + 26) / 52);
        *y = std::max(1, h);
    }

    bool CreateDialog(WindowRecord& dialog) override
    {
        auto* widgets = new DialogWidgets;
        dialog.native = widgets;
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        widgets->window = window;
        gtk_window_set_title(GTK_WINDOW(window), Utf8(dialog.text).c_str());
        gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
        if (dialog.flags & DLG_CENTER)
            gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
        GtkStyleContext* style = gtk_widget_get_style_context(window);
        gtk_style_context_add_class(style, "aldervale-dialog");
        gtk_style_context_add_class(style, FontClass(dialog.fontFace, dialog.pointSize).c_str());

        widgets->fixed = gtk_fixed_new();
        gtk_widget_set_size_request(widgets->fixed, dialog.widthPx, dialog.heightPx);
        gtk_container_add(GTK_CONTAINER(window), widgets->fixed);
        for (HWND h : dialog.controls) {
            if (WindowRecord* c = FindWindowRecord(h))
                MakeControl(*widgets, *c);
        }
        gpointer data = DataOf(dialog.handle);
        g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), data);
        g_signal_connect(window, "map-event", G_CALLBACK(OnMapped), data);
        g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), data);
        g_signal_connect(window, "key-release-event", G_CALLBACK(OnKeyRelease), data);
        g_signal_connect(window, "focus-out-event", G_CALLBACK(OnFocusOut), data);
        gtk_widget_show_all(widgets->fixed);
        dialogs_.insert(dialog.handle);
        return true;
    }

    void DestroyDialog(WindowRecord& dialog) override
    {
        auto* widgets = WidgetsOfDialog(dialog);
        if (!widgets)
            return;
        for (HWND h : dialog.controls) {
            if (WindowRecord* c = FindWindowRecord(h)) {
                delete WidgetsOf(*c);
                c->native = nullptr;
            }
        }
        for (auto& [group, sentinel] : widgets->sentinels)
            g_object_unref(sentinel);
        gtk_widget_destroy(widgets->window);
        delete widgets;
        dialog.native = nullptr;
        dialogs_.erase(dialog.handle);
        heldKeys_.clear();
    }

    void ShowDialog(WindowRecord& dialog, bool show) override
    {
        if (auto* widgets = WidgetsOfDialog(dialog)) {
            if (show)
                gtk_widget_show(widgets->window);
            else
                gtk_widget_hide(widgets->window);
        }
    }

    void PresentDialog(WindowRecord& dialog) override
    {
        if (auto* widgets = WidgetsOfDialog(dialog))
            gtk_window_present(GTK_WINDOW(widgets->window));
    }

    void SetCaption(WindowRecord& dialog) override
    {
        if (auto* widgets = WidgetsOfDialog(dialog))
            gtk_window_set_title(GTK_WINDOW(widgets->window), Utf8(dialog.text).c_str());
    }

    void SyncControl(WindowRecord& c, Change change) override
    {
        ControlWidgets* w = WidgetsOf(c);
        if (!w)
            return;
        Updating guard;
        switch (change) {
        case Change::Text:
            SyncText(c, *w);
            break;
        case Change::Check:
            SyncCheck(c);
            break;
        case Change::Items:
            SyncItems(c, *w);
            SyncSelection(c, *w);
            break;
        case Change::Selection:
            SyncSelection(c, *w);
            break;
        case Change::Enabled:
            gtk_widget_set_sensitive(w->outer, c.enabled);
            break;
        case Change::Picture:
            gtk_widget_queue_draw(w->main);
            break;
        }
    }

    RECT ScreenRect(const WindowRecord& w) override
    {
        const WindowRecord* dialog = w.kind == WindowKind::Control ? FindWindowRecord(w.dialog) : &w;
        POINT origin{0, 0};
        if (dialog && dialog->native) {
            GtkWidget* fixed = WidgetsOfDialog(*dialog)->fixed;
            GdkWindow* gdk = gtk_widget_get_window(fixed);
            if (gdk) {
                gdk_window_get_origin(gdk, &origin.x, &origin.y);
                GtkAllocation a;
                gtk_widget_get_allocation(fixed, &a);
                // A GtkFixed without a window of its own draws on its parent's.
                if (!gtk_widget_get_has_window(fixed)) {
                    origin.x += a.x;
                    origin.y += a.y;
                }
            }
        }
        RECT r = w.kind == WindowKind::Control ? w.rectPx : RECT{0, 0, w.widthPx, w.heightPx};
        return RECT{origin.x + r.left, origin.y + r.top, origin.x + r.right, origin.y + r.bottom};
    }

    void Focus(WindowRecord& w) override
    {
        if (w.kind == WindowKind::Dialog) {
            PresentDialog(w);
            return;
        }
        ControlWidgets* widgets = WidgetsOf(w);
        WindowRecord* dialog = FindWindowRecord(w.dialog);
        if (!widgets || !dialog || !dialog->native)
            return;
        GtkWindow* window = GTK_WINDOW(WidgetsOfDialog(*dialog)->window);
        if (!gtk_window_is_active(window))
            gtk_window_present(window);
        gtk_widget_grab_focus(widgets->focus);
    }

    HWND FocusedWindow() override
    {
        for (HWND h : dialogs_) {
            WindowRecord* dialog = FindWindowRecord(h);
            if (!dialog || !dialog->native)
                continue;
            GtkWindow* window = GTK_WINDOW(WidgetsOfDialog(*dialog)->window);
            if (!gtk_window_is_active(window))
                continue;
            for (GtkWidget* f = gtk_window_get_focus(window); f; f = gtk_widget_get_parent(f)) {
                if (gpointer data = g_object_get_data(G_OBJECT(f), kHandleKey))
                    return HandleOf(data);
            }
            return h;
        }
        return nullptr;
    }

    bool IsKeyDown(int virtualKey) override { return KeySetHolds(heldKeys_, virtualKey); }

    void Pump() override
    {
        // Bounded: an animation's idle source must not keep the pump here.
        for (int i = 0; i < 256 && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }

    void Wait(u32 timeoutMs) override { WaitOnMainContext(timeoutMs); }

    int ChooseFile(const WindowRecord* owner, const FileChoice& choice, std::string* utf8Path) override
    {
        GtkWindow* parent = nullptr;
        if (owner && owner->kind == WindowKind::Dialog && owner->native)
            parent = GTK_WINDOW(WidgetsOfDialog(*owner)->window);
        std::string title = choice.title.empty() ? std::string() : Utf8(choice.title);
        GtkFileChooserNative* chooser = gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), parent,
                                                                    GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
        if (!choice.patterns.empty()) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, Utf8(choice.filterName).c_str());
            for (const std::string& p : choice.patterns)
                gtk_file_filter_add_pattern(filter, CaselessPattern(p).c_str());
            gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
        }
        if (!choice.initialDir.empty())
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), Utf8(choice.initialDir).c_str());
        int result = 0;
        if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
            char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
            char* utf8 = file ? g_filename_to_utf8(file, -1, nullptr, nullptr, nullptr) : nullptr;
            if (utf8 && g_file_test(file, G_FILE_TEST_IS_REGULAR)) {
                *utf8Path = utf8;
                result = 1;
            }
            g_free(utf8);
            g_free(file);
        }
        g_object_unref(chooser);
        return result;
    }

    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data)
    {
        int vk = VirtualKeyOf(event->keyval);
        if (!g_toolkit || vk == 0)
            return FALSE;
        g_toolkit->heldKeys_.insert(vk);
        if (vk != VK_TAB && vk != VK_RETURN && vk != VK_ESCAPE)
            return FALSE;
        HWND target = g_toolkit->FocusedWindow();
        ReportDialogKey(target ? target : HandleOf(data), vk);
        return TRUE;
    }

    static gboolean OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer)
    {
        if (g_toolkit)
            g_toolkit->heldKeys_.erase(VirtualKeyOf(event->keyval));
        return FALSE;
    }

    static gboolean OnFocusOut(GtkWidget*, GdkEvent*, gpointer)
    {
        // Releases that happen elsewhere never reach this window.
        if (g_toolkit)
            g_toolkit->heldKeys_.clear();
        return FALSE;
    }

private:
    void LoadCss()
    {
        // Compact controls, so that they fit rectangles laid out for a 12-pixel font.
        std::string css =
            ".aldervale-dialog button, .aldervale-dialog entry, .aldervale-dialog combobox button "
            "{ padding: 0 4px; min-height: 0; }\n"
            ".aldervale-dialog checkbutton, .aldervale-dialog radiobutton { padding: 0; min-height: 0; }\n"
            ".aldervale-dialog list row { padding: 0 2px; min-height: 0; }\n";
        css += fontCss_;
        gtk_css_provider_load_from_data(css_, css.c_str(), -1, nullptr);
    }

    std::string FontClass(const std::string& face, int pointSize)
    {
        std::string key = face + "|" + std::to_string(pointSize);
        auto it = fontClasses_.find(key);
        if (it != fontClasses_.end())
            return it->second;
        std::string name = "aldervale-font-" + std::to_string(fontClasses_.size());
        std::string family;
        for (char ch : face) {
            if (std::isalnum(static_cast<unsigned char>(ch)) || ch == ' ' || ch == '-' || ch == '_')
                family.push_back(ch);
        }
        if (family.empty())
            family = "IPAPGothic";
        fontCss_ += "." + name + ", ." + name + " * { font-family: \"" + family +
                    "\"; font-size: " + std::to_string(std::max(1, pointSize)) + "pt; }\n";
        fontClasses_[key] = name;
        LoadCss();
        return name;
    }

    void MakeControl(DialogWidgets& dialog, WindowRecord& c)
    {
        auto* w = new ControlWidgets;
        c.native = w;
        gpointer data = DataOf(c.handle);
        std::string text = Utf8(c.text);
        int width = c.rectPx.right - c.rectPx.left, height = c.rectPx.bottom - c.rectPx.top;
        switch (c.control) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            w->main = gtk_button_new_with_label(text.c_str());
            g_signal_connect(w->main, "clicked", G_CALLBACK(OnClicked), data);
            break;
        case ControlKind::CheckBox:
            w->main = gtk_check_button_new_with_label(text.c_str());
            g_signal_connect(w->main, "clicked", G_CALLBACK(OnClicked), data);
            break;
        case ControlKind::RadioButton: {
            GtkWidget*& sentinel = dialog.sentinels[c.group];
            if (!sentinel) {
                sentinel = gtk_radio_button_new(nullptr);
                g_object_ref_sink(sentinel);
            }
            w->groupSentinel = sentinel;
            w->main = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(sentinel), text.c_str());
            g_signal_connect(w->main, "clicked", G_CALLBACK(OnClicked), data);
            break;
        }
        case ControlKind::GroupBox:
            w->main = gtk_frame_new(text.empty() ? nullptr : text.c_str());
            break;
        case ControlKind::Text:
            w->main = gtk_label_new(text.c_str());
            gtk_label_set_line_wrap(GTK_LABEL(w->main), TRUE);
            gtk_label_set_line_wrap_mode(GTK_LABEL(w->main), PANGO_WRAP_WORD_CHAR);
            gtk_label_set_xalign(GTK_LABEL(w->main), (c.flags & CTL_CENTER) ? 0.5f : 0.0f);
            gtk_label_set_yalign(GTK_LABEL(w->main), 0.0f);
            gtk_label_set_justify(GTK_LABEL(w->main), (c.flags & CTL_CENTER) ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
            break;
        case ControlKind::Picture:
            w->main = gtk_drawing_area_new();
            g_signal_connect(w->main, "draw", G_CALLBACK(OnDrawPicture), data);
            break;
        case ControlKind::DropDownList:
        case ControlKind::DropDownCombo:
            w->main = c.control == ControlKind::DropDownCombo ? gtk_combo_box_text_new_with_entry()
                                                              : gtk_combo_box_text_new();
            g_signal_connect(w->main, "changed", G_CALLBACK(OnComboChanged), data);
            if (c.control == ControlKind::DropDownCombo) {
                GtkWidget* entry = gtk_bin_get_child(GTK_BIN(w->main));
                gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
                w->focus = entry;
            }
            // The template's height includes the dropped list; the closed box keeps its own.
            height = -1;
            break;
        case ControlKind::ListBox: {
            GtkWidget* list = gtk_list_box_new();
            gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_SINGLE);
            g_signal_connect(list, "row-selected", G_CALLBACK(OnRowSelected), data);
            w->outer = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(w->outer), GTK_SHADOW_IN);
            gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(w->outer), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
            gtk_container_add(GTK_CONTAINER(w->outer), list);
            w->main = list;
            break;
        }
        case ControlKind::Edit:
            w->main = gtk_entry_new();
            gtk_entry_set_width_chars(GTK_ENTRY(w->main), 1);
            gtk_entry_set_text(GTK_ENTRY(w->main), text.c_str());
            gtk_editable_set_editable(GTK_EDITABLE(w->main), (c.flags & CTL_READONLY) == 0);
            g_signal_connect(w->main, "changed", G_CALLBACK(OnEntryChanged), data);
            break;
        }
        if (!w->outer)
            w->outer = w->main;
        if (!w->focus)
            w->focus = w->main;
        g_object_set_data(G_OBJECT(w->outer), kHandleKey, data);
        g_object_set_data(G_OBJECT(w->main), kHandleKey, data);
        bool tabStop = (c.flags & CTL_TABSTOP) != 0;
        if (c.control == ControlKind::GroupBox || c.control == ControlKind::Text || c.control == ControlKind::Picture)
            tabStop = false;
        gtk_widget_set_can_focus(w->focus, tabStop || c.control == ControlKind::DropDownCombo ||
                                               c.control == ControlKind::Edit || c.control == ControlKind::ListBox);
        gtk_widget_set_size_request(w->outer, std::max(1, width), height < 0 ? -1 : std::max(1, height));
        gtk_widget_set_sensitive(w->outer, c.enabled);
        gtk_fixed_put(GTK_FIXED(dialog.fixed), w->outer, c.rectPx.left, c.rectPx.top);
        Updating guard;
        SyncCheck(c);
    }

    void SyncText(WindowRecord& c, ControlWidgets& w)
    {
        std::string text = Utf8(c.text);
        switch (c.control) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            gtk_button_set_label(GTK_BUTTON(w.main), text.c_str());
            break;
        case ControlKind::GroupBox:
            gtk_frame_set_label(GTK_FRAME(w.main), text.empty() ? nullptr : text.c_str());
            break;
        case ControlKind::Text:
            gtk_label_set_text(GTK_LABEL(w.main), text.c_str());
            break;
        case ControlKind::Edit:
            gtk_entry_set_text(GTK_ENTRY(w.main), text.c_str());
            break;
        case ControlKind::DropDownCombo:
            gtk_entry_set_text(GTK_ENTRY(w.focus), text.c_str());
            break;
        default:
            break;
        }
    }

    // A radio group shows its first checked member, or its hidden member when none is.
    void SyncCheck(WindowRecord& c)
    {
        ControlWidgets* w = WidgetsOf(c);
        if (!w)
            return;
        if (c.control == ControlKind::CheckBox) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w->main), c.checked);
            return;
        }
        if (c.control != ControlKind::RadioButton)
            return;
        WindowRecord* dialog = FindWindowRecord(c.dialog);
        if (!dialog)
            return;
        GtkWidget* shown = w->groupSentinel;
        for (HWND h : dialog->controls) {
            WindowRecord* other = FindWindowRecord(h);
            if (other && other->control == ControlKind::RadioButton && other->group == c.group && other->checked &&
                other->native) {
                shown = WidgetsOf(*other)->main;
                break;
            }
        }
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(shown), TRUE);
    }

    void SyncItems(WindowRecord& c, ControlWidgets& w)
    {
        if (c.control == ControlKind::ListBox) {
            GList* rows = gtk_container_get_children(GTK_CONTAINER(w.main));
            for (GList* r = rows; r; r = r->next)
                gtk_widget_destroy(GTK_WIDGET(r->data));
            g_list_free(rows);
            for (const ListItem& item : c.items) {
                GtkWidget* label = gtk_label_new(Utf8(item.text).c_str());
                gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
                gtk_widget_show(label);
                gtk_list_box_insert(GTK_LIST_BOX(w.main), label, -1);
            }
            return;
        }
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(w.main));
        for (const ListItem& item : c.items)
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w.main), Utf8(item.text).c_str());
    }

    void SyncSelection(WindowRecord& c, ControlWidgets& w)
    {
        if (c.control == ControlKind::ListBox) {
            GtkListBoxRow* row =
                c.selection >= 0 ? gtk_list_box_get_row_at_index(GTK_LIST_BOX(w.main), c.selection) : nullptr;
            if (row)
                gtk_list_box_select_row(GTK_LIST_BOX(w.main), row);
            else
                gtk_list_box_unselect_all(GTK_LIST_BOX(w.main));
            return;
        }
        gtk_combo_box_set_active(GTK_COMBO_BOX(w.main), c.selection);
        if (c.control == ControlKind::DropDownCombo)
            gtk_entry_set_text(GTK_ENTRY(w.focus), Utf8(c.text).c_str());
    }

    GtkCssProvider* css_ = nullptr;
    std::string fontCss_;
    std::map<std::string, std::string> fontClasses_;
    std::set<HWND> dialogs_;
    std::set<int> heldKeys_;
};

}  // namespace

std::unique_ptr<DialogToolkit> MakeGtkToolkit()
{
    // Screen positions must agree with SDL's, which runs on X11.
    gdk_set_allowed_backends("x11,*");
    if (!gtk_init_check(nullptr, nullptr))
        return nullptr;
    return std::make_unique<GtkToolkit>();
}

}  // namespace plat::win
