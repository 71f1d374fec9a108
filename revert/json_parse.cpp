#include "revert/json_parse.h"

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

}  // namespace

JsonParseResult parse_json(JsonInput& input, JsonEvents& events)
{
    Forward forward(events);
    rapidjson::Reader reader;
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
