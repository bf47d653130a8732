// fontgen: writes the message font "font.fnb" from a TrueType or OpenType font.
//   fontgen [--font FILE] [--size PIXELS] OUTPUT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/fontgen/font_file.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: fontgen [--font FILE] [--size PIXELS] OUTPUT\n");
    // Exit status 2 marks bad arguments; render and write failures return 1.
    return 2;
}

// Written beside the output and renamed over it, so a failed run leaves no half font.
bool WriteFile(const std::string& path, const std::vector<u8>& bytes)
{
    const std::string temporary = path + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is checked as well, because buffered write errors can surface only on close; on any
    // failure the temporary file is removed and the output is left as it was.
    if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    fontgen::FontOptions options;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        // An option given as the last argument has no value and falls through to Usage.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--font") == 0 && hasValue) {
            options.fontPath = argv[++i];
        } else if (std::strcmp(argv[i], "--size") == 0 && hasValue) {
            char* end = nullptr;
            const long size = std::strtol(argv[++i], &end, 10);
            // Rejects trailing characters and values outside 1-32; an empty value parses as 0 and
            // fails the range test.
            if (*end != '\0' || size < 1 || size > static_cast<long>(fontgen::kCellSide))
                return Usage();
            options.pixelSize = static_cast<u32>(size);
        } else if (argv[i][0] != '-' && output.empty()) {
            output = argv[i];
        } else {
            return Usage();
        }
    }
    if (output.empty())
        return Usage();

    std::vector<u8> font;
    std::string error;
    // Every cell-bearing double-byte code is requested, so the output is always a whole image.
    if (!fontgen::RenderFont(options, fontgen::AllCellCodes(), &font, &error)) {
        std::fprintf(stderr, "fontgen: %s\n", error.c_str());
        return 1;
    }
    if (!WriteFile(output, font)) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
