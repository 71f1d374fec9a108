// Reads the input as a JSON document for pcgdump -r, in-process: whatever the bytes, the reading
// ends in a file written or a refusal, with no fault, and the same one whether the records the
// document holds as --json wrote them are taken whole or every record is read member by member.
// A document it accepts gives a file whose own JSON document it accepts again, and that second
// document gives the same file back.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "format/file_io.h"
#include "format/pcg_file.h"
#include "format/pcg_format.h"
#include "fuzz/fuzz_support.h"
#include "json/json.h"
#include "output/out.h"
#include "revert/file_output.h"
#include "revert/revert.h"

using namespace pcgdump;

namespace {

// The largest file whose document the entry makes again; a document may give a file a size far
// beyond its bytes, which the file then holds as zeros.
constexpr off_t largest_file = off_t{1} << 20;

// The scratch files: the document, the file it gives, and the file its document gives.
int doc_fd = -1;
int file_fd = -1;
int again_fd = -1;

// Empties a scratch file and writes the bytes into it, leaving it at its start.
void refill(int fd, const void* bytes, std::size_t size)
{
    fuzz_check(set_file_size(fd, 0) && lseek(fd, 0, SEEK_SET) == 0, "a scratch file empties");
    fuzz_check(size == 0 || write_all(fd, static_cast<const std::uint8_t*>(bytes), size),
               "a scratch file takes the bytes");
    fuzz_check(lseek(fd, 0, SEEK_SET) == 0, "a scratch file goes back to its start");
}

// Answers the bytes of a scratch file.
std::vector<std::uint8_t> contents(int fd)
{
    struct stat status {};
    fuzz_check(fstat(fd, &status) == 0, "a scratch file tells its size");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
    fuzz_check(read_at(fd, bytes.data(), bytes.size(), 0) == bytes.size(),
               "a scratch file is read whole");
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    fuzz_start_up();
    doc_fd = fuzz_scratch_file("pcgdump-fuzz-document");
    file_fd = fuzz_scratch_file("pcgdump-fuzz-file");
    again_fd = fuzz_scratch_file("pcgdump-fuzz-again");
    fuzz_check(doc_fd >= 0 && file_fd >= 0 && again_fd >= 0, "the scratch files are made");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    refill(doc_fd, data, size);
    refill(file_fd, nullptr, 0);
    const int status = revert_into(doc_fd, "fuzz-input.json", file_fd, json_record_text);
    fuzz_check(status == revert_written || status == revert_refused,
               "a document is turned into a file or refused");
    fuzz_check(lseek(doc_fd, 0, SEEK_SET) == 0, "the document goes back to its start");
    refill(again_fd, nullptr, 0);
    fuzz_check(revert_into(doc_fd, "fuzz-input.json", again_fd) == status,
               "reading every record member by member comes to the same");
    if (status != revert_written) return 0;
    const std::vector<std::uint8_t> file = contents(file_fd);
    fuzz_check(contents(again_fd) == file, "and to the same file");
    if (static_cast<off_t>(file.size()) > largest_file) return 0;

    // The file's own document, made in-process as --json makes it.
    PcgFile input;
    input.path = "fuzz-output.pcg";
    input.stream = open_input_stream(file.data(), file.size());
    capture_begin();
    const int dumped = dump_file(input, OutputForm::json);
    fuzz_check(out_flush() == 0, "the file's document is written without an error");
    const std::string& document = capture_end();
    (void)std::fclose(input.stream);
    fuzz_check(dumped == exit_complete || dumped == exit_incomplete,
               "the file that a document gives is a PCG file");

    refill(doc_fd, document.data(), document.size());
    refill(again_fd, nullptr, 0);
    fuzz_check(
        revert_into(doc_fd, "fuzz-output.json", again_fd, json_record_text) == revert_written,
        "the document of the file that a document gave is accepted");
    fuzz_check(contents(again_fd) == file, "that document gives the same file back");
    return 0;
}
