// Writes CHP animation files from a plain description: the data builder and the tests make
// every 2D animation with it. The writer writes what it is given, counts and all, so a test
// can also make files the reader must refuse.
#pragma once
#include <string>
#include <vector>

#include "scenario/chip.h"

struct ChipFileNode {
    std::string name;
    std::vector<std::string> textures;  // image paths relative to the file's folder
    std::vector<ChipCell> cells;
    std::vector<ChipKey> keys;
    std::vector<ChipFileNode> children;
};

struct ChipFile {
    char version = '1';
    ChipFileNode root;
    u32 currentClip = 0;
    f32 time = 0.0f;
    std::vector<ChipClip> clips;
};

std::vector<u8> WriteChipFile(const ChipFile& file);

// A key that gives all three channels.
ChipKey MakeChipKey(f32 time, f32 x, f32 y, f32 scale = 1.0f, f32 alpha = 1.0f, f32 rotation = 0.0f);
