/*
 * Checks how a message paragraph becomes glyph sprites, and how font cells turn into pixels.
 * Layout converts UTF-8 to Shift JIS and parks every existing glyph slot off-screen at scale 1. It
 * then calls LayoutMessage, which fills the voice and name buffers, places the glyphs and returns
 * the byte offset where layout stopped. The font tests call FontCellIndex and RenderGlyphPixels
 * directly on a hand-filled g_FontGlyphs buffer. They call FreeFontFile after each use of that
 * buffer, so no font data reaches the next test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/game_state.h"
#include "core/memory.h"
#include "platform/fs/fs.h"
#include "platform/gfx/recording/recording_device.h"
#include "render/sprite.h"
#include "scenario/font.h"
#include "scenario/message.h"
#include "scenario/message_layout.h"
#include "tests/scenario/script_fixture.h"

namespace {

struct Layout : ScriptTest {
    // Holds the Shift JIS bytes, so end can be used as an index into it, as the paragraph-break
    // check does.
    std::string text;
    char voice[MESSAGE_FIELD_SIZE];
    char name[MESSAGE_FIELD_SIZE];
    i32 end = 0;

    // Every slot is reset first, so a glyph this layout does not place still reads as off-screen
    // and is not counted by Placed.
    void Lay(const std::string& utf8, SpriteObject* heart = nullptr)
    {
        text = Sjis(utf8);
        for (SpriteObject* g : state.glyphs) {
            if (g) {
                g->posX = g->posY = GLYPH_OFF_SCREEN;
                g->scale = 1.0f;
            }
        }
        GlyphTarget target{state.glyphs, state.glyphWeights, MESSAGE_GLYPHS};
        // The offset 0 starts layout at the first byte of text, and every glyph gets the unread
        // colour unless a tag overrides it.
        end = LayoutMessage(target, text.c_str(), 0, voice, name, UNREAD_MESSAGE_COLOR, 1, heart);
    }
    const SpriteObject& G(int i) const { return *state.glyphs[i]; }
    // Counts only the glyphs that ended up at on-screen positions, as PlacedGlyphs reports them.
    int Placed() const { return static_cast<int>(PlacedGlyphs(state).size()); }
};

TEST_F(Layout, VoiceNameAndText)
{
    // Two name glyphs plus five text glyphs give the seven placed below.
    Lay("voice01,エマ,こんにちは");
    EXPECT_STREQ(voice, "voice01");
    EXPECT_EQ(std::string(name), Sjis("エマ"));
    EXPECT_FLOAT_EQ(G(0).posX, 40.0f);
    EXPECT_FLOAT_EQ(G(0).posY, 519.0f);  // 81 above the bottom
    // Name glyphs advance 30.33 each, while text glyphs advance 21.5, so G(3) sits at 40 + 21.5.
    EXPECT_FLOAT_EQ(G(1).posX, 70.33f);
    EXPECT_FLOAT_EQ(G(2).posX, 40.0f);  // the text line
    EXPECT_FLOAT_EQ(G(2).posY, 547.0f);
    EXPECT_FLOAT_EQ(G(3).posX, 61.5f);
    EXPECT_EQ(Placed(), 7);
    EXPECT_EQ(G(2).color, UNREAD_MESSAGE_COLOR);
    // The excerpt holds only the text field, without the voice or the name.
    EXPECT_EQ(std::string(g_GameState.messageExcerpt), Sjis("こんにちは"));
    // An end equal to the text size means the whole paragraph was consumed.
    EXPECT_EQ(end, static_cast<i32>(text.size()));
}

TEST_F(Layout, FieldVariants)
{
    struct Case {
        const char* paragraph;
        const char* voice;
        const char* name;  // UTF-8
        int nameGlyphs;
        int textGlyphs;
    } cases[] = {
        {"エマ,はい", "", "エマ", 2, 2},         // a double-byte first field is no voice
        {"はい", "", "", 0, 2},                  // text only
        {"v,＠エマ,はい", "v", "＠エマ", 0, 2},  // "＠" hides the rest of the name
        {"v,ミナ＠エマ,はい", "v", "ミナ＠エマ", 2, 2},
        {"[c,#0000FF]あい", "", "", 0, 2},    // commas inside brackets are not separators
        {"a,b,c,あ", "a", "c", 0, 1},         // the name ends at the last comma
        {"一行目\nv,名,あ", "", "名", 1, 1},  // the name starts on its own line
    };
    for (const Case& c : cases) {
        Lay(c.paragraph);
        EXPECT_EQ(std::string(voice), Sjis(c.voice)) << c.paragraph;
        EXPECT_EQ(std::string(name), Sjis(c.name)) << c.paragraph;
        int names = 0;
        // Name glyphs are the leading slots on the name row at y 519, and the loop stops at the
        // first glyph off that row; 200 bounds the count.
        while (names < 200 && G(names).posY == 519.0f)
            ++names;
        EXPECT_EQ(names, c.nameGlyphs) << c.paragraph;
        EXPECT_EQ(Placed() - names, c.textGlyphs) << c.paragraph;
    }
}

// Each text line holds thirty glyphs, 21.5 apart from x 40, and each new line sits 30 lower: 547,
// then 577.
TEST_F(Layout, ThirtyCharactersALineAndClosingMarks)
{
    std::string thirty;
    for (int i = 0; i < 30; ++i)
        thirty += "あ";
    Lay(thirty + "。");
    EXPECT_FLOAT_EQ(G(30).posY, 547.0f);  // the closing mark stays on the line
    EXPECT_FLOAT_EQ(G(30).posX, 40.0f + 30 * 21.5f);
    Lay(thirty + "い");
    EXPECT_FLOAT_EQ(G(30).posY, 577.0f);
    EXPECT_FLOAT_EQ(G(30).posX, 40.0f);
    // Only two text lines fit: the third is not laid out.
    Lay(thirty + thirty + thirty);
    // Ninety characters give only sixty placed glyphs; end is 120 because each of those sixty
    // characters is two bytes.
    EXPECT_EQ(Placed(), 60);
    EXPECT_EQ(end, 120);
    EXPECT_EQ(std::strlen(g_GameState.messageExcerpt), 60u);
    // A line break inside the paragraph; the paragraph ends at an empty line.
    Lay("一行目\n二行目\n\n次の段落");
    // "一行目" fills slots 0 to 2, so slot 3 starts the second line at 577.
    EXPECT_FLOAT_EQ(G(3).posY, 577.0f);
    EXPECT_EQ(Placed(), 6);
    // The converted text uses CR LF line breaks; end stops at the second break, just before the
    // next paragraph's first character.
    EXPECT_EQ(text.substr(end, 4), "\r\n\x8E\x9F");
}

TEST_F(Layout, SingleBytesTakeASlotAndStayUnplaced)
{
    // The single byte "a" uses slot 1 but stays off-screen, and it adds no width: "い" lands right
    // after "あ", at 40 + 21.5.
    Lay("あaい");
    EXPECT_GE(G(0).posX, 0.0f);
    EXPECT_LT(G(1).posX, 0.0f);
    EXPECT_GE(G(2).posX, 0.0f);
    EXPECT_FLOAT_EQ(G(2).posX, 61.5f);  // no advance for the single byte
}

TEST_F(Layout, InlineTags)
{
    // The cases show [scl,5] drawing glyph 0 at scale 3 and moving the next glyph on by two
    // advances. [SPD,0] gives a weight of 1, and 2.5 is cut to 2.
    Lay("[scl,5]あ[scl]い[SPD,0]う[spd,120]え[spd,2.5]お");
    EXPECT_FLOAT_EQ(G(0).scale, 3.0f);
    EXPECT_FLOAT_EQ(G(1).posX, 40.0f + 21.5f * 2.0f);
    EXPECT_FLOAT_EQ(G(1).scale, 1.0f);
    EXPECT_EQ(state.glyphWeights[2], 1);
    EXPECT_EQ(state.glyphWeights[3], 120);
    EXPECT_EQ(state.glyphWeights[4], 2);

    // [pos,10,-20] shifts only the glyph that follows it: x gains 10 and y goes from 547 to 527.
    // [pos], [c] and the unknown tag place no glyph, so six glyphs are placed.
    Lay("あ[pos,10,-20]い[pos]う[c,#0000FF]え[c]お[unknown]か");
    EXPECT_FLOAT_EQ(G(1).posX, 40.0f + 21.5f + 10.0f);
    EXPECT_FLOAT_EQ(G(1).posY, 527.0f);
    EXPECT_FLOAT_EQ(G(2).posY, 547.0f);
    EXPECT_EQ(G(3).color, 0x0000FFu);
    EXPECT_EQ(G(4).color, UNREAD_MESSAGE_COLOR);
    EXPECT_EQ(Placed(), 6);
}

TEST_F(Layout, RubySpreadsTheReadingOverTheBase)
{
    Lay("[rb,漢字,かんじ]");
    // Base advances 30.33; three readings over two bases: spacing 60.66, from 60.66 left.
    EXPECT_FLOAT_EQ(G(1).posX, 40.0f + 30.33f);
    EXPECT_FLOAT_EQ(G(2).posX, 40.0f - 60.66f);
    EXPECT_FLOAT_EQ(G(3).posX, 40.0f);
    // The readings sit 17 above the text line at half scale.
    EXPECT_FLOAT_EQ(G(2).posY, 547.0f - 17.0f);
    EXPECT_FLOAT_EQ(G(2).scale, 0.5f);
    Lay("[rb,漢字,ふりがな]の");
    // Four readings over two bases start one advance left of the base, at 40 - 30.33, where three
    // readings started two advances left.
    EXPECT_FLOAT_EQ(G(2).posX, 40.0f - 30.33f);
    EXPECT_FLOAT_EQ(G(3).posX, 40.0f);
    // The text goes on from the end of the base.
    EXPECT_FLOAT_EQ(G(6).posX, 40.0f + 2 * 30.33f);
    // With one base and two readings, the reading starts half a base advance in and 60.66 back.
    Lay("[rb,一,ひと]");  // one base, two readings
    EXPECT_FLOAT_EQ(G(1).posX, 40.0f + 15.165f - 60.66f);
    // With four bases and one reading, the reading glyph is centred inside the base.
    Lay("[rb,漢字漢字,か]");  // base longer than the reading by three
    EXPECT_FLOAT_EQ(G(4).posX, 40.0f + 60.66f - 0.5f * 45.495f);
}

TEST_F(Layout, HeartTakesTheHeartImage)
{
    // A 16 x 16 picture filled with one colour, so every texel of the glyph slot can be compared
    // against that colour.
    WritePicture("CHIP\\heart.tga", 0xFFFF0080, 16, 16);
    SpriteObject* heart = nullptr;
    ASSERT_EQ(LoadSprite(&heart, "CHIP\\heart.tga"), 1);
    Lay("あ▼", heart);
    EXPECT_EQ(Placed(), 2);
    // The heart's slot holds the heart picture, scaled to the glyph.
    D3DLOCKED_RECT locked;
    // The heart glyph's texture is read back through a read-only lock; the loop walks the whole
    // level and steps rows by Pitch.
    plat::Texture* slot = state.glyphs[1]->texture;
    D3DSURFACE_DESC desc;
    slot->GetLevelDesc(0, &desc);
    ASSERT_EQ(slot->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    for (u32 y = 0; y < desc.Height; ++y)
        for (u32 x = 0; x < desc.Width; ++x)
            ASSERT_EQ(static_cast<const u32*>(locked.pBits)[y * locked.Pitch / 4 + x], 0xFFFF0080u) << x << "," << y;
    slot->UnlockRect(0);
    // The loaded heart sprite is released at the end of the test.
    ReleaseObject(heart);
}

TEST_F(Layout, LayoutStopsAtTheLastGlyphSlot)
{
    // With slot 3 released, layout stops there: three glyphs are placed and end is 6, the three
    // two-byte characters before the gap.
    ReleaseSlot(state.glyphs[3]);
    Lay("あいうえお");
    EXPECT_EQ(Placed(), 3);
    EXPECT_EQ(end, 6);
}

TEST(Font, CellsFollowTheShiftJisCodes)
{
    struct Case {
        u32 code;
        i32 cell;
    } cases[] = {{0x8140, 0},    {0x82A0, 0x160}, {0x9FFC, 7868}, {0xA000, -1}, {0xE03F, -1},
                 {0xE040, 7871}, {0xFD62, 15329}, {0xFD63, -1},   {0x8100, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FontCellIndex(c.code), c.cell) << std::hex << c.code;
}

// Each cell byte holds two 4-bit pixels, high nibble first, and a row of 32 pixels takes 16 bytes.
// In 32-bit output the pixels land two in from the corner, with the 4-bit value v becoming alpha v
// × 0x11 over white.
TEST(Font, GlyphCoverageBecomesAlphaTwoPixelsIn)
{
    g_FontGlyphs = static_cast<u8*>(MemAlloc(FONT_FILE_SIZE));
    u8* cell = g_FontGlyphs + 0x160 * FONT_CELL_BYTES;  // "あ"
    cell[0] = 0xF8;                                     // (0, 0) = 15, (1, 0) = 8
    // The low nibble of byte 15 in row 31 is pixel (31, 31).
    cell[16 * 31 + 15] = 0x01;                          // (31, 31) = 1

    u32 wide[36 * 36];
    RenderGlyphPixels(reinterpret_cast<u8*>(wide), 36 * 4, D3DFMT_A8R8G8B8, 36, 36, 0x82A0, 32, 32);
    // Pixels outside the glyph are white with zero alpha.
    EXPECT_EQ(wide[0], 0x00FFFFFFu);
    EXPECT_EQ(wide[2 * 36 + 2], 0xFFFFFFFFu);
    EXPECT_EQ(wide[2 * 36 + 3], 0x88FFFFFFu);
    EXPECT_EQ(wide[33 * 36 + 33], 0x11FFFFFFu);

    // Clipped to a smaller area; 16-bit keeps the 4-bit value.
    u16 narrow[20 * 20];
    RenderGlyphPixels(reinterpret_cast<u8*>(narrow), 20 * 2, D3DFMT_A4R4G4B4, 20, 20, 0x82A0, 32, 32);
    EXPECT_EQ(narrow[2 * 20 + 2], 0xFFFF);
    EXPECT_EQ(narrow[2 * 20 + 3], 0x8FFF);
    // The 20 x 20 area cuts the glyph off; the corner pixel (19, 19) comes from an empty cell
    // pixel, so its alpha is 0.
    EXPECT_EQ(narrow[19 * 20 + 19], 0x0FFF);

    // A code without a cell leaves the area blank.
    RenderGlyphPixels(reinterpret_cast<u8*>(wide), 36 * 4, D3DFMT_X8R8G8B8, 36, 36, 0xFD63, 32, 32);
    // The earlier render had left (2, 2) fully opaque, so this shows the area is cleared, not just
    // left as it was.
    EXPECT_EQ(wide[2 * 36 + 2], 0x00FFFFFFu);
    FreeFontFile();
}

// RenderGlyph32 takes the two Shift JIS bytes and fills the whole 48 x 48 texture. It sets only
// the cell's first pixel, 0xF0, at the same two-pixel offset, and leaves the rest transparent
// white.
TEST(Font, RenderGlyphWritesIntoTheTexture)
{
    plat::Direct3D* d3d = plat::CreateRecordingDirect3D();
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 48;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.Windowed = 1;
    plat::Device* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), S_OK);
    plat::Texture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(48, 48, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), S_OK);

    g_FontGlyphs = static_cast<u8*>(MemAlloc(FONT_FILE_SIZE));
    g_FontGlyphs[0x160 * FONT_CELL_BYTES] = 0xF0;
    RenderGlyph32(texture, "\x82\xA0");
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    auto pixel = [&](int x, int y) { return static_cast<u32*>(locked.pBits)[y * locked.Pitch / 4 + x]; };
    EXPECT_EQ(pixel(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(3, 2), 0x00FFFFFFu);
    EXPECT_EQ(pixel(47, 47), 0x00FFFFFFu);
    texture->UnlockRect(0);
    FreeFontFile();
    plat::SafeRelease(texture);
    plat::SafeRelease(device);
    plat::SafeRelease(d3d);
}

// The process directory and the platform layer's current directory both point at a fresh temporary
// folder, and both are restored afterwards. LoadFontFile then reads a font.fnb of only 1000 bytes.
TEST(Font, ShortFontFileLeavesTheRestEmpty)
{
    char pattern[] = "/tmp/font-test-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::string old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::string layer = plat::GetCurrentDirectory();
    plat::SetCurrentDirectory(dir.c_str());
    {
        std::ofstream("font.fnb", std::ios::binary) << std::string(1000, '\x77');
    }
    LoadFontFile();
    ASSERT_NE(g_FontGlyphs, nullptr);
    EXPECT_EQ(g_FontGlyphs[999], 0x77);
    // Everything past the end of the file, up to FONT_FILE_SIZE, reads as zero.
    EXPECT_EQ(g_FontGlyphs[1000], 0x00);
    EXPECT_EQ(g_FontGlyphs[FONT_FILE_SIZE - 1], 0x00);
    FreeFontFile();
    plat::SetCurrentDirectory(layer.c_str());
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

}  // namespace
