// The key of a file's row: its path made absolute, with "." and ".." taken away by the names
// they stand for, the symbolic links kept as the path reaches them, so that one file has one
// row wherever a run stands.
#pragma once

#include <cstddef>

namespace pcgdump {

// Writes the absolute form of path at `to`, which has room for `room` bytes with the NUL: the
// run's folder before a relative path, each "." and empty name left out, each ".." taking away
// the name before it (none above "/"). Answers its length, or 0 when it does not fit or the
// run's folder cannot be known.
std::size_t absolute_path(const char* path, char* to, std::size_t room);

}  // namespace pcgdump
