// A file that is not a PCG file shown as its bytes, for git's textconv: the hexadecimal of every
// byte, sixteen to a line behind their offset, and the printable ones beside them, so that a
// change to such a file still shows where it lies.
#pragma once

#include <cstdio>

namespace pcgdump {

// Prints every byte of the stream from its start, after a title that names the kind of file
// and its size:
//
//   not a KORG pcg file, 20 bytes
//
//   00000000  6E 6F 74 20 61 20 62 61  6E 6B 0A 00 00 00 00 00  |not a bank......|
//   00000010  FF 00 41 42                                       |..AB|
//
// A read that fails ends the dump where it failed.
void write_hex_dump(std::FILE* stream);

}  // namespace pcgdump
