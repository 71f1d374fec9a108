// The streaming JSON reader behind pcgdump -r: RapidJSON's SAX reader, handing every token of
// the document to a handler as the bytes come in, with no tree of the document ever built.
// Kept to this one small file, which sees RapidJSON's headers, so that the reading of the
// document's shape does not depend on them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "revert/json_input.h"

namespace pcgdump {

// The tokens of a document, as the reader hands them on; each answers false to stop the
// reading. Strings and keys are handed on with their length, valid during the call.
class JsonEvents {
public:
    JsonEvents() = default;
    JsonEvents(const JsonEvents&) = delete;
    JsonEvents& operator=(const JsonEvents&) = delete;
    JsonEvents(JsonEvents&&) = delete;
    JsonEvents& operator=(JsonEvents&&) = delete;
    virtual ~JsonEvents() = default;

    virtual bool on_null() = 0;
    virtual bool on_bool(bool value) = 0;
    virtual bool on_integer(std::int64_t value) = 0;
    virtual bool on_large_integer(std::uint64_t value) = 0;  // above INT64_MAX
    virtual bool on_double(double value) = 0;
    virtual bool on_string(const char* text, std::size_t length) = 0;
    virtual bool on_key(const char* text, std::size_t length) = 0;
    virtual bool on_start_object() = 0;
    virtual bool on_end_object() = 0;
    virtual bool on_start_array() = 0;
    virtual bool on_end_array() = 0;
};

// What reading a document came to.
struct JsonParseResult {
    bool stopped = false;          // a handler stopped it
    const char* error = nullptr;   // the reader's own words for what is not JSON, or nullptr
    std::size_t error_offset = 0;  // where in the document the reader found it
};

// The longest string, or key, the reader takes, in bytes as it reads them: longer than the
// longest any member holds (a path, bytes in hexadecimal), and held in memory whole. The reader
// cuts the input as soon as a string passes it, so that memory stays flat and no length wraps.
inline constexpr std::size_t json_string_max = std::size_t{64} * 1024;

// Reads one whole document from the input, handing each token to the events. A string longer
// than json_string_max cuts the input there (JsonInput::was_cut).
JsonParseResult parse_json(JsonInput& input, JsonEvents& events);

}  // namespace pcgdump
