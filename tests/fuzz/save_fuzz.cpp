// A save slot and its thumbnail: the captions the load screen shows, the thumbnail read
// into a sprite, and the check a slot passes before it may replace the game.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/game_state.h"
#include "platform/gfx/d3d_constants.h"
#include "render/sprite.h"
#include "screens/save_files.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
SpriteObject* g_thumbnail = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    CreateBlankSprite(&g_thumbnail, THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    fuzz::Put("save/save1.sav", data, size);
    char date[CAPTION_SIZE], title[CAPTION_SIZE], excerpt[CAPTION_SIZE];
    ReadSaveCaptions("save\\save1.sav", date, title, excerpt);
    if (strnlen(title, CAPTION_SIZE) == CAPTION_SIZE || strnlen(excerpt, CAPTION_SIZE) == CAPTION_SIZE)
        std::abort();
    GameState record{};
    std::memcpy(&record, data, std::min(size, sizeof record));
    GameStateIsSound(record, static_cast<i32>(size));
    // The same bytes as a thumbnail: the input repeated to the thumbnail's size.
    if (size > 0) {
        // Copied in doubling blocks: a loop per byte (with the fuzzer's counters in it) took
        // most of each input's time.
        static std::vector<u8> picture(THUMBNAIL_FILE_SIZE);
        const size_t length = size < 64 ? size : THUMBNAIL_FILE_SIZE;
        size_t filled = std::min(size, length);
        std::memcpy(picture.data(), data, filled);
        while (filled < length) {
            const size_t block = std::min(filled, length - filled);
            std::memcpy(picture.data() + filled, picture.data(), block);
            filled += block;
        }
        fuzz::Put("save/save1.img", picture.data(), length);
        ReadThumbnail("save\\save1.img", g_thumbnail);
    }
    fuzz::EndInput();
    return 0;
}
