#include "catalog/absolute_path.h"

#include <cstring>

#include "catalog/file_system.h"

namespace pcgdump {

namespace {

// Appends the names of path to the absolute path being made at `to`, `length` bytes so far;
// answers false when it does not fit.
bool append_names(const char* path, char* to, std::size_t room, std::size_t& length)
{
    const char* at = path;
    while (*at != '\0') {
        while (*at == '/') ++at;
        const char* const end =
            std::strchr(at, '/') != nullptr ? std::strchr(at, '/') : at + std::strlen(at);
        const auto size = static_cast<std::size_t>(end - at);
        if (size == 0 || (size == 1 && at[0] == '.')) {
            // nothing: the same folder
        } else if (size == 2 && at[0] == '.' && at[1] == '.') {
            while (length > 0 && to[length - 1] != '/') --length;
            if (length > 0) --length;  // the slash before the name taken away
        } else {
            if (length + 1 + size >= room) return false;
            to[length++] = '/';
            std::memcpy(to + length, at, size);
            length += size;
        }
        at = end;
    }
    return true;
}

}  // namespace

std::size_t absolute_path(const char* path, char* to, std::size_t room)
{
    std::size_t length = 0;
    if (path[0] != '/') {
        const char* const folder = current_folder();
        if (folder == nullptr || !append_names(folder, to, room, length)) return 0;
    }
    if (!append_names(path, to, room, length)) return 0;
    if (length == 0) {
        if (room < 2) return 0;
        to[length++] = '/';
    }
    to[length] = '\0';
    return length;
}

}  // namespace pcgdump
