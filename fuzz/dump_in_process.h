// The one way the form fuzzers run the tool on an input: in process, on a stream over the
// input's bytes that behaves as the tool's file does, with what the form prints captured where
// the fuzzer checks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/driver.h"
#include "format/pcg_file.h"
#include "fuzz/expected_status.h"
#include "fuzz/fuzz_support.h"
#include "output/out.h"

namespace pcgdump {

// What a run in process came to: its status, and what it printed when that was captured (the
// capture's own text, valid until the next run), else null.
struct InProcessRun {
    int status = 0;
    PcgHeader header{};  // what the run loaded as the file's header
    const std::string* printed = nullptr;
};

// Dumps the input in one form, capturing what it prints when capture is set, else sending it to
// /dev/null as the start-up set it. Holds every form to writing its output without an error and
// to printing nothing of an input that is no PCG file.
inline InProcessRun dump_in_process(const std::uint8_t* data, std::size_t size, OutputForm form,
                                    const char* what, bool capture)
{
    PcgFile file;
    file.path = "fuzz-input.pcg";
    file.stream = open_input_stream(data, size);
    if (capture) capture_begin();
    InProcessRun run;
    run.status = dump_file(file, form);
    run.header = file.header;
    fuzz_check(out_flush() == 0, what, "is written without an error");
    if (capture) run.printed = &capture_end();
    (void)std::fclose(file.stream);
    if (!fuzz_is_pcg(data, size))
        fuzz_check(run.status == exit_no_report && (run.printed == nullptr || run.printed->empty()),
                   what, "is not made of a file without a header and the magic");
    return run;
}

}  // namespace pcgdump
