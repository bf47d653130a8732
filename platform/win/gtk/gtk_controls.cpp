// The controls: a widget for each control record, kept in step with it, and the signals
// through which the user's changes reach the layer.
#include "platform/win/gtk/gtk_toolkit.h"

#include <algorithm>

namespace plat::win::gtk {

namespace {

// Set while the layer itself changes a widget, so that its signals report nothing.
int g_updating = 0;

// Counts up while alive and back down when it ends. Because it is a count rather than a flag,
// nested guards stay in force until the outermost one ends.
struct Updating {
    Updating() { ++g_updating; }
    ~Updating() { --g_updating; }
};

// --- signal handlers: the user data is the control's or dialog's handle ---

void OnClicked(GtkButton*, gpointer data)
{
    // Programmatic toggles made by SyncCheck run inside a guard, so they are not reported as the
    // user's clicks.
    if (!g_updating)
        ReportClick(HandleOf(data));
}

void OnComboChanged(GtkComboBox* combo, gpointer data)
{
    if (g_updating)
        return;
    // The value is -1 when no list item is active. Typing into a combo's entry gives -1, so the
    // entry's text is reported instead of a selection.
    int active = gtk_combo_box_get_active(combo);
    if (active >= 0) {
        ReportSelection(HandleOf(data), active);
    } else if (gtk_combo_box_get_has_entry(combo)) {
        GtkWidget* entry = gtk_bin_get_child(GTK_BIN(combo));
        ReportEditText(HandleOf(data), Sjis(gtk_entry_get_text(GTK_ENTRY(entry))));
    }
}

// The row is null when the selection is cleared, and this is reported as selection -1.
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
    // A handle whose record is gone draws nothing.
    WindowRecord* c = FindWindowRecord(HandleOf(data));
    if (!c)
        return FALSE;
    int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
    if (c->flags & CTL_BLACKFRAME) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        // The half-pixel offset puts the 1-pixel line on pixel centres, so the frame fills exactly
        // the outermost pixels.
        cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
        cairo_stroke(cr);
    }
    const PicturePaint& p = c->picture;
    if (p.width <= 0 || p.height <= 0)
        return FALSE;
    // The image is drawn only when cairo's row length equals the packed rows of width*4 bytes that
    // bgrx holds. For oversized widths cairo returns -1, which also fails this test.
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, p.width);
    if (stride != p.width * 4)
        return FALSE;
    // The surface only borrows the record's pixels and is destroyed before returning, so the
    // buffer is read only during this paint.
    cairo_surface_t* image = cairo_image_surface_create_for_data(const_cast<u8*>(p.bgrx.data()), CAIRO_FORMAT_RGB24,
                                                                 p.width, p.height, stride);
    cairo_save(cr);
    cairo_translate(cr, p.dest.left, p.dest.top);
    // Maps the image onto the destination rectangle. A 32x32 image with dest 0,0,64,48 is scaled
    // by 2 across and 1.5 down.
    cairo_scale(cr, static_cast<double>(p.dest.right - p.dest.left) / p.width,
                static_cast<double>(p.dest.bottom - p.dest.top) / p.height);
    cairo_set_source_surface(cr, image, 0, 0);
    // Nearest filtering keeps pixels as sharp blocks when they are scaled up.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
    // Returning FALSE lets any later draw handlers still run.
    return FALSE;
}

}  // namespace

void GtkToolkit::SyncControl(WindowRecord& c, Change change)
{
    ControlWidgets* w = WidgetsOf(c);
    if (!w)
        return;
    // Every widget change below runs inside the guard, so the handlers do not echo the layer's own
    // changes back to it.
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
        // Rebuilding the items clears the widget's selection, so the selection is applied again
        // afterwards.
        SyncSelection(c, *w);
        break;
    case Change::Selection:
        SyncSelection(c, *w);
        break;
    case Change::Enabled:
        // Uses outer, so a list box's scrolled window is greyed along with the list.
        gtk_widget_set_sensitive(w->outer, c.enabled);
        break;
    case Change::Picture:
        gtk_widget_queue_draw(w->main);
        break;
    }
}

// Builds the widgets for one control and places them in the dialog's GtkFixed at rectPx. The
// ControlWidgets is stored in c.native and deleted by DestroyDialog. The control's handle is the
// user data of every signal and is also set on the widgets.
void GtkToolkit::MakeControl(DialogWidgets& dialog, WindowRecord& c)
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
        // Each radio group gets one hidden sentinel, which is never placed in the dialog.
        // Activating it lets the group show no visible button as checked. ref_sink keeps it alive
        // without a container, and DestroyDialog drops that reference.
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
        w->main =
            c.control == ControlKind::DropDownCombo ? gtk_combo_box_text_new_with_entry() : gtk_combo_box_text_new();
        g_signal_connect(w->main, "changed", G_CALLBACK(OnComboChanged), data);
        if (c.control == ControlKind::DropDownCombo) {
            GtkWidget* entry = gtk_bin_get_child(GTK_BIN(w->main));
            // One character keeps the entry's natural width from exceeding the template width set
            // by the size request below.
            gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
            // Keyboard focus and typed text belong to the entry inside the combo, not to the combo
            // itself.
            w->focus = entry;
        }
        // The template's height includes the dropped list; the closed box keeps its own.
        height = -1;
        break;
    case ControlKind::ListBox: {
        GtkWidget* list = gtk_list_box_new();
        gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_SINGLE);
        g_signal_connect(list, "row-selected", G_CALLBACK(OnRowSelected), data);
        // The scrolled window is what gets sized, placed and greyed, while signals and items stay
        // on the inner list.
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
    // The key is set on both widgets so that FocusedWindow, walking up from the focused widget,
    // reaches the control's handle from either one.
    g_object_set_data(G_OBJECT(w->outer), kHandleKey, data);
    g_object_set_data(G_OBJECT(w->main), kHandleKey, data);
    bool tabStop = (c.flags & CTL_TABSTOP) != 0;
    // Static kinds are never tab stops. Edit, combo-with-entry and list box stay focusable even
    // without CTL_TABSTOP so the user can type or click into them.
    if (c.control == ControlKind::GroupBox || c.control == ControlKind::Text || c.control == ControlKind::Picture)
        tabStop = false;
    gtk_widget_set_can_focus(w->focus, tabStop || c.control == ControlKind::DropDownCombo ||
                                           c.control == ControlKind::Edit || c.control == ControlKind::ListBox);
    // Each side is at least 1 pixel. A height of -1 lets a drop-down keep its natural closed
    // height.
    gtk_widget_set_size_request(w->outer, std::max(1, width), height < 0 ? -1 : std::max(1, height));
    gtk_widget_set_sensitive(w->outer, c.enabled);
    gtk_fixed_put(GTK_FIXED(dialog.fixed), w->outer, c.rectPx.left, c.rectPx.top);
    Updating guard;
    // Sets the first check state under the guard. For a radio button only group members that
    // already have widgets count, since controls are made in the dialog's order.
    SyncCheck(c);
}

// Copies the record's text into the widget. List boxes and drop-down lists show no text of their
// own, so the default case leaves them unchanged.
void GtkToolkit::SyncText(WindowRecord& c, ControlWidgets& w)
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
void GtkToolkit::SyncCheck(WindowRecord& c)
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
    // Activating one member of a GTK radio group deactivates the rest. With no member checked the
    // sentinel is activated, so every visible button appears unchecked.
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

void GtkToolkit::SyncItems(WindowRecord& c, ControlWidgets& w)
{
    if (c.control == ControlKind::ListBox) {
        // The old rows are destroyed first, so the list holds exactly c.items in order.
        GList* rows = gtk_container_get_children(GTK_CONTAINER(w.main));
        for (GList* r = rows; r; r = r->next)
            gtk_widget_destroy(GTK_WIDGET(r->data));
        g_list_free(rows);
        for (const ListItem& item : c.items) {
            GtkWidget* label = gtk_label_new(Utf8(item.text).c_str());
            gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
            // The dialog was shown with show_all before these rows existed, so each new label has
            // to be shown here.
            gtk_widget_show(label);
            gtk_list_box_insert(GTK_LIST_BOX(w.main), label, -1);
        }
        return;
    }
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(w.main));
    for (const ListItem& item : c.items)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w.main), Utf8(item.text).c_str());
}

void GtkToolkit::SyncSelection(WindowRecord& c, ControlWidgets& w)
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
    // Setting the active item also rewrites a combo's entry, so the record's own text is put back
    // afterwards.
    gtk_combo_box_set_active(GTK_COMBO_BOX(w.main), c.selection);
    if (c.control == ControlKind::DropDownCombo)
        gtk_entry_set_text(GTK_ENTRY(w.focus), Utf8(c.text).c_str());
}

}  // namespace plat::win::gtk
