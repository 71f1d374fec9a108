// Runs the whole dump, in-process, on the input as the bytes of a PCG file: the header check,
// the three listings with their seeks and short reads, and the exit status they make; then the
// JSON document of the same bytes, and the page of the same bytes, whose status must be the
// report's.
//
// Beyond the sanitizers' findings it checks the status against what the bytes promise: no
// report unless the input begins with a whole header and the magic, and an incomplete report
// exactly when a listing's records do not all lie inside the file. The document must parse as
// strict JSON, and be incomplete exactly when a section's records, every name among them, do
// not all lie inside the file; pcgdump -r turns it back into the input's bytes.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "driver/driver.h"
#include "format/pcg_file.h"
#include "format/pcg_format.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/json_syntax.h"
#include "html/html.h"
#include "output/out.h"
#include "revert/revert.h"

using namespace pcgdump;

namespace {

// Answers the little-endian signed 32-bit word at an offset of the input's header.
std::int32_t header_word(const std::uint8_t* data, int offset) { return le32s(data + offset); }

// Answers whether the listing of one section can read every record it means to list: none,
// or all of them inside the file. limit caps the count, as the name listing's 64 do.
bool section_readable(const std::uint8_t* data, std::size_t size, int entry,
                      std::int32_t record_size, std::int64_t limit)
{
    const std::int64_t offset = header_word(data, entry);
    std::int64_t count = header_word(data, entry + 4) / record_size;
    if (count > limit) count = limit;
    if (count <= 0) return true;
    return offset >= 0 && offset + count * record_size <= static_cast<std::int64_t>(size);
}

// Answers whether the whole of a section, the bytes behind its last whole record among them,
// lies inside the file, as the document reads it: a size of 0 or less holds nothing to read.
bool section_whole(const std::uint8_t* data, std::size_t size, int entry)
{
    const std::int64_t offset = header_word(data, entry);
    const std::int64_t bytes = header_word(data, entry + 4);
    return bytes <= 0 || (offset >= 0 && offset + bytes <= static_cast<std::int64_t>(size));
}

// Turns the document back into a file, as pcgdump -r does, and checks that the file is the
// input's bytes.
void check_round_trip(const std::string& text, const std::uint8_t* data, std::size_t size)
{
    static const int doc_fd = memfd_create("pcgdump-fuzz-document", MFD_CLOEXEC);
    static const int file_fd = memfd_create("pcgdump-fuzz-file", MFD_CLOEXEC);
    fuzz_check(doc_fd >= 0 && file_fd >= 0, "the round trip's scratch files are made");
    fuzz_check(
        ftruncate(doc_fd, 0) == 0 && ftruncate(file_fd, 0) == 0 &&
            pwrite(doc_fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) &&
            lseek(doc_fd, 0, SEEK_SET) == 0,
        "the document goes into its scratch file");
    fuzz_check(revert_into(doc_fd, "fuzz-input.json", file_fd) == revert_written,
               "pcgdump -r accepts the document");
    struct stat status {};
    fuzz_check(fstat(file_fd, &status) == 0 && static_cast<std::size_t>(status.st_size) == size,
               "pcgdump -r gives a file of the input's size");
    std::string bytes(size, '\0');
    fuzz_check(pread(file_fd, bytes.data(), size, 0) == static_cast<ssize_t>(size) &&
                   std::memcmp(bytes.data(), data, size) == 0,
               "pcgdump -r gives the input's bytes back");
}

// Runs the JSON path on the input and checks what it printed.
void check_json(const std::uint8_t* data, std::size_t size)
{
    pcg_stream = open_input_stream(data, size);
    capture_begin();
    const int status = dump_file(pcgdump::OutputForm::json);
    fuzz_check(out_flush() == 0, "the JSON document is written without an error");
    const std::string& text = capture_end();
    (void)std::fclose(pcg_stream);
    pcg_stream = nullptr;

    const bool is_pcg = size >= pcg_header_size && std::memcmp(data, pcg_magic, 4) == 0;
    if (!is_pcg) {
        fuzz_check(status == exit_no_report && text.empty(),
                   "a file without a header and the magic has no document");
        return;
    }
    fuzz_check(pcgdump::json_syntax_ok(text.data(), text.size()),
               "the JSON document parses as strict JSON");
    const bool complete = section_whole(data, size, names_entry) &&
                          section_whole(data, size, drums_entry) &&
                          section_whole(data, size, programs_entry);
    fuzz_check(status == (complete ? exit_complete : exit_incomplete),
               "the document is complete exactly when every section lies inside the file");
    check_round_trip(text, data, size);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    fuzz_start_up();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pcg_path = "fuzz-input.pcg";
    pcg_stream = open_input_stream(data, size);
    const int status = dump_file();
    (void)std::fclose(pcg_stream);
    pcg_stream = nullptr;
    fuzz_check(out_flush() == 0, "the report is written to /dev/null without an error");

    const bool is_pcg = size >= pcg_header_size && std::memcmp(data, pcg_magic, 4) == 0;
    if (!is_pcg) {
        fuzz_check(status == exit_no_report, "a file without a header and the magic has no report");
        check_json(data, size);
        return 0;
    }
    fuzz_check(std::memcmp(pcg_header.bytes, data, pcg_header_size) == 0,
               "the header holds the file's first 88 bytes");
    const std::int64_t unlimited = INT32_MAX;
    const bool complete =
        section_readable(data, size, names_entry, program_name_size, 64) &&
        section_readable(data, size, drums_entry, drum_entry_size, unlimited) &&
        section_readable(data, size, programs_entry, program_record_size, unlimited);
    fuzz_check(status == (complete ? exit_complete : exit_incomplete),
               "the report is complete exactly when every listed record lies inside the file");
    check_json(data, size);

    // The page of the same file, which reads the sections in another order and ahead of them
    // the file's size, has the report's status.
    pcg_stream = open_input_stream(data, size);
    fuzz_check(is_pcg_file(pcg_stream, &pcg_header) == 1, "the page's file is a PCG file");
    pcgdump::FileOutcome page_outcome;
    const int page_status =
        pcgdump::run_status(pcgdump::write_html(pcgdump::Selection{}, page_outcome), false);
    (void)std::fclose(pcg_stream);
    pcg_stream = nullptr;
    fuzz_check(out_flush() == 0, "the page is written to /dev/null without an error");
    fuzz_check(page_status == status, "the page has the report's exit status");
    return 0;
}
