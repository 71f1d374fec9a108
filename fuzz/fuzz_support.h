// What the fuzz entries share: the start-up that sends the report to /dev/null, a stream over
// an input that behaves as the tool's file does, and the check that turns a broken promise
// into a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Sends standard output to /dev/null, at the descriptor, so that the report costs nothing
// whichever way the output layer writes it, and makes the in-memory file behind
// open_input_stream. Call once, before the first input.
void fuzz_start_up();

// Answers a descriptor of a new, empty scratch file that lives as long as the process, or -1.
int fuzz_scratch_file(const char* name);

// Answers a stream open for binary reading at position 0 whose contents are exactly these
// bytes. Like the tool's own file it is a regular file: a seek past its end succeeds and the next
// read comes up short, a seek to a negative offset fails. Close it with fclose after each input.
std::FILE* open_input_stream(const std::uint8_t* data, std::size_t size);

// Sends standard output, at the descriptor, to an in-memory file until capture_end, for an entry
// that checks what it printed.
void capture_begin();

// Sends standard output back to /dev/null and answers what was written since capture_begin.
const std::string& capture_end();

// Ends the run with a message on standard error when a promise does not hold; the fuzzer
// then keeps the input as a finding.
void fuzz_check(bool holds, const char* promise);

// As fuzz_check, for a promise about one routine, named in the message.
void fuzz_check(bool holds, const char* routine, const char* promise);
