// Reads MDT model and MDA motion files of versions 0 to 16 into their plain description
// (scene/mdt_model.h). Every count, length and index is checked against the bytes present
// and the records it fills; a damaged file gives false and nothing else.
#pragma once
#include <cstddef>

#include "scene/mdt_model.h"

// The version from the magic (0 to 16), with motionFile set for "MDA"/"MDa"; -1 when the
// bytes are not a model or motion file of a version this program reads.
i32 ReadMdtMagic(const void* data, size_t size, bool* motionFile);

// Reads a whole model or motion file, as its magic says. False for a damaged file; out is
// then left empty.
bool ReadMdtFile(const void* data, size_t size, MdtFile* out);

// Depth-first, the frame before its children, meshes in list order; first match wins.
const MdtMesh* FindMdtMesh(const MdtFrame& frame, u32 id);
