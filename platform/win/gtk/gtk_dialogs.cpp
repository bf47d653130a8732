// The dialog windows: a GtkFixed in a window, made from the records, shown, hidden and placed.
#include "platform/win/gtk/gtk_toolkit.h"

namespace plat::win::gtk {

namespace {

// The close request is only reported. Returning TRUE keeps GTK from destroying the window.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    ReportDialogClose(HandleOf(data));
    return TRUE;  // closing is the dialog procedure's decision
}

// Tells the layer the window has been mapped on screen. Returning FALSE lets other handlers run.
gboolean OnMapped(GtkWidget*, GdkEvent*, gpointer data)
{
    ReportDialogExposed(HandleOf(data));
    return FALSE;
}

}  // namespace

// Builds the window and a GtkFixed sized to the dialog in pixels, then the controls in the
// record's order, then the signals. Only the contents are shown here; the window itself appears
// through ShowDialog. The handle is added to dialogs_ so FocusedWindow can search it.
bool GtkToolkit::CreateDialog(WindowRecord& dialog)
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
    // The per-font class carries CSS that sets this face and size on the window and everything
    // inside it.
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

void GtkToolkit::DestroyDialog(WindowRecord& dialog)
{
    auto* widgets = WidgetsOfDialog(dialog);
    if (!widgets)
        return;
    // Only the ControlWidgets structs are freed here; their widgets go when the window is
    // destroyed below.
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
    // Key releases for this window can no longer arrive, so no key is kept as held.
    heldKeys_.clear();
}

void GtkToolkit::ShowDialog(WindowRecord& dialog, bool show)
{
    if (auto* widgets = WidgetsOfDialog(dialog)) {
        if (show)
            gtk_widget_show(widgets->window);
        else
            gtk_widget_hide(widgets->window);
    }
}

void GtkToolkit::PresentDialog(WindowRecord& dialog)
{
    if (auto* widgets = WidgetsOfDialog(dialog))
        gtk_window_present(GTK_WINDOW(widgets->window));
}

void GtkToolkit::SetCaption(WindowRecord& dialog)
{
    if (auto* widgets = WidgetsOfDialog(dialog))
        gtk_window_set_title(GTK_WINDOW(widgets->window), Utf8(dialog.text).c_str());
}

RECT GtkToolkit::ScreenRect(const WindowRecord& w)
{
    // A control is measured against its dialog's GtkFixed, and a dialog against its own.
    const WindowRecord* dialog = w.kind == WindowKind::Control ? FindWindowRecord(w.dialog) : &w;
    POINT origin{0, 0};
    if (dialog && dialog->native) {
        GtkWidget* fixed = WidgetsOfDialog(*dialog)->fixed;
        GdkWindow* gdk = gtk_widget_get_window(fixed);
        // When the window is not realized the origin stays 0,0 and the rectangle is relative to
        // the dialog. With the fixed at 100,200, a control at 10,20,60,40 gives 110,220,160,240.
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
    // A dialog's rectangle is its own size starting at 0,0.
    RECT r = w.kind == WindowKind::Control ? w.rectPx : RECT{0, 0, w.widthPx, w.heightPx};
    return RECT{origin.x + r.left, origin.y + r.top, origin.x + r.right, origin.y + r.bottom};
}

}  // namespace plat::win::gtk
