// Writes ".dat" archives in the layout the engine's LoadFile reads.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"

struct PackFile {
    std::string name;  // file name with extension, no folder; at most 63 bytes
    std::vector<u8> data;
};

// Lays out an archive: the files' data in the given order, the index sorted as the engine
// looks names up, then the count. False, with a reason in error, when a name is empty, holds
// a separator, is longer than 63 bytes or equals another one without case.
bool BuildPackArchive(const std::vector<PackFile>& files, std::vector<u8>* out, std::string* error = nullptr);
bool WritePackArchive(const std::string& path, const std::vector<PackFile>& files, std::string* error = nullptr);
