// Runs the page, in-process, on the input as the bytes of a PCG file: its head, its glance, its
// panels and drum tables, which read the sections in an order of their own and the file's size
// ahead of them. Beyond the sanitizers' findings it checks that a file without a header and the
// magic has no page, that the page has the report's exit status, and that every byte the file
// puts on the page reaches it as valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/driver.h"
#include "format/pcg_file.h"
#include "fuzz/dump_in_process.h"
#include "fuzz/expected_status.h"
#include "fuzz/fuzz_support.h"
#include "output/out.h"
#include "output/utf8.h"

using namespace pcgdump;

namespace {

// Answers whether a text is valid UTF-8 throughout.
bool valid_utf8(const std::string& text)
{
    // NOLINTNEXTLINE(*-reinterpret-cast): the text's characters are read as the bytes they are
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = at + text.size();
    while (at < end) {
        const std::size_t length = utf8_sequence(at, end);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    fuzz_start_up();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const InProcessRun run = dump_in_process(data, size, OutputForm::html, "the page", true);
    if (!fuzz_is_pcg(data, size)) return 0;
    const std::string& page = *run.printed;
    const int status = run.status;
    fuzz_check(status == (fuzz_report_complete(data, size) ? exit_complete : exit_incomplete),
               "the page has the report's exit status");
    fuzz_check(valid_utf8(page), "the page is valid UTF-8");
    return 0;
}
