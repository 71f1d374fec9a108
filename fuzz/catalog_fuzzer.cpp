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
    fuzz_check(open_catalogue(":memory:", "2027-01-01T00:00:00.000Z"),
               "a catalogue in memory opens");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_check(begin_batch(), "a batch begins");
    const PathBytes path{input_path, std::strlen(input_path)};
    FileTarget target;
    target.path = path;
    target.key = path;
    fuzz_check(find_file(path, target.stored), "the last input's row is found");
    // The row of the last input is replaced, keeping its id, unless its bytes were the same.
    PcgFile file;
    file.path = input_path;
    file.stream = open_input_stream(data, size);
    int status = exit_no_report;
    if (is_pcg_file(file.stream, &file.header) != 0) {
        const FileResult result = catalogue_stream(file, target);
        status = result.same ? target.stored.status : result.status;
    } else if (target.stored.file_id != 0) {
        fuzz_check(delete_file(target.stored.file_id), "the last input's rows are removed");
    }
    (void)std::fclose(file.stream);
    fuzz_check(status >= 0, "every row of the input is written");
    fuzz_check(commit_batch(), "the batch is committed");
    fuzz_check(status == report_status(data, size), "the catalogue's status is the report's");
    return 0;
}
