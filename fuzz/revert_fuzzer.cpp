// Reads the input as a JSON document for pcgdump -r, in-process: whatever the bytes, the reading
// ends in a file written or a refusal, with no fault, and the same one whether the records the
// document holds as --json wrote them are taken whole or every record is read member by member.
// A document it accepts gives a file whose own JSON document it accepts again, and that second
// document gives the same file back; and that second document says what the first did: every
// value the first gives is the second's (a label in any case, padded or not, a name up to its
// first NUL), but for the bytes that fields override (raw), the runs outside the records (which
// the writer may cut otherwise) and, where records were added or removed, the directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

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

// Answers a label as -r compares it: without the blanks around it, in upper case.
std::string label_form(std::string_view label)
{
    while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
    while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
    std::string form(label);
    for (char& c : form) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return form;
}

// Answers whether a member is one the comparison passes over: bytes that fields override, and
// what names the document or the run rather than the file.
bool passed_over(std::string_view key, bool laid_out_again)
{
    if (key == "raw" || key == "path" || key == "version" || key == "outside") return true;
    if (key.size() > 4 && key.substr(key.size() - 4) == "_raw") return true;
    // Sections laid out again have a new directory, and a read count of the new file's.
    return laid_out_again && (key == "header" || key == "read" || key == "complete");
}

// Answers an object's member, which the document has.
const rapidjson::Value& member_of(const rapidjson::Value& object, const char* key)
{
    fuzz_check(object.IsObject(), "a document's section is an object");
    const auto found = object.FindMember(key);
    fuzz_check(found != object.MemberEnd(), "a document's section has its members");
    return found->value;
}

// Checks that `given`, a value of the document -r read, is what `read` says, the same place of
// the document of the file it wrote.
// NOLINTNEXTLINE(misc-no-recursion): the nesting is bounded, as -r refuses a deeper document
void same_values(const rapidjson::Value& given, const rapidjson::Value& read, std::string_view key,
                 bool laid_out_again)
{
    if (given.IsObject()) {
        fuzz_check(read.IsObject(), "an object of the document is one in the file's");
        for (const auto& member : given.GetObject()) {
            const std::string_view name(member.name.GetString(), member.name.GetStringLength());
            if (passed_over(name, laid_out_again)) continue;
            const auto there = read.FindMember(member.name);
            fuzz_check(there != read.MemberEnd(), "a member of the document is in the file's");
            same_values(member.value, there->value, name, laid_out_again);
        }
    } else if (given.IsArray()) {
        fuzz_check(read.IsArray() && read.Size() == given.Size(),
                   "an array of the document is one of as many in the file's");
        for (rapidjson::SizeType i = 0; i < given.Size(); ++i)
            same_values(given[i], read[i], key, laid_out_again);
    } else if (given.IsString()) {
        fuzz_check(read.IsString(), "a string of the document is one in the file's");
        const std::string_view text(given.GetString(), given.GetStringLength());
        const std::string_view back(read.GetString(), read.GetStringLength());
        if (key == "label")
            fuzz_check(label_form(text) == label_form(back),
                       "a label of the document is the file's, but for case and blanks");
        else if (key == "name")
            fuzz_check(text.substr(0, text.find('\0')) == back,
                       "a name of the document is the file's, up to its first NUL");
        else
            fuzz_check(text == back, "a string of the document is the file's");
    } else if (given.IsInt64()) {
        fuzz_check(read.IsInt64() && read.GetInt64() == given.GetInt64(),
                   "a number of the document is the file's");
    } else if (given.IsBool()) {
        fuzz_check(read.IsBool() && read.GetBool() == given.GetBool(),
                   "a flag of the document is the file's");
    }
}

// Answers the records a section of the document holds: a kit's entries counted one by one.
std::int64_t records_held(const rapidjson::Value& section)
{
    if (section.HasMember("records")) return member_of(section, "records").Size();
    std::int64_t entries = 0;
    for (const auto& kit : member_of(section, "kits").GetArray())
        entries += member_of(kit, "entries").Size();
    return entries;
}

// Checks that the document of the file written says what the document read did.
void says_what_was_read(const std::uint8_t* data, std::size_t size, const std::string& document)
{
    rapidjson::Document given;
    rapidjson::Document read;
    given.Parse(reinterpret_cast<const char*>(data), size);  // NOLINT(*-reinterpret-cast)
    read.Parse(document.data(), document.size());
    fuzz_check(!given.HasParseError() && !read.HasParseError(), "both documents are JSON");
    bool laid_out_again = false;
    for (const char* name : {"names", "drums", "programs"}) {
        const rapidjson::Value& section = member_of(given, name);
        laid_out_again =
            laid_out_again || records_held(section) != member_of(section, "read").GetInt64();
    }
    same_values(given, read, "", laid_out_again);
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
    says_what_was_read(data, size, document);

    refill(doc_fd, document.data(), document.size());
    refill(again_fd, nullptr, 0);
    fuzz_check(
        revert_into(doc_fd, "fuzz-output.json", again_fd, json_record_text) == revert_written,
        "the document of the file that a document gave is accepted");
    fuzz_check(contents(again_fd) == file, "that document gives the same file back");
    return 0;
}
