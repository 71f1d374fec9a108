// Runs the report, in-process, on the input as the bytes of a PCG file: the header check, the
// three listings with their seeks and short reads, and the exit status they make. Beyond the
// sanitizers' findings it checks the status against what the bytes promise: no report unless
// the input begins with a whole header and the magic, and an incomplete report exactly when a
// listing's records do not all lie inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "driver/driver.h"
#include "format/pcg_file.h"
#include "fuzz/dump_in_process.h"
#include "fuzz/expected_status.h"
#include "fuzz/fuzz_support.h"
#include "output/out.h"

using namespace pcgdump;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    fuzz_start_up();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const InProcessRun run = dump_in_process(data, size, OutputForm::report, "the report", false);
    const int status = run.status;
    if (!fuzz_is_pcg(data, size)) return 0;
    fuzz_check(std::memcmp(run.header.bytes, data, pcg_header_size) == 0,
               "the header holds the file's first 88 bytes");
    fuzz_check(status == (fuzz_report_complete(data, size) ? exit_complete : exit_incomplete),
               "the report is complete exactly when every listed record lies inside the file");
    return 0;
}
