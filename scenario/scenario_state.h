// The live adventure runtime: loaded objects, images, glyphs and sounds, the script text
// with its run position, the backlog, the choice state and the per-frame input and request
// flags. Never saved.
#pragma once
#include "core/game_state.h"
#include "core/object.h"
#include "platform/types.h"

struct ModelObject;
struct SpriteObject;
struct SoundObject;
struct FrameObject;
struct ChipAnimationObject;
struct BgmFadeThread;

constexpr int GLYPH_SLOTS = 255;
constexpr int MESSAGE_GLYPHS = 200;  // slots 0 to 199 carry the name and the text
constexpr int BACKLOG_ENTRIES = 51;
constexpr int BACKLOG_ENTRY_SIZE = 180;
constexpr int CHOICE_ROWS = 10;
constexpr int CHOICE_TEXT_SIZE = 100;
constexpr int REQUEST_WORDS = 12;
constexpr int SCRIPT_PATH_SIZE = 260;
constexpr f32 REVEAL_COMPLETE = 10000.0f;
constexpr f32 GLYPH_OFF_SCREEN = -1000.0f;

// The first bytes of a shown message paragraph as written (voice, name, text and tags);
// zero past the end of the script text.
struct BacklogEntry {
    char text[BACKLOG_ENTRY_SIZE];
};
static_assert(sizeof(BacklogEntry) == 180);

struct ScenarioState {
    ModelObject* objects[SCENARIO_OBJECTS];  // slot 0 is also the stage
    SpriteObject* cursorSprite;              // nothing loads one
    SpriteObject* windowSprite;              // "CHIP\Wind00.tga": system buttons; alpha = bar fade
    SpriteObject* systemMenuPanel;           // "CHIP\Wind07.tga"
    SpriteObject* choiceRowImage;            // "CHIP\Wind02.tga": alpha = choice fade
    SpriteObject* choiceHoverImage;          // "CHIP\Wind03.tga"
    SpriteObject* promptSprite;              // "CHIP\Wind05.tga"
    SpriteObject* choiceDimImage;            // "CHIP\Wind06.tga"
    SpriteObject* systemMenuItems;           // "CHIP\Wind08.tga"
    SpriteObject* countdownDigits;           // "CHIP\figure.tga"
    SpriteObject* backlogImages[2];          // "CHIP\Wind01.tga", "CHIP\Wind01B.tga"
    SpriteObject* glyphs[GLYPH_SLOTS];       // 0-199 message, 200-254 choice rows
    SpriteObject* colorSprite;               // plain white 32 x 32 for coloured fills
    i32 wallOn;
    u32 wallColor;
    ChipAnimationObject* chips[CHIP_SLOTS];
    SpriteObject* bmpImages[BMP_IMAGE_SLOTS];
    SpriteObject* rainSprite;
    SpriteObject* snowSprite;
    ModelObject* particleModels[2];
    SpriteObject* heartSprite;    // shown for "▼"
    SpriteObject* grabbedScreen;  // taken by "GS"
    SpriteObject* picture;        // "TGA="
    SoundObject* music;
    SoundObject* seSounds[SE_SLOTS];
    SoundObject* voice;
    SoundObject* clickSound;
    SoundObject* hoverSound;
    BgmFadeThread* fadeThread;  // the music fade, while one runs
    char scriptPath[SCRIPT_PATH_SIZE];
    FrameObject* sceneCameraFrame;
    FrameObject* lightFrame;  // g_LightFrame with a reference held
    i32 messageStart;
    char* scriptText;  // NUL-terminated, one MemAlloc block
    i32 scriptPos;
    i32 scriptLength;      // bytes of scriptText before its NUL
    u32 scriptGeneration;  // counts loads, so a statement that loaded a script is seen
    i32 messageLineCount;
    i32* messageLineStarts;                 // their positions (MemAlloc), for numbering shown messages
    BacklogEntry backlog[BACKLOG_ENTRIES];  // entry 0 newest
    i32 mouseX, mouseY;
    i32 wheel;
    i32 prevMouseX, prevMouseY;
    i32 prevWheel;
    i32 buttons, prevButtons;
    f32 idleTime;
    i32 advanceRequest;
    f32 revealProgress;  // 0 to 10000 (complete)
    f32 skipAutoTimer;
    i32 menuOff;
    i32 choiceCount;
    i32 hoverChoice;
    char choiceText[CHOICE_ROWS][CHOICE_TEXT_SIZE];
    i32 choicePos;
    i32 timedChoice;
    i32 choiceTimeLeft;
    u32 choiceClockStamp;
    u16 choiceDisabled;
    // The twelve request words, addressed by index (system button b sets word b).
    union {
        i32 requests[REQUEST_WORDS];
        struct {
            i32 quickSaveRequest;
            i32 saveLoadMenuRequest;
            i32 skipMode;
            i32 autoMode;
            i32 backlogRequest;
            i32 systemMenuRequest;
            i32 titlePromptRequest;
            i32 quitPromptRequest;
            i32 menuItemFlags[3];
            i32 shortcutRequest;
        };
    };
    f32 buttonHover[10];
    // The reveal weight each message glyph was laid out with ([spd]).
    i32 glyphWeights[MESSAGE_GLYPHS];
};

// Prepares the record at the start of the main function; 1 when the last sprite (the
// colour sprite) could be created.
int InitScenarioState(ScenarioState& state);

// Releases everything the record holds at the end of the main function.
void ReleaseScenarioState(ScenarioState& state);

// Releases the engine object in a slot, when set, and empties the slot.
template <class T>
void ReleaseSlot(T*& slot)
{
    if (slot) {
        ReleaseObject(slot);
        slot = nullptr;
    }
}
