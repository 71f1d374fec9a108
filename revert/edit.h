// pcgdump --set, --copy and --swap: a PCG file written again with edits made, field by field
// through the field model and the encoders that pcgdump -r uses, into the output that -r
// writes (whole or not at all).
#pragma once

namespace pcgdump {

// The kinds of edit, in the order the command line gives them.
enum class EditKind : unsigned char {
    set,   // --set PLACE=VALUE: one field of a program record or a drum entry
    copy,  // --copy BANK:LABEL=LABEL: a program of another bank into a slot of this one
    swap,  // --swap LABEL,LABEL: two programs exchange places
};

// One edit as the command line gives it.
struct EditStep {
    EditKind kind;
    const char* text;  // the option's argument
};

// The most edits one run makes.
inline constexpr int max_edit_steps = 256;

// Exit statuses of an edit run, those of pcgdump -r.
inline constexpr int edit_written = 0;  // the file was written
inline constexpr int edit_failed = 1;   // a file could not be read or the output written
inline constexpr int edit_refused = 2;  // an edit is wrong for the file or in itself

// Reads the PCG file at path ("-" for standard input), makes the edits in their order and
// writes the result to out_path, or to standard output when it is nullptr (never to a
// terminal); out_path may be the file itself, which is then replaced whole. Answers the exit
// status after saying on standard error why nothing was written.
int edit_file(const char* path, const char* out_path, const EditStep* steps, int count);

}  // namespace pcgdump
