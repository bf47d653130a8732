// Writes MDT model and MDA motion files from their plain description (scene/mdt_model.h):
// the data builder and the tests make every model and motion with it. The layout is that of
// file.version (16 for the demo data; 0 to 15 for tests of the older layouts), and fields
// that version lacks are left out. The writer writes what it is given: a description that
// breaks the reader's limits (too many bones, a long name) gives a file the reader refuses,
// which the tests use; run ReadMdtFile over the result to check a model.
#pragma once
#include <string>
#include <vector>

#include "scene/mdt_model.h"

// False, with a reason in error, only when the layout cannot hold the description: a version
// outside 0 to 16, a 64-byte name field given more than 64 bytes, a morph set whose map, IDs
// and target vertices differ in count or that has poses without a play mode, or pose presets
// without morph sets. Where the version keeps a single preset or cue list, the ten lists are
// written one after another into it. The trailer ends at the first optional part whose has-
// flag is false.
bool WriteMdtFile(const MdtFile& file, std::vector<u8>* out, std::string* error = nullptr);
