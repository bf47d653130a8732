/*
 * Tests the save-file helpers: full-width numbers, weekday kanji, file-time captions, slot and
 * quick-save paths, saving and loading a game, refusing bad files, thumbnails, quick-save
 * rotation, and a page's captions and their glyph layout. The fixture makes sprites filled with
 * one colour and reads single texels back. Every sprite it makes, or that a test pushes onto its
 * list, is released in TearDown before the base fixture's own teardown. Loads that would ask a
 * question are answered ahead of time with AnswerNextPromptYes or a held Esc. Counting Present
 * calls shows whether a prompt opened at all.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "core/game_state.h"
#include "core/settings.h"
#include "platform/gfx/d3d_constants.h"
#include "render/sprite.h"
#include "screens/save_files.h"
#include "tests/screens/screens_fixture.h"

namespace {

struct SaveFiles : ScreensTest {
    // A blank sprite of that size filled with one colour (A8R8G8B8 in memory).
    SpriteObject* MakeSprite(u32 width, u32 height, u32 colour)
    {
        SpriteObject* sprite = nullptr;
        EXPECT_TRUE(CreateBlankSprite(&sprite, width, height, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0));
        D3DLOCKED_RECT locked;
        // Pitch is in bytes and may be wider than a row of pixels, so the row offset is Pitch / 4
        // u32 values.
        EXPECT_EQ(sprite->texture->LockRect(0, &locked, nullptr, 0), S_OK);
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x)
                static_cast<u32*>(locked.pBits)[y * locked.Pitch / 4 + x] = colour;
        sprite->texture->UnlockRect(0);
        // Kept so that TearDown releases it.
        sprites.push_back(sprite);
        return sprite;
    }
    u32 Texel(SpriteObject* sprite, u32 x, u32 y)
    {
        D3DLOCKED_RECT locked;
        // The texture is locked read-only, so reading a texel leaves it unchanged.
        EXPECT_EQ(sprite->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
        const u32 v = static_cast<const u32*>(locked.pBits)[y * locked.Pitch / 4 + x];
        sprite->texture->UnlockRect(0);
        return v;
    }
    void TearDown() override
    {
        for (SpriteObject* s : sprites)
            ReleaseSlot(s);
        ScreensTest::TearDown();
    }
    std::vector<SpriteObject*> sprites;
};

std::string FullWidth(int value)
{
    char out[24];
    FormatFullWidthNumber(out, value);
    return out;
}

}  // namespace

TEST_F(SaveFiles, DateCaptions)
{
    EXPECT_EQ(FullWidth(0), Sjis("０"));
    EXPECT_EQ(FullWidth(18), Sjis("１８"));
    EXPECT_EQ(FullWidth(2007), Sjis("２００７"));

    struct Case {
        int year, month, day;
        const char* weekday;
    } days[] = {
        {2007, 7, 18, "水"},  {2008, 1, 1, "火"}, {2008, 2, 29, "金"}, {2000, 3, 1, "水"},
        {1999, 12, 31, "金"}, {2024, 2, 4, "日"}, {2023, 9, 30, "土"}, {2100, 1, 4, "月"},
    };
    for (const Case& c : days) {
        char out[4];
        FormatWeekdayKanji(out, c.year, c.month, c.day);
        EXPECT_EQ(std::string(out), Sjis(c.weekday)) << c.year << "-" << c.month << "-" << c.day;
    }

    // The file only has to exist with a save's size; its time is set next so the caption is known.
    WriteBytes("save\\save1.sav", GAME_STATE_SIZE);
    SetFileTime("save\\save1.sav", 2007, 7, 18, 9, 5);
    char caption[CAPTION_SIZE];
    EXPECT_EQ(FormatFileTime("save\\save1.sav", caption), 1);
    // Hour and minute are not zero-padded: 9:05 reads as 9時5分.
    EXPECT_EQ(std::string(caption), Sjis("７月１８日（水）９時５分"));
    SetFileTime("save\\save1.sav", 2008, 12, 31, 23, 59);
    FormatFileTime("save\\save1.sav", caption);
    EXPECT_EQ(std::string(caption), Sjis("１２月３１日（水）２３時５９分"));

    // A missing file returns 0 and leaves an empty caption.
    EXPECT_EQ(FormatFileTime("save\\save2.sav", caption), 0);
    EXPECT_EQ(caption[0], '\0');
}

TEST_F(SaveFiles, SlotPaths)
{
    char path[SAVE_PATH_SIZE];
    // Paths are 1-based over 11 slots a page: page 4, slot 10 gives 4 × 11 + 10 + 1 = 55.
    SaveSlotPath(path, 0, 0, "sav");
    EXPECT_STREQ(path, "save\\save1.sav");
    SaveSlotPath(path, 4, 10, "img");
    EXPECT_STREQ(path, "save\\save55.img");
    QuickSavePath(path, 3, "sav");
    EXPECT_STREQ(path, "save\\Qsave3.sav");
}

TEST_F(SaveFiles, SaveAndLoadRoundTrip)
{
    LoadScript("[L]\n一行目\n", "TEXT\\Saved.txt");
    std::strcpy(g_GameState.title, "Chapter");
    g_GameState.flags[7] = -3;
    g_GameState.hdrPower = 2.5f;
    g_SystemBlock.lastSavedSlot = 12;
    ASSERT_EQ(SaveGameFile(state, "save\\save13.sav"), 1);
    EXPECT_EQ(ReadFile("save\\save13.sav").size(), GAME_STATE_SIZE);
    EXPECT_EQ(ReadFile("save\\save0.sav").size(), SYSTEM_BLOCK_SIZE);  // the settings go with every save

    // A copy is taken and the live state wiped, so the comparisons below can only pass through the
    // load.
    const GameState saved = g_GameState;
    std::memset(&g_GameState, 0, sizeof g_GameState);
    AnswerNextPromptYes();
    EXPECT_EQ(LoadGameFile(state, "save\\save13.sav", 0), 1);
    EXPECT_STREQ(g_GameState.title, "Chapter");
    EXPECT_EQ(g_GameState.flags[7], -3);
    EXPECT_EQ(g_GameState.hdrPower, 2.5f);
    EXPECT_STREQ(state.scriptPath, "TEXT\\Saved.txt");  // the scenario it names is loaded
    EXPECT_NE(state.scriptText, nullptr);
    EXPECT_EQ(std::memcmp(saved.flags, g_GameState.flags, sizeof saved.flags), 0);
}

TEST_F(SaveFiles, DamagedSavesAreRefusedWithoutAQuestion)
{
    struct Case {
        const char* name;
        long size;  // -1: no file
        int scenarioNameLength;
    } cases[] = {
        {"missing", -1, 0},
        {"empty", 0, 0},
        {"truncated", 100, 0},
        {"one byte short", GAME_STATE_SIZE - 1, 8},
        {"one byte long", GAME_STATE_SIZE + 1, 8},
        {"a settings file", SYSTEM_BLOCK_SIZE, 0},
        {"no scenario named", GAME_STATE_SIZE, 0},
        {"a scenario name without its end", GAME_STATE_SIZE, 260},
    };
    for (const Case& c : cases) {
        // Removing the file first means a case never sees the previous case's file.
        std::filesystem::remove("save/save5.sav");
        if (c.size >= 0) {
            std::string bytes(c.size, '\0');
            // The test treats the bytes from offset 128 as the scenario name and writes that many
            // 'T's there, clipped to the file's size. With 260 the name is given no end.
            for (int i = 0; i < c.scenarioNameLength && 128 + i < c.size; ++i)
                bytes[128 + i] = 'T';
            WriteFile("save\\save5.sav", bytes);
        }
        // Filling with 0x11 makes any write by the refused load show up in flags[0].
        std::memset(&g_GameState, 0x11, sizeof g_GameState);
        ClearCalls();
        EXPECT_EQ(LoadGameFile(state, "save\\save5.sav", 0), 0) << c.name;
        EXPECT_EQ(g_GameState.flags[0], 0x11) << c.name;
        EXPECT_EQ(recorder->CountCalls("Present"), 0u) << c.name;  // the prompt never opened
    }
}

TEST_F(SaveFiles, AnsweringNoKeepsTheGame)
{
    WriteBytes("save\\save2.sav", GAME_STATE_SIZE);
    std::memset(&g_GameState, 0x22, sizeof g_GameState);
    // Esc answers the prompt no.
    windows->keysDown.insert(plat::VK_ESCAPE);
    // The present limit bounds the prompt's loop if Esc were not taken.
    PresentFramesUntilFailure(60);
    EXPECT_EQ(LoadGameFile(state, "save\\save2.sav", 1), 0);
    EXPECT_EQ(g_GameState.flags[0], 0x22);
}

TEST_F(SaveFiles, ThumbnailRoundTrip)
{
    // 0xFF204060 gives red 0x20, green 0x40 and blue 0x60. The file stores them in the order
    // checked next.
    SpriteObject* capture = MakeSprite(800, 600, 0xFF204060);
    WriteThumbnail("save\\save1.img", capture);
    const std::string file = ReadFile("save\\save1.img");
    ASSERT_EQ(file.size(), THUMBNAIL_FILE_SIZE);
    // Blue, green, red, filler.
    EXPECT_EQ(static_cast<u8>(file[0]), 0x60);
    EXPECT_EQ(static_cast<u8>(file[1]), 0x40);
    EXPECT_EQ(static_cast<u8>(file[2]), 0x20);
    // The second-to-last byte is the red of the last pixel.
    EXPECT_EQ(static_cast<u8>(file[THUMBNAIL_FILE_SIZE - 2]), 0x20);

    SpriteObject* target = MakeSprite(512, 512, 0xFFFFFFFF);
    ReadThumbnail("save\\save1.img", target);
    EXPECT_EQ(Texel(target, 0, 0) & 0xFFFFFF, 0x204060u);
    EXPECT_EQ(Texel(target, 369, 277) & 0xFFFFFF, 0x204060u);
    // Only the 370 × 278 picture is written. Texels outside it keep the white fill.
    EXPECT_EQ(Texel(target, 370, 0), 0xFFFFFFFFu);  // outside the picture, left as it was
    EXPECT_EQ(Texel(target, 0, 278), 0xFFFFFFFFu);
}

TEST_F(SaveFiles, BadThumbnailsReadBlack)
{
    struct Case {
        const char* name;
        long size;
    } cases[] = {{"missing", -1}, {"empty", 0}, {"short", THUMBNAIL_FILE_SIZE - 4}, {"long", THUMBNAIL_FILE_SIZE + 4}};
    for (const Case& c : cases) {
        std::filesystem::remove("save/save9.img");
        if (c.size >= 0)
            WriteFile("save\\save9.img", std::string(c.size, '\x7F'));
        // The white fill makes the black written for a bad file visible in both corner texels.
        SpriteObject* target = MakeSprite(370, 278, 0xFFFFFFFF);
        ReadThumbnail("save\\save9.img", target);
        EXPECT_EQ(Texel(target, 0, 0) & 0xFFFFFF, 0u) << c.name;
        EXPECT_EQ(Texel(target, 369, 277) & 0xFFFFFF, 0u) << c.name;
    }
}

TEST_F(SaveFiles, QuickSavesFillThenRotate)
{
    std::strcpy(g_GameState.title, "first");
    // The first quick save fills all three slots with the same game and writes no image. The next
    // two shift the slots down one each: after "secnd" the slots hold first, first, secnd, and
    // after "third" they hold first, secnd, third.
    QuickSave(state);
    for (int n = 1; n <= 3; ++n) {
        const std::string base = "save\\Qsave" + std::to_string(n);
        EXPECT_EQ(ReadFile(base + ".sav").substr(0, 5), "first") << n;
        EXPECT_FALSE(std::filesystem::exists("save/Qsave" + std::to_string(n) + ".img")) << n;
    }
    std::strcpy(g_GameState.title, "secnd");
    QuickSave(state);
    std::strcpy(g_GameState.title, "third");
    QuickSave(state);
    EXPECT_EQ(ReadFile("save\\Qsave1.sav").substr(0, 5), "first");
    EXPECT_EQ(ReadFile("save\\Qsave2.sav").substr(0, 5), "secnd");
    EXPECT_EQ(ReadFile("save\\Qsave3.sav").substr(0, 5), "third");
    EXPECT_EQ(ReadFile("save\\Qsave3.img").size(), THUMBNAIL_FILE_SIZE);
    EXPECT_EQ(ReadFile("save\\Qsave2.img").size(), THUMBNAIL_FILE_SIZE);  // the one before moved on
    // The image moves with its save from slot 3 to slot 2, and slot 1 never had one.
    EXPECT_FALSE(std::filesystem::exists("save/Qsave1.img"));
}

TEST_F(SaveFiles, CaptionsOfAPage)
{
    // Slot 2 of page 1 is file 14; its title fills its whole field.
    GameState game{};
    std::string title;
    for (int i = 0; i < 32; ++i)
        title += "\x82\xA0";  // no NUL inside the field
    std::memcpy(game.title, title.data(), 64);
    std::strcpy(game.messageExcerpt, Sjis("こんにちは").c_str());
    WriteFile("save\\save14.sav", std::string(reinterpret_cast<const char*>(&game), sizeof game));
    SetFileTime("save\\save14.sav", 2008, 1, 1, 0, 0);
    // An empty file counts as an empty slot. Slots 0, 3 and 10 have no file at all.
    WriteFile("save\\save15.sav", "");  // empty: an empty slot

    CaptionText dates[SAVE_SLOTS_PER_PAGE], titles[SAVE_SLOTS_PER_PAGE], excerpts[SAVE_SLOTS_PER_PAGE];
    ReadSavePage(1, dates, titles, excerpts);
    EXPECT_EQ(std::string(dates[2]), Sjis("１月１日（火）０時０分"));
    EXPECT_EQ(std::string(excerpts[2]), Sjis("こんにちは"));
    // Sixty-three bytes show that the caption is cut inside the 64-byte field.
    EXPECT_EQ(std::strlen(titles[2]), 63u);  // ends inside its field
    for (int s : {0, 3, 10})
        EXPECT_EQ(dates[s][0] | titles[s][0] | excerpts[s][0], 0) << s;

    // Glyphs: the date, 16 of the title's characters, the excerpt, then the end marker.
    std::vector<SpriteObject*> pool(60, nullptr);
    for (SpriteObject*& glyph : pool) {
        CreateBlankSprite(&glyph, 48, 48, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0);
        glyph->posX = 5.0f;
        sprites.push_back(glyph);
    }
    const CaptionText* onlySlot2[3] = {&dates[2], &titles[2], &excerpts[2]};
    LayoutSaveCaptions(pool.data(), static_cast<int>(pool.size()), onlySlot2[0], onlySlot2[1], onlySlot2[2], 1);
    // The date is made of two-byte characters, one glyph each. The title shows 16 glyphs and the
    // excerpt 5.
    const size_t dateGlyphs = std::strlen(dates[2]) / 2;
    const int used = static_cast<int>(dateGlyphs) + 16 + 5;
    // Slot 0 sits in row 3 of the left column: date at y 65 x 3 + 118, title at + 137.
    EXPECT_FLOAT_EQ(pool[0]->posX, 100.0f - 0.5f);
    EXPECT_FLOAT_EQ(pool[0]->posY, 313.0f - 0.5f);
    EXPECT_FLOAT_EQ(pool[0]->scale, 0.75f);
    // Title glyphs step 14 units to the right. Glyph 15 of the title sits at 100 + 210, and every
    // position is offset by half a unit.
    EXPECT_FLOAT_EQ(pool[dateGlyphs + 15]->posX, 100.0f + 14 * 15 - 0.5f);
    EXPECT_FLOAT_EQ(pool[dateGlyphs + 15]->posY, 332.0f - 0.5f);
    EXPECT_FLOAT_EQ(pool[dateGlyphs]->scale, 0.65f);
    EXPECT_FLOAT_EQ(pool[used - 1]->posY, 348.0f - 0.5f);
    // The glyph after the last one used is moved to x -1000 as the end marker.
    EXPECT_EQ(pool[used]->posX, -1000.0f);
    EXPECT_EQ(pool[used + 1]->posX, 5.0f);  // beyond the marker nothing was touched

    // A pool too small for the captions stops at its end.
    LayoutSaveCaptions(pool.data(), 3, onlySlot2[0], onlySlot2[1], onlySlot2[2], 1);
}
