// HOOK tools/pack: connect BuildPackArchive and ScrambleBytes to the foundation's toolpack
// library (archive index sorted as the loader searches it; the program's scramble key) when
// it lands on main. Until then the storage table is not applied.
#include "tools/gamedata/packing.h"

namespace gamedata {

std::optional<Bytes> BuildPackArchive(const std::vector<ArchiveEntry>&) { return std::nullopt; }

std::optional<Bytes> ScrambleBytes(const Bytes&) { return std::nullopt; }

}  // namespace gamedata
