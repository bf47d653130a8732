// Shared by the MDT section readers: the bounds-checked reader with the file's version and
// the field primitives every section uses. Each primitive fails the whole read (ok() false)
// on a short file, an over-long string or a float that is not finite.
#pragma once
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "scene/mdt_model.h"

struct MdtReadContext {
    ByteReader r;
    i32 version;

    bool ok() const { return r.ok(); }
    bool fail()
    {
        r.fail();
        return false;
    }

    u32 u32v() { return r.u32v(); }
    i32 i32v() { return r.i32v(); }
    f32 f32v() { return r.finite(); }
    D3DXVECTOR3 vec3();
    D3DXQUATERNION quaternion();
    D3DCOLORVALUE colour();
    D3DXMATRIX matrix();

    // A record count, checked against the bytes left at minBytes per record.
    bool count(u32* n, size_t minBytes)
    {
        *n = r.u32v();
        return r.fits(*n, minBytes);
    }
    // A counted string (its count includes the NUL; at most MDT_NAME_SIZE), up to its first
    // NUL, unswapped when swapped is set. keepLast false drops the count's last byte even when
    // it is not a NUL, as the layer targets are read.
    bool name(std::string* out, bool swapped, bool keepLast = true);
    // A 64-byte NUL-padded name.
    bool name64(std::string* out, bool swapped);
    // count vertices of the version's layout, converted to the 60-byte one.
    bool vertices(std::vector<MdtVertex>* out, u32 count);

    // Which names the version stores swapped.
    bool swapsModelNames() const { return version >= MDT_V_SWAPPED_NAMES; }
    bool swapsTableNames() const { return version >= MDT_V_NEW_ORDER; }
};

// Sections (scene/mdt_read_frames.cpp, scene/mdt_read_sections.cpp).
bool ReadMdtFrame(MdtReadContext& in, MdtFrame* frame, i32 depth);
bool ReadMdtAnimSet(MdtReadContext& in, MdtAnimSet* set);
bool ReadMdtMorphSection(MdtReadContext& in, MdtFile* file);
bool ReadMdtMaterialTracks(MdtReadContext& in, std::vector<MdtMaterialTrack>* tracks);
bool ReadMdtLayers(MdtReadContext& in, std::vector<MdtLayer>* layers);
bool ReadMdtTrailer(MdtReadContext& in, MdtTrailer* trailer);
