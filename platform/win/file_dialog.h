// The open-file dialog.
#pragma once
#include "platform/win/win_types.h"

namespace plat {

struct OpenFileName {
    HWND owner;
    // Shift-JIS pairs of description and patterns ("*.BMP;*.tga;"), each NUL-terminated, the
    // list ending with an extra NUL. Patterns match without case, as the engine's users expect.
    const char* filter;
    const char* initialDir;  // may be null
    const char* title;       // Shift-JIS, may be null
    char* file;              // receives the chosen path in Shift-JIS
    u32 fileSize;
};

// True with the path of an existing file; false when cancelled, when the toolkit is missing, or
// when the path does not fit the buffer or has characters Shift-JIS cannot hold (the buffer
// then holds an empty text). The program's current folder is not changed.
bool GetOpenFileName(OpenFileName* ofn);

}  // namespace plat
