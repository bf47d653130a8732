// The file chooser for opening a file.
#include "platform/win/gtk/gtk_toolkit.h"

#include <cctype>

namespace plat::win::gtk {

namespace {

// A pattern that matches without case: "*.BMP" -> "*.[bB][mM][pP]".
std::string CaselessPattern(const std::string& pattern)
{
    // Only ASCII letters are bracketed. Digits, wildcards and bytes of 128 or more pass through
    // unchanged, so "*.t1" becomes "*.[tT]1".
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

}  // namespace

// Returns 1 only when the user accepts, the name converts to UTF-8 and it names a regular file.
// Otherwise it returns 0 and leaves utf8Path untouched.
int GtkToolkit::ChooseFile(const WindowRecord* owner, const FileChoice& choice, std::string* utf8Path)
{
    GtkWindow* parent = nullptr;
    // The chooser is parented only to a dialog that has a window, so it stays above that dialog.
    if (owner && owner->kind == WindowKind::Dialog && owner->native)
        parent = GTK_WINDOW(WidgetsOfDialog(*owner)->window);
    // An empty title passes null, so GTK supplies its own title.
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
        // The name is in the file system's encoding; the conversion gives null when it cannot be
        // represented in UTF-8.
        char* utf8 = file ? g_filename_to_utf8(file, -1, nullptr, nullptr, nullptr) : nullptr;
        if (utf8 && g_file_test(file, G_FILE_TEST_IS_REGULAR)) {
            *utf8Path = utf8;
            result = 1;
        }
        g_free(utf8);
        g_free(file);
    }
    // The chooser took the filter when it was added, so releasing the chooser also releases the
    // filter.
    g_object_unref(chooser);
    return result;
}

}  // namespace plat::win::gtk
