// Keys and focus in the dialog windows: which keys are held, and Tab, Enter and Esc taken from
// the toolkit for the engine.
#include "platform/win/gtk/gtk_toolkit.h"

#include <cctype>

namespace plat::win::gtk {

namespace {

// Maps a keyval to a Windows virtual-key code, or 0 when unmapped. Letters become upper-case
// ASCII, so 'q' gives 'Q'. Digits map to themselves, and F1 to F12 and keypad 0 to 9 map by
// offset, so GDK_KEY_F3 gives VK_F1 + 2.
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
    // AltGr is counted as the right Alt key.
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

}  // namespace

// A dialog is raised. A control's window is raised only if inactive, and then focus goes to the
// focus widget, which is the entry for a combo with one.
void GtkToolkit::Focus(WindowRecord& w)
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

// Looks only at the first active dialog in dialogs_. It walks up from the focused widget to the
// first one carrying a handle, which is the control. If none carries one the dialog's handle is
// returned, and with no active dialog the result is null.
HWND GtkToolkit::FocusedWindow()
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

bool GtkToolkit::IsKeyDown(int virtualKey) { return KeySetHolds(heldKeys_, virtualKey); }

// Every mapped key is recorded as held, and other keys return FALSE so the widgets still get them.
// Tab, Enter and Esc are consumed, so GTK neither moves focus nor activates anything. They go to
// the focused control, or to the dialog that received the event.
gboolean GtkToolkit::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data)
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

gboolean GtkToolkit::OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer)
{
    if (g_toolkit)
        g_toolkit->heldKeys_.erase(VirtualKeyOf(event->keyval));
    return FALSE;
}

gboolean GtkToolkit::OnFocusOut(GtkWidget*, GdkEvent*, gpointer)
{
    // Releases that happen elsewhere never reach this window.
    if (g_toolkit)
        g_toolkit->heldKeys_.clear();
    return FALSE;
}

}  // namespace plat::win::gtk
