#include "revert/json_parse.h"

#include <cstdlib>

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

namespace pcgdump {

namespace {

// RapidJSON's handler, which hands each token on to the events. The method names are those
// RapidJSON calls.
class Forward {
public:
    explicit Forward(JsonEvents& events) : events_(events) {}

    bool Null() { return events_.on_null(); }                     // NOLINT(*-identifier-naming)
    bool Bool(bool b) { return events_.on_bool(b); }              // NOLINT(*-identifier-naming)
    bool Int(int i) { return events_.on_integer(i); }             // NOLINT(*-identifier-naming)
    bool Uint(unsigned u) { return events_.on_integer(u); }       // NOLINT(*-identifier-naming)
    bool Int64(std::int64_t i) { return events_.on_integer(i); }  // NOLINT(*-identifier-naming)
    bool Uint64(std::uint64_t u)                                  // NOLINT(*-identifier-naming)
    {
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return events_.on_large_integer(u);
        return events_.on_integer(static_cast<std::int64_t>(u));
    }
    bool Double(double d) { return events_.on_double(d); }  // NOLINT(*-identifier-naming)
    static bool RawNumber(const char* /*text*/, rapidjson::SizeType /*length*/, bool /*copy*/)
    {
        return false;  // asked for by a flag this reader does not set
    }
    bool String(const char* text, rapidjson::SizeType length, bool /*copy*/)
    {
        return events_.on_string(text, length);
    }
    bool StartObject() { return events_.on_start_object(); }  // NOLINT(*-identifier-naming)
    bool Key(const char* text, rapidjson::SizeType length, bool /*copy*/)
    {
        return events_.on_key(text, length);
    }
    bool EndObject(rapidjson::SizeType /*count*/) { return events_.on_end_object(); }
    bool StartArray() { return events_.on_start_array(); }  // NOLINT(*-identifier-naming)
    bool EndArray(rapidjson::SizeType /*count*/) { return events_.on_end_array(); }

private:
    JsonEvents& events_;
};

// The reader's stack, where a string is gathered, as RapidJSON's allocator concept has it: it
// starts with room for the longest string, and a string that needs more cuts the input, so
// that the reader stops at the next character. The method names are those RapidJSON calls.
class StringRoom {
public:
    // Part of the concept, read by RapidJSON's documents; the reader's stack frees what it
    // took whatever this says.
    [[maybe_unused]] static const bool kNeedFree = true;  // NOLINT(*-identifier-naming)

    StringRoom() = default;
    explicit StringRoom(JsonInput& input) : input_(&input) {}

    // The concept hands out raw blocks that RapidJSON grows with Realloc and gives back with
    // Free: malloc, realloc and free are what it asks for.
    static void* Malloc(std::size_t size)  // NOLINT(*-identifier-naming)
    {
        return size != 0 ? std::malloc(size) : nullptr;  // NOLINT(*-no-malloc)
    }
    void* Realloc(void* block, std::size_t old_size,
                  std::size_t new_size)  // NOLINT(*-identifier-naming)
    {
        // The first room is the whole allowance: more is asked for only beyond it.
        if (old_size != 0 && input_ != nullptr && !input_->was_cut()) input_->cut();
        return std::realloc(block, new_size);  // NOLINT(*-no-malloc)
    }
    static void Free(void* block) { std::free(block); }  // NOLINT(*-identifier-naming,*-no-malloc)

private:
    JsonInput* input_ = nullptr;
};

}  // namespace

JsonParseResult parse_json(JsonInput& input, JsonEvents& events)
{
    Forward forward(events);
    StringRoom room(input);
    // Room for the string and the NUL the reader puts behind it.
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, StringRoom> reader(
        &room, json_string_max + 1);
    // The recursive reader, which is the quicker: its depth is the document's nesting, which the
    // handler bounds by refusing, at its start, any object or array deeper than the schema's.
    const rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseNoFlags>(input, forward);
    JsonParseResult result;
    if (!parsed.IsError()) return result;
    result.stopped = parsed.Code() == rapidjson::kParseErrorTermination;
    result.error = rapidjson::GetParseError_En(parsed.Code());
    result.error_offset = parsed.Offset();
    return result;
}

}  // namespace pcgdump
