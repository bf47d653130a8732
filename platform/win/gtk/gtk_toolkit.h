// Inside the GTK dialog toolkit: the widgets behind the records, the helpers its files share, and
// the toolkit itself. Only the files of platform/win/gtk include this.
#pragma once
#include "platform/win/window_core.h"

#include <gtk/gtk.h>

#include <map>
#include <set>
#include <string>

namespace plat::win::gtk {

// The widget data under which a control's widgets keep its handle.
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

inline HWND HandleOf(gpointer data) { return static_cast<HWND>(data); }

inline gpointer DataOf(HWND handle) { return static_cast<gpointer>(handle); }

// Resource text (Shift-JIS, CR LF) to GTK's UTF-8 (LF), and GTK's text back (empty when it cannot be).
std::string Utf8(const std::string& sjis);
std::string Sjis(const char* utf8);

inline ControlWidgets* WidgetsOf(const WindowRecord& control) { return static_cast<ControlWidgets*>(control.native); }

inline DialogWidgets* WidgetsOfDialog(const WindowRecord& dialog) { return static_cast<DialogWidgets*>(dialog.native); }

class GtkToolkit : public DialogToolkit {
public:
    GtkToolkit();
    ~GtkToolkit() override;

    void BaseUnits(const std::string& face, int pointSize, int* x, int* y) override;
    bool CreateDialog(WindowRecord& dialog) override;
    void DestroyDialog(WindowRecord& dialog) override;
    void ShowDialog(WindowRecord& dialog, bool show) override;
    void PresentDialog(WindowRecord& dialog) override;
    void SetCaption(WindowRecord& dialog) override;
    void SyncControl(WindowRecord& c, Change change) override;
    RECT ScreenRect(const WindowRecord& w) override;
    void Focus(WindowRecord& w) override;
    HWND FocusedWindow() override;
    bool IsKeyDown(int virtualKey) override;
    void Pump() override;
    void Wait(u32 timeoutMs) override;
    int ChooseFile(const WindowRecord* owner, const FileChoice& choice, std::string* utf8Path) override;

    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data);
    static gboolean OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer);
    static gboolean OnFocusOut(GtkWidget*, GdkEvent*, gpointer);

private:
    void LoadCss();
    std::string FontClass(const std::string& face, int pointSize);
    void MakeControl(DialogWidgets& dialog, WindowRecord& c);
    void SyncText(WindowRecord& c, ControlWidgets& w);
    void SyncCheck(WindowRecord& c);
    void SyncItems(WindowRecord& c, ControlWidgets& w);
    void SyncSelection(WindowRecord& c, ControlWidgets& w);

    GtkCssProvider* css_ = nullptr;
    std::string fontCss_;
    std::map<std::string, std::string> fontClasses_;
    std::set<HWND> dialogs_;
    std::set<int> heldKeys_;
};

// The toolkit while one exists: the static key handlers reach it through this.
extern GtkToolkit* g_toolkit;

}  // namespace plat::win::gtk
