/*
 * Turns a ChipFile into CHP bytes: the letters C, H, P and the version character, then the node
 * tree from the root down, then the current clip, a zero word, the time and the clip records.
 * Integers go out low byte first, floats as their bit pattern, and every string, list and record
 * array is led by its u32 count. Nothing is checked or clamped, so the bytes mirror the
 * description exactly.
 */
#include "tools/chp/chp_writer.h"

#include <cstring>

namespace {

void PutU32(std::vector<u8>& out, u32 v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<u8>(v >> (8 * i)));
}

void PutF32(std::vector<u8>& out, f32 v)
{
    u32 bits;
    std::memcpy(&bits, &v, 4);
    PutU32(out, bits);
}

void PutString(std::vector<u8>& out, const std::string& s)
{
    PutU32(out, static_cast<u32>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// Records go out as their little-endian bytes, which is how the program holds them.
template <class T>
void PutRecords(std::vector<u8>& out, const std::vector<T>& records)
{
    PutU32(out, static_cast<u32>(records.size()));
    const u8* bytes = reinterpret_cast<const u8*>(records.data());
    out.insert(out.end(), bytes, bytes + records.size() * sizeof(T));
}

// A node's name, texture paths, cells and keys come before its children, and each child is written
// whole before its next sibling, so a reader must recurse in the same order.
void PutNode(std::vector<u8>& out, const ChipFileNode& node)
{
    PutString(out, node.name);
    PutU32(out, static_cast<u32>(node.textures.size()));
    for (const std::string& texture : node.textures)
        PutString(out, texture);
    PutRecords(out, node.cells);
    PutRecords(out, node.keys);
    PutU32(out, static_cast<u32>(node.children.size()));
    for (const ChipFileNode& child : node.children)
        PutNode(out, child);
}

}  // namespace

std::vector<u8> WriteChipFile(const ChipFile& file)
{
    std::vector<u8> out = {'C', 'H', 'P', static_cast<u8>(file.version)};
    PutNode(out, file.root);
    PutU32(out, file.currentClip);
    PutU32(out, 0);
    PutF32(out, file.time);
    PutRecords(out, file.clips);
    return out;
}

// Sets all three presence flags, and the one scale value fills x, y and z alike.
ChipKey MakeChipKey(f32 time, f32 x, f32 y, f32 scale, f32 alpha, f32 rotation)
{
    ChipKey key{};
    key.time = time;
    key.hasPosition = key.hasScale = key.hasAlphaRotation = 1;
    key.x = x;
    key.y = y;
    key.scaleX = key.scaleY = key.scaleZ = scale;
    key.alpha = alpha;
    key.rotation = rotation;
    return key;
}
