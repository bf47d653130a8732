// Dialogs on GTK 3: a window with a GtkFixed, each control placed at its template rectangle
// in pixels. The layer's records hold the state; widgets show it and report the user's actions.
// Tab, Enter and Esc are taken from the toolkit and posted as WM_KEYDOWN, so the engine's loop
// (or IsDialogMessage) decides what they do.
#include "platform/win/gtk/gtk_toolkit.h"

#include "platform/text/cp932.h"
#include "platform/win/main_loop_wait.h"

#include <algorithm>
#include <cctype>

namespace plat::win::gtk {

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

GtkToolkit* g_toolkit = nullptr;

GtkToolkit::GtkToolkit()
{
    g_toolkit = this;
    css_ = gtk_css_provider_new();
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css_),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    LoadCss();
}

GtkToolkit::~GtkToolkit()
{
    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css_));
    g_object_unref(css_);
    g_toolkit = nullptr;
}

void GtkToolkit::BaseUnits(const std::string& face, int pointSize, int* x, int* y)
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

void GtkToolkit::Pump()
{
    // Bounded: an animation's idle source must not keep the pump here.
    for (int i = 0; i < 256 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

void GtkToolkit::Wait(u32 timeoutMs) { WaitOnMainContext(timeoutMs); }

void GtkToolkit::LoadCss()
{
    // Compact controls, so that they fit rectangles laid out for a 12-pixel font.
    std::string css = ".aldervale-dialog button, .aldervale-dialog entry, .aldervale-dialog combobox button "
                      "{ padding: 0 4px; min-height: 0; }\n"
                      ".aldervale-dialog checkbutton, .aldervale-dialog radiobutton { padding: 0; min-height: 0; }\n"
                      ".aldervale-dialog list row { padding: 0 2px; min-height: 0; }\n";
    css += fontCss_;
    gtk_css_provider_load_from_data(css_, css.c_str(), -1, nullptr);
}

std::string GtkToolkit::FontClass(const std::string& face, int pointSize)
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

}  // namespace plat::win::gtk

namespace plat::win {

std::unique_ptr<DialogToolkit> MakeGtkToolkit()
{
    // Screen positions must agree with SDL's, which runs on X11.
    gdk_set_allowed_backends("x11,*");
    if (!gtk_init_check(nullptr, nullptr))
        return nullptr;
    return std::make_unique<gtk::GtkToolkit>();
}

}  // namespace plat::win
