// Runs the JSON document, in-process, on the input as the bytes of a PCG file. Beyond the
// sanitizers' findings it checks that a file without a header and the magic has no document,
// that the document parses as strict JSON, and that it is incomplete exactly when a section's
// records, every name among them, and the bytes behind them do not all lie inside the file;
// pcgdump -r turns it back into the input's bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "format/file_io.h"
#include "format/pcg_file.h"
#include "fuzz/dump_in_process.h"
#include "fuzz/expected_status.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/json_syntax.h"
#include "json/json.h"
#include "output/out.h"
#include "revert/file_output.h"
#include "revert/revert.h"

using namespace pcgdump;

namespace {

// Turns the document back into a file, as pcgdump -r does, and checks that the file is the
// input's bytes.
void check_round_trip(const std::string& text, const std::uint8_t* data, std::size_t size)
{
    static const int doc_fd = fuzz_scratch_file("pcgdump-fuzz-document");
    static const int file_fd = fuzz_scratch_file("pcgdump-fuzz-file");
    fuzz_check(doc_fd >= 0 && file_fd >= 0, "the round trip's scratch files are made");
    const std::vector<std::uint8_t> document(text.begin(), text.end());
    fuzz_check(pcgdump::set_file_size(doc_fd, 0) && pcgdump::set_file_size(file_fd, 0) &&
                   pcgdump::write_at(doc_fd, document.data(), document.size(), 0) &&
                   lseek(doc_fd, 0, SEEK_SET) == 0,
               "the document goes into its scratch file");
    fuzz_check(revert_into(doc_fd, "fuzz-input.json", file_fd, json_record_text) == revert_written,
               "pcgdump -r accepts the document");
    struct stat status {};
    fuzz_check(fstat(file_fd, &status) == 0 && static_cast<std::size_t>(status.st_size) == size,
               "pcgdump -r gives a file of the input's size");
    std::vector<std::uint8_t> bytes(size);
    fuzz_check(pcgdump::read_at(file_fd, bytes.data(), size, 0) == size &&
                   std::memcmp(bytes.data(), data, size) == 0,
               "pcgdump -r gives the input's bytes back");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    fuzz_start_up();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const InProcessRun run =
        dump_in_process(data, size, OutputForm::json, "the JSON document", true);
    if (!fuzz_is_pcg(data, size)) return 0;
    const std::string& text = *run.printed;
    const int status = run.status;
    fuzz_check(json_syntax_ok(text.data(), text.size()), "the JSON document parses as strict JSON");
    fuzz_check(status == (fuzz_document_complete(data, size) ? exit_complete : exit_incomplete),
               "the document is complete exactly when every section lies inside the file");
    check_round_trip(text, data, size);
    return 0;
}
