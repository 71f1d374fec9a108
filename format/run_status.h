// The tool's exit statuses, and the one rule that turns what the forms answer into one. The
// forms say only whether what they showed is complete; the driver answers the status, and the
// page states beforehand the status its run will answer.
#pragma once

namespace pcgdump {

inline constexpr int exit_complete = 0;    // the whole report was printed
inline constexpr int exit_no_report = 1;   // no report could be made, or it could not be written
inline constexpr int exit_usage = 2;       // the command line is wrong, or names no file
inline constexpr int exit_incomplete = 3;  // a listing ended early on a short read or failed seek
inline constexpr int exit_missing_program = 4;  // a program asked for by its label is not in
                                                // the file, and every listing shown is complete

// Answers the status of a run whose form was printed and written: a listing that ended early
// outweighs a missing program.
constexpr int run_status(bool complete, bool program_missing)
{
    if (!complete) return exit_incomplete;
    return program_missing ? exit_missing_program : exit_complete;
}

}  // namespace pcgdump
