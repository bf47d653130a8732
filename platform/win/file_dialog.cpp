/*
 * Runs the toolkit's open-file chooser. The Shift-JIS filter, folder and title become a
 * FileChoice, the toolkit returns a UTF-8 path, and that path is converted to Shift-JIS into the
 * caller's buffer.
 */
#include "platform/win/file_dialog.h"

#include "platform/text/cp932.h"
#include "platform/win/window_core.h"

#include <cstring>

namespace plat {

using namespace win;

namespace {

// The first pair of the filter list: its description and its ";"-separated patterns.
FileChoice ParseFilter(const char* filter)
{
    FileChoice choice;
    if (!filter || !*filter)
        return choice;
    choice.filterName = filter;
    // The patterns follow the description's NUL, and only this first pair is read. For example
    // "Images\0*.BMP; *.tga;\0" gives "*.BMP" and "*.tga": spaces are dropped and empty pieces are
    // skipped.
    const char* patterns = filter + std::strlen(filter) + 1;
    std::string current;
    for (const char* p = patterns;; ++p) {
        if (*p == ';' || *p == '\0') {
            if (!current.empty())
                choice.patterns.push_back(current);
            current.clear();
            if (*p == '\0')
                break;
        } else if (*p != ' ') {
            current.push_back(*p);
        }
    }
    return choice;
}

}  // namespace

bool GetOpenFileName(OpenFileName* ofn)
{
    if (!ofn || !ofn->file || ofn->fileSize == 0)
        return false;
    // The buffer is emptied before any later failure, so a false return from here on leaves an
    // empty text.
    ofn->file[0] = '\0';
    DialogToolkit* toolkit = Toolkit();
    if (!toolkit)
        return false;
    FileChoice choice = ParseFilter(ofn->filter);
    if (ofn->initialDir)
        choice.initialDir = ofn->initialDir;
    if (ofn->title)
        choice.title = ofn->title;
    std::string utf8;
    if (toolkit->ChooseFile(FindWindowRecord(ofn->owner), choice, &utf8) != 1)
        return false;
    std::string sjis;
    // The NUL needs a byte too, so a 9-byte path needs a fileSize of at least 10.
    if (!Utf8ToCp932(utf8, &sjis) || sjis.empty() || sjis.size() >= ofn->fileSize)
        return false;
    std::memcpy(ofn->file, sjis.c_str(), sjis.size() + 1);
    return true;
}

}  // namespace plat
