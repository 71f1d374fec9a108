// A strict check of JSON text, for the fuzzers: one value as RFC 8259 has it, in valid UTF-8,
// with no key twice in one object. It says only whether the text is JSON; it builds nothing.
#pragma once

#include <cstddef>

namespace pcgdump {

// Answers whether the text is one JSON value, with only whitespace around it.
bool json_syntax_ok(const char* text, std::size_t size);

}  // namespace pcgdump
