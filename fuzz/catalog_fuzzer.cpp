// Catalogues the input, as the bytes of a file, into a catalogue in memory: the header check,
// the file's digest, every section's records into their rows, with the statements that find,
// remove and write them. Beyond the sanitizers' findings it checks that the catalogue judges
// the file as the report judges the same bytes, and that nothing fails to be written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "catalog/catalog_db.h"
#include "catalog/catalog_file.h"
#include "driver/driver.h"
#include "format/pcg_file.h"
#include "format/pcg_format.h"
#include "fuzz/fuzz_support.h"
#include "output/out.h"

using namespace pcgdump;

namespace {

// Every input goes in under the same path, so that each replaces the last one's rows.
const char input_path[] = "fuzz-input.pcg";

// Answers the report's exit status for the input.
int report_status(const std::uint8_t* data, std::size_t size)
{
    PcgFile file;
    file.path = input_path;
    file.stream = open_input_stream(data, size);
    const int status = dump_file(file);
    (void)std::fclose(file.stream);
    fuzz_check(out_flush() == 0, "the report is written to /dev/null without an error");
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    fuzz_start_up();
    fuzz_check(open_catalogue(":memory:"), "a catalogue in memory opens");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_check(begin_batch(), "a batch begins");
    FileStamp stamp;
    int stored_status = 0;
    const std::int64_t old = find_file(input_path, std::strlen(input_path), stamp, stored_status);
    fuzz_check(old >= 0, "the last input's row is found");
    if (old > 0) fuzz_check(delete_file(old), "the last input's rows are removed");
    // The header's check is the input layer's; a file that passes it has its rows.
    PcgFile file;
    file.path = input_path;
    file.stream = open_input_stream(data, size);
    int status = exit_no_report;
    if (is_pcg_file(file.stream, &file.header) != 0)
        status = catalogue_stream(file, std::strlen(input_path));
    (void)std::fclose(file.stream);
    fuzz_check(status >= 0, "every row of the input is written");
    fuzz_check(commit_batch(), "the batch is committed");
    fuzz_check(status == report_status(data, size), "the catalogue's status is the report's");
    return 0;
}
