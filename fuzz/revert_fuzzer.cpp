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
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/driver.h"
#include "format/file_io.h"
#include "format/pcg_file.h"
#include "format/pcg_format.h"
#include "fuzz/fuzz_support.h"
#include "json/json.h"
#include "output/out.h"
#include "revert/file_output.h"
#include "revert/json_input.h"
#include "revert/json_parse.h"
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
int compare_fd = -1;  // a document read for the comparison of the two documents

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

// A document flattened: each value that is no object or array under its JSON Pointer, typed
// ("i" a number, "s" a string, "b" a flag, "n" null), and each array's length under its pointer
// with "/#" behind it.
using Flat = std::map<std::string, std::string>;

// The events of -r's own reader, flattening a document as it streams.
class Flattener final : public JsonEvents {
public:
    explicit Flattener(Flat& flat) : flat_(flat) {}

    bool on_null() override { return leaf("n"); }
    bool on_bool(bool value) override { return leaf(value ? "b1" : "b0"); }
    bool on_integer(std::int64_t value) override { return leaf("i" + std::to_string(value)); }
    bool on_large_integer(std::uint64_t value) override
    {
        return leaf("i" + std::to_string(value));
    }
    bool on_double(double /*value*/) override { return leaf("d"); }
    bool on_string(const char* text, std::size_t length) override
    {
        return leaf("s" + std::string(text, length));
    }
    bool on_key(const char* text, std::size_t length) override
    {
        key_.assign(text, length);
        return true;
    }
    bool on_start_object() override { return open(false); }
    bool on_end_object() override { return close(); }
    bool on_start_array() override { return open(true); }
    bool on_end_array() override { return close(); }

private:
    struct Level {
        std::string pointer;
        bool array = false;
        std::int64_t items = 0;
    };

    // Answers the pointer of the value that comes next.
    std::string next_pointer()
    {
        if (levels_.empty()) return "";
        Level& level = levels_.back();
        if (level.array) return level.pointer + "/" + std::to_string(level.items++);
        return level.pointer + "/" + key_;
    }
    bool leaf(std::string value)
    {
        flat_[next_pointer()] = std::move(value);
        return true;
    }
    bool open(bool array)
    {
        Level level;
        level.pointer = next_pointer();
        level.array = array;
        levels_.push_back(std::move(level));
        return true;
    }
    bool close()
    {
        if (levels_.back().array)
            flat_[levels_.back().pointer + "/#"] = "i" + std::to_string(levels_.back().items);
        levels_.pop_back();
        return true;
    }

    Flat& flat_;
    std::vector<Level> levels_;
    std::string key_;
};

// The reader's input, kept out of the stack: it holds a large block.
JsonInput flat_input;

// Flattens the document that a scratch file holds.
Flat flatten(int fd, const void* bytes, std::size_t size)
{
    refill(fd, bytes, size);
    Flat flat;
    Flattener events(flat);
    flat_input.reset(fd);
    const JsonParseResult parsed = parse_json(flat_input, events);
    fuzz_check(parsed.error == nullptr, "a document -r took, and the file's, are JSON");
    return flat;
}

// Answers whether a pointer is one the comparison passes over: the bytes that fields override,
// what names the document or the run rather than the file, the runs outside the records, which
// the writer may cut otherwise; where sections were laid out again, their directory and the
// counts read of the old file too.
bool passed_over(const std::string& pointer, bool laid_out_again)
{
    std::string_view rest(pointer);
    while (!rest.empty()) {
        rest.remove_prefix(1);
        const std::string_view key = rest.substr(0, rest.find('/'));
        rest.remove_prefix(key.size());
        if (key == "raw" || key == "path" || key == "version" || key == "outside") return true;
        if (key.size() > 4 && key.substr(key.size() - 4) == "_raw") return true;
        if (laid_out_again && (key == "header" || key == "read")) return true;
    }
    return false;
}

// Answers whether a pointer is a part, or a part's value or label, of a bit field whose value the
// document gives too: where that value differs from the record's raw byte it wins, and parts
// that agree with the raw byte are left as they were given, unwritten.
bool part_beside_value(const Flat& flat, const std::string& pointer)
{
    for (std::size_t slash = pointer.find('/', 1); slash != std::string::npos;
         slash = pointer.find('/', slash + 1)) {
        const std::string field = pointer.substr(0, slash);
        const std::size_t end = pointer.find('/', slash + 1);
        const std::string_view below = std::string_view(pointer).substr(
            slash + 1, end == std::string::npos ? std::string::npos : end - slash - 1);
        if (below != "value" && below != "label" && flat.contains(field + "/value")) return true;
    }
    return false;
}

// Answers whether a pointer is the value, or the value's label, of a bit field whose parts the
// document gives too, each of them as the file has it: where that value is the record's raw
// byte, the parts given beside it are what is written.
bool value_beside_parts(const Flat& given, const Flat& read, const std::string& pointer)
{
    const std::string_view key = std::string_view(pointer).substr(pointer.rfind('/') + 1);
    if (key != "value" && key != "label") return false;
    const std::string field = pointer.substr(0, pointer.size() - key.size());
    bool parts = false;
    for (auto at = given.lower_bound(field);
         at != given.end() && std::string_view(at->first).starts_with(field); ++at) {
        const std::string_view below = std::string_view(at->first).substr(field.size());
        const std::string_view part = below.substr(0, below.find('/'));
        if (part == "value" || part == "label") continue;
        const auto there = read.find(at->first);
        if (there == read.end()) return false;
        const std::string& value = at->second;
        const std::string& back = there->second;
        const bool same = value[0] == 's' && back[0] == 's'
                              ? label_form(std::string_view(value).substr(1)) ==
                                    label_form(std::string_view(back).substr(1))
                              : value == back;
        if (!same) return false;
        parts = true;
    }
    return parts;
}

// Answers a number the flattened document holds, or -1.
std::int64_t flat_number(const Flat& flat, const std::string& pointer)
{
    const auto found = flat.find(pointer);
    if (found == flat.end() || found->second.empty() || found->second[0] != 'i') return -1;
    return std::stoll(found->second.substr(1));
}

// Checks that the document of the file written says what the document read did.
void says_what_was_read(const std::uint8_t* data, std::size_t size, const std::string& document)
{
    const Flat given = flatten(compare_fd, data, size);
    const Flat read = flatten(compare_fd, document.data(), document.size());
    std::int64_t entries = 0;
    for (std::int64_t kit = 0;; ++kit) {
        const std::int64_t count =
            flat_number(given, "/drums/kits/" + std::to_string(kit) + "/entries/#");
        if (count < 0) break;
        entries += count;
    }
    const bool laid_out_again =
        flat_number(given, "/names/records/#") != flat_number(given, "/names/read") ||
        entries != flat_number(given, "/drums/read") ||
        flat_number(given, "/programs/records/#") != flat_number(given, "/programs/read");
    for (const auto& [pointer, value] : given) {
        if (passed_over(pointer, laid_out_again) || part_beside_value(given, pointer) ||
            value_beside_parts(given, read, pointer))
            continue;
        const auto there = read.find(pointer);
        fuzz_check(there != read.end(), "a value of the document is in the file's");
        const std::string& back = there->second;
        const std::string_view key = std::string_view(pointer).substr(pointer.rfind('/') + 1);
        if (key == "label" && value[0] == 's')
            fuzz_check(back[0] == 's' && label_form(std::string_view(value).substr(1)) ==
                                             label_form(std::string_view(back).substr(1)),
                       "a label of the document is the file's, but for case and blanks");
        else if (key == "name" && value[0] == 's')
            fuzz_check(value.substr(0, value.find('\0')) == back,
                       "a name of the document is the file's, up to its first NUL");
        else
            fuzz_check(value == back, "a value of the document is the file's");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    fuzz_start_up();
    doc_fd = fuzz_scratch_file("pcgdump-fuzz-document");
    file_fd = fuzz_scratch_file("pcgdump-fuzz-file");
    again_fd = fuzz_scratch_file("pcgdump-fuzz-again");
    compare_fd = fuzz_scratch_file("pcgdump-fuzz-compare");
    fuzz_check(doc_fd >= 0 && file_fd >= 0 && again_fd >= 0 && compare_fd >= 0,
               "the scratch files are made");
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
