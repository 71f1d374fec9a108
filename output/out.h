// The tool's output layer: everything the tool prints on standard output goes through these
// calls, so that buffering and the detection of write errors live in one place.
//
// Output is gathered in a buffer of this layer's own and reaches stdout in large writes: when
// the buffer is full, on out_flush(), and at normal program exit. Code that mixes its own
// writes to stdout with this layer's must call out_flush() before each of its own writes, or
// its text and the layer's come out of order. The layer is the tool's alone: the label library
// prints through stdio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "out_format.h"

namespace pcgdump {

// The output layer's state, for the whole run. Only the calls below touch it.
inline constexpr std::size_t out_buffer_size =
    std::size_t{256} * 1024;              // few, large writes to stdout
extern char out_buffer[out_buffer_size];  // text not yet handed to stdout
extern char* out_next;                    // where the next character goes in out_buffer
extern char* out_limit;                   // how far a call may fill it the quick way
extern int out_error;                     // errno of the first failed write, 0 while all is well
extern bool out_exit_flush_registered;    // whether the flush at normal exit is registered

// Hands the full buffer to stdout and empties it, for an out_printf whose text does not fit.
void out_spill(OutText& text);

// Makes room for a call's longest text, need characters, when what is left of the buffer is
// less: registers the flush at exit on the first call of the run, and hands the buffer to
// stdout once it is too full. Answers false when the call must go the long way instead: after a
// failed write, or for a text larger than the whole buffer.
bool out_make_room(std::size_t need);

// Prints a format the long way, reading it again as it goes: for a text larger than the whole
// buffer, or after a failed write (which drops it).
void out_printf_any(const char* format, const OutArg* args, const OutArgType* types);

// Prints one piece of the report. The format is a printf format, taken as it stands and
// checked against the arguments while the call is compiled (see out_format.h). Once a write
// has failed, nothing more is printed.
template <class... Args>
OUT_INLINE void out_printf(const OutFormat<std::type_identity_t<Args>...>& format, Args... args)
{
    // One compare sends every rare case aside: out_limit is the start of the buffer until the
    // first call has registered the flush at exit, and again once a write has failed. A format
    // whose longest text is larger than the whole buffer always goes the long way.
    const std::size_t need = format.room + out_slack;
    if (need > out_buffer_size ||
        (out_limit - out_next < static_cast<std::ptrdiff_t>(need) && !out_make_room(need))) {
        const OutArg packed[] = {out_arg(args)..., OutArg{.number = 0}};
        out_printf_any(format.text, packed, format.arg_types);
        return;
    }
    // The quick way takes the arguments as they come; only the long way packs them in memory.
    out_next = out_put_format(OutText{out_next, out_buffer + out_buffer_size, 0, out_spill}, format,
                              args...)
                   .next;
}

// Writes one character, such as the BEL behind the drum-kit title.
void out_putc(int c);

// Writes bytes as they are the long way, a buffer's room at a time: for more than the room left,
// before the first call has registered the flush at exit, or after a failed write (which drops
// them).
void out_write_any(const char* bytes, std::size_t count);

// Writes count bytes as they are, with no format and no look for a NUL: text already made, such
// as a run of valid UTF-8 or the replacement character. Once a write has failed, nothing more
// is written.
OUT_INLINE void out_write(const void* bytes, std::size_t count)
{
    if (out_limit - out_next < static_cast<std::ptrdiff_t>(count)) {
        out_write_any(static_cast<const char*>(bytes), count);
        return;
    }
    std::memcpy(out_next, bytes, count);
    out_next += count;
}

// The most that one call of out_room may ask for.
inline constexpr std::size_t out_room_most = out_buffer_size;

// Makes room for need characters, at most out_room_most, and answers where they go: the long
// way of out_room. After a failed write the room is the buffer's start, whose bytes are never
// written again, so that what is laid there is dropped as every other call drops it.
char* out_room_any(std::size_t need);

// Answers where a writer that lays its characters down itself, such as the JSON writer, puts
// the next need of them (at most out_room_most): out_next, once there is that much room behind
// it. The writer stores at most need characters there and hands the end of them to out_advance
// before anything else prints; it keeps the position in a local meanwhile, where the compiler
// holds it in a register.
OUT_INLINE char* out_room(std::size_t need)
{
    if (out_limit - out_next < static_cast<std::ptrdiff_t>(need)) return out_room_any(need);
    return out_next;
}

// Hands back the end of what a writer laid down at the place out_room answered.
OUT_INLINE void out_advance(char* end) { out_next = end; }

// Where a run of calls writes, held in a local instead of in out_next: a routine that prints
// several pieces takes one with out_cursor(), prints through it, and hands it back with
// out_commit() before anything else prints. The compiler keeps it in registers, where every
// store of text would otherwise make it load out_next and out_limit again.
struct OutCursor {
    char* next;   // where the next character goes in out_buffer
    char* limit;  // how far a call may fill it the quick way
};

// Takes the layer's write position into a cursor.
OUT_INLINE OutCursor out_cursor() { return OutCursor{out_next, out_limit}; }

// Hands a cursor's write position back to the layer.
OUT_INLINE void out_commit(const OutCursor& cursor) { out_next = cursor.next; }

// Sends what the calls above write into a buffer of the caller's, `size` characters, instead of
// the layer's own, until out_undivert: for text made to be compared rather than printed. The
// buffer holds the whole text and the room the calls ask for ahead of it, so that none of them
// goes the long way; nothing reaches standard output meanwhile. Answers the layer's position.
OUT_INLINE OutCursor out_divert(char* buffer, std::size_t size)
{
    const OutCursor saved = out_cursor();
    out_next = buffer;
    out_limit = buffer + size;
    return saved;
}

// Ends a diversion with the position out_divert answered; answers the end of the text laid
// in the caller's buffer.
OUT_INLINE char* out_undivert(const OutCursor& saved)
{
    char* const end = out_next;
    out_next = saved.next;
    out_limit = saved.limit;
    return end;
}

// Prints one piece of the report through a cursor: out_printf's text, and its quick way; every
// rare case commits the cursor, goes through out_printf, and takes the cursor back.
template <class... Args>
OUT_INLINE void out_printf(OutCursor& cursor,
                           const OutFormat<std::type_identity_t<Args>...>& format, Args... args)
{
    const std::size_t need = format.room + out_slack;
    if (need > out_buffer_size || cursor.limit - cursor.next < static_cast<std::ptrdiff_t>(need)) {
        out_commit(cursor);
        out_printf<Args...>(format, args...);
        cursor = out_cursor();
        return;
    }
    // A string longer than its room spills the buffer through out_next; the cursor follows.
    cursor.next = out_put_format(OutText{cursor.next, out_buffer + out_buffer_size, 0, out_spill},
                                 format, args...)
                      .next;
}

// The texts "00 " to "FF ", each kept in four characters (a blank fourth), so that a byte's
// text is one four-character move, whose fourth character the next byte's text overwrites.
struct OutHexTriples {
    char text[256 * 4];
};

// Fills the table while compiling.
consteval OutHexTriples out_make_hex_triples()
{
    OutHexTriples triples{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        triples.text[4 * byte] = out_hex_pairs.upper[2 * byte];
        triples.text[4 * byte + 1] = out_hex_pairs.upper[2 * byte + 1];
        triples.text[4 * byte + 2] = ' ';
        triples.text[4 * byte + 3] = ' ';
    }
    return triples;
}

inline constexpr OutHexTriples out_hex_triples = out_make_hex_triples();

// Prints bytes the long way, each as a format of its own: for more than a quarter of the
// buffer, or after a failed write (which drops them).
void out_hex_bytes_any(const std::uint8_t* bytes, std::size_t count);

// Prints count bytes as two upper-case hexadecimal digits and a blank each, as the library's
// print_hex_bytes does, but into this layer's buffer with the rest of the report.
OUT_INLINE void out_hex_bytes(const std::uint8_t* bytes, std::size_t count)
{
    // One compare, as out_printf's, sends every rare case the long way; the last move writes
    // one character beyond the text.
    if (count > out_buffer_size / 4 ||
        (out_limit - out_next <= static_cast<std::ptrdiff_t>(3 * count) &&
         !out_make_room(3 * count + 1))) {
        out_hex_bytes_any(bytes, count);
        return;
    }
    char* const at = out_next;
    // The report's runs of bytes are short and of a known count: laid out move after move.
#pragma GCC unroll 16
    for (std::size_t position = 0; position < count; ++position)
        std::memcpy(at + 3 * position, out_hex_triples.text + 4 * std::size_t{bytes[position]}, 4);
    out_next = at + 3 * count;
}

// Prints bytes as out_hex_bytes does, through a cursor.
OUT_INLINE void out_hex_bytes(OutCursor& cursor, const std::uint8_t* bytes, std::size_t count)
{
    if (count > out_buffer_size / 4 ||
        cursor.limit - cursor.next <= static_cast<std::ptrdiff_t>(3 * count)) {
        out_commit(cursor);
        out_hex_bytes(bytes, count);
        cursor = out_cursor();
        return;
    }
    char* const at = cursor.next;
#pragma GCC unroll 16
    for (std::size_t position = 0; position < count; ++position)
        std::memcpy(at + 3 * position, out_hex_triples.text + 4 * std::size_t{bytes[position]}, 4);
    cursor.next = at + 3 * count;
}

// Pushes everything written so far to standard output and flushes stdout. Answers 0 when
// every write so far has succeeded, otherwise the errno of the first one that failed; once a
// write has failed, all later output is dropped.
int out_flush();

}  // namespace pcgdump
