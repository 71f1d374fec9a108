// A stream over a temporary file, for the tests of the routines that read one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// A stream over a temporary file holding these bytes at this offset (zeros before them),
// standing at the offset.
struct TempStream {
    std::FILE* stream;
    explicit TempStream(const std::vector<std::uint8_t>& bytes, long offset = 0)
        : stream(std::tmpfile())
    {
        std::fseek(stream, offset, SEEK_SET);
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stream);
        std::fseek(stream, offset, SEEK_SET);
    }
    ~TempStream() { std::fclose(stream); }
    TempStream(const TempStream&) = delete;
    TempStream& operator=(const TempStream&) = delete;
};
