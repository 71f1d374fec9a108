// pcgdump -r of the demo's document edited in one field, for every field and every decoded part
// of the field model's name record, drum entry and program record (with both oscillator blocks):
// by value, and by label where the field or part has one. The file that comes back differs from
// the demo in that field's bytes alone, and pcgdump --diff names exactly that one change.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "format/field_model.h"
#include "tests/run_tool.h"

namespace {

using pcgdump::Field;
using pcgdump::FieldPart;
using pcgdump::FieldPlace;
using pcgdump::FieldType;
using pcgdump::LabelKind;
using pcgdump::PartKind;
using Json = nlohmann::ordered_json;

// The record each section's edits go to: a name, the second drum of Dr7, and D12, a
// double-oscillator program, so that every field the report shows is shown.
constexpr int name_index = 3;
constexpr int drum_index = 1;
constexpr int program_index = 1;

// One edit: where the field lies, what is written into the document, and what the comparison
// must name.
struct Edit {
    std::string what;     // the test's name for the case
    std::string section;  // "names", "drums" or "programs"
    std::string block;    // "osc1", "osc2" or "" for a field of the record itself
    std::string member;   // the field's member in the record
    std::string part;     // the part's member, or ""
    Json value;           // what the member (or the part's member) becomes
    std::string change;   // the comparison's field, or a prefix of it when prefix is set
    bool prefix = false;  // a bit field changed by its value may show as one of its parts
    int offset = 0;       // the field's bytes, from the record's first byte
    int width = 1;
};

// Names an edit in the test's output by its case.
void PrintTo(const Edit& edit, std::ostream* out) { *out << edit.what; }

// The demo's document, read once.
const Json& demo_document()
{
    static const Json document = Json::parse(run_pcgdump({"--json", demo_path()}).out);
    return document;
}

// Answers the JSON Pointer of the record an edit goes to.
Json::json_pointer record_of(const std::string& section)
{
    if (section == "names")
        return Json::json_pointer("/names/records/" + std::to_string(name_index));
    if (section == "drums")
        return Json::json_pointer("/drums/kits/0/entries/" + std::to_string(drum_index));
    return Json::json_pointer("/programs/records/" + std::to_string(program_index));
}

// Answers the lowest and highest value of a numeric field, as its type reads it.
std::pair<long, long> range_of(const Field& f)
{
    switch (f.type) {
    case FieldType::s8: return {-128, 127};
    case FieldType::u16le: return {0, 65535};
    case FieldType::s16le: return {-32768, 32767};
    case FieldType::bits: return {0, 255};
    default: return {0, f.mask};
    }
}

// Answers a value next to v inside the range.
long next_to(long v, std::pair<long, long> range) { return v < range.second ? v + 1 : v - 1; }

// Writes a field's value into a record buffer, as the format stores it.
void store(const Field& f, std::uint8_t* record, long value)
{
    auto* p = record + f.offset;
    const auto v = static_cast<unsigned long>(value);
    if (f.type == FieldType::u8) {
        const unsigned bits = static_cast<unsigned>(f.mask) << f.shift;
        p[0] = static_cast<std::uint8_t>((p[0] & ~bits) | ((v << f.shift) & bits));
    } else {
        for (int i = 0; i < f.width; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// Answers the label of a value at a place, or "" where the field shows none.
std::string label_of(const Field& f, FieldPlace place, long value)
{
    std::uint8_t record[pcgdump::program_record_size] = {};
    store(f, record, value);
    const char* label = pcgdump::field_label(f, record, place);
    return label != nullptr ? label : "";
}

// Answers a value other than v whose label no other value shows, with that label, or an empty
// label when the field has none to offer.
std::pair<long, std::string> labelled_value(const Field& f, FieldPlace place, long v)
{
    const auto [low, high] = range_of(f);
    for (long step = 1; step <= high - low; ++step) {
        const long candidate = low + (v - low + step) % (high - low + 1);
        const std::string label = label_of(f, place, candidate);
        if (label.empty() || label.find('?') != std::string::npos) continue;
        int shown = 0;
        for (long other = low; other <= high && shown < 2; ++other)
            if (label_of(f, place, other) == label) ++shown;
        if (shown == 1) return {candidate, label};
    }
    return {v, ""};
}

// Adds the edits of one field at its place.
void add_field_edits(std::vector<Edit>& edits, const std::string& section, const std::string& block,
                     const Field& f, FieldPlace place, int base, const Json& record)
{
    const Json& member = record[f.name];
    const std::string path = block.empty() ? f.name : block + "." + f.name;
    Edit edit{section + "_" + (block.empty() ? "" : block + "_") + f.name,
              section,
              block,
              f.name,
              "",
              nullptr,
              path,
              false,
              base + f.offset,
              f.width};
    switch (f.type) {
    case FieldType::text:
        edit.value = "Edited";
        edits.push_back(edit);
        return;
    case FieldType::raw: {
        std::string hex = member.get<std::string>();
        hex[1] = hex[1] == '0' ? '1' : '0';
        edit.value = hex;
        edit.change = "";  // an uninterpreted byte: the comparison names its raw field
        edit.prefix = true;
        edits.push_back(edit);
        return;
    }
    case FieldType::bits: {
        // By the whole value: the lowest bit of its first part flipped.
        const long v = member["value"].get<long>();
        const FieldPart& first = f.parts[0];
        const unsigned low =
            first.kind == PartKind::flag ? (first.mask & (~first.mask + 1U)) : 1U << first.shift;
        edit.what += "_value";
        edit.value = Json{{"value", v ^ low}};
        edit.prefix = true;
        edits.push_back(edit);
        if (f.label != LabelKind::none) {
            const auto [value, label] = labelled_value(f, place, v);
            Edit by_label = edit;
            by_label.what = edit.what.substr(0, edit.what.size() - 6) + "_label";
            by_label.value = Json{{"label", label}};
            if (!label.empty()) edits.push_back(by_label);
        }
        for (const FieldPart& part : f.parts) {
            Edit p = edit;
            p.what = edit.what.substr(0, edit.what.size() - 6) + "_" + part.name;
            p.part = part.name;
            // The comparison shows a bit field with a label of its own (an output pair) whole.
            p.change = f.label != LabelKind::none ? path : path + "." + part.name;
            p.prefix = false;
            const Json& given = member[part.name];
            if (part.kind == PartKind::sign) {
                const std::string sign = given.get<std::string>();
                p.value = sign == "0" ? "+" : (sign == "+" ? "-" : "0");
                edits.push_back(p);
                continue;
            }
            const bool object = given.is_object();
            const Json now = object ? given["value"] : given;
            Json next = part.kind == PartKind::flag
                            ? Json(!now.get<bool>())
                            : Json(next_to(now.get<long>(), {0, part.mask}));
            p.value = object ? Json{{"value", next}} : next;
            edits.push_back(p);
            if (part.label == LabelKind::none) continue;
            // By the part's label alone: the label the changed byte shows.
            auto byte = static_cast<std::uint8_t>(v);
            if (part.kind == PartKind::flag)
                byte = static_cast<std::uint8_t>(next.get<bool>() ? (byte | part.mask)
                                                                  : (byte & ~part.mask));
            else
                byte = static_cast<std::uint8_t>((byte & ~(part.mask << part.shift)) |
                                                 (next.get<long>() << part.shift));
            p.what += "_label";
            p.value = Json{{"label", pcgdump::part_label(part, byte)}};
            edits.push_back(p);
        }
        return;
    }
    default: break;
    }
    const bool object = member.is_object();
    const long v = object ? member["value"].get<long>() : member.get<long>();
    const long next = next_to(v, range_of(f));
    edit.value = object ? Json{{"value", next}} : Json(next);
    edits.push_back(edit);
    if (f.label == LabelKind::none) return;
    const auto [value, label] = labelled_value(f, place, v);
    if (label.empty()) return;
    Edit by_label = edit;
    by_label.what += "_label";
    by_label.value = Json{{"label", label}};
    edits.push_back(by_label);
}

// Every edit of the table, built from the field model's tables.
std::vector<Edit> all_edits()
{
    std::vector<Edit> edits;
    Json document = demo_document();
    for (const Field& f : pcgdump::name_record_layout.fields)
        add_field_edits(edits, "names", "", f, FieldPlace::record, 0, document[record_of("names")]);
    for (const Field& f : pcgdump::drum_entry_layout.fields)
        add_field_edits(edits, "drums", "", f, FieldPlace::record, 0, document[record_of("drums")]);
    const Json& program = document[record_of("programs")];
    for (const Field& f : pcgdump::program_record_layout.fields) {
        if (f.type != FieldType::block) {
            add_field_edits(edits, "programs", "", f, FieldPlace::record, 0, program);
            continue;
        }
        for (const Field& inner : f.layout->fields)
            add_field_edits(edits, "programs", f.name, inner, pcgdump::block_place(f), f.offset,
                            program[f.name]);
    }
    return edits;
}

// Answers the file offset of the record an edit goes to.
long record_offset(const Bytes& file, const std::string& section)
{
    auto at = [&file](int entry) { return static_cast<long>(pcgdump::le32s(file.data() + entry)); };
    if (section == "names") return at(pcgdump::names_entry) + name_index * 10L;
    if (section == "drums")
        return at(pcgdump::drums_entry) + drum_index * static_cast<long>(pcgdump::drum_entry_size);
    return at(pcgdump::programs_entry) + program_index * long{pcgdump::program_record_size};
}

class RevertEdit : public testing::TestWithParam<Edit> {};

TEST_P(RevertEdit, ChangesThatFieldAlone)
{
    const Edit& edit = GetParam();
    Json document = demo_document();
    Json& record = document[record_of(edit.section)];
    Json& holder = edit.block.empty() ? record : record[edit.block];
    if (edit.part.empty())
        holder[edit.member] = edit.value;
    else
        holder[edit.member][edit.part] = edit.value;
    // A normal program's kind follows its osc_mode, and the document must say it.
    if (edit.section == "programs" && edit.member == "osc_mode") {
        const bool single = edit.value.contains("label") ? edit.value["label"] == "Single"
                                                         : edit.value["value"] == 0;
        record["kind"] = single ? "single" : "double";
    }
    const std::string dumped = document.dump();
    const Bytes text(dumped.begin(), dumped.end());
    const TempFile doc(text);
    // The file -r writes takes the place of an empty one, which goes with the test.
    const TempFile written(Bytes{});
    const std::string& out = written.path();
    const ToolRun revert = run_pcgdump({"-r", "-o", out, doc.path()});
    ASSERT_EQ(revert.err, "");
    ASSERT_EQ(revert.status, 0);

    const Bytes before = demo_bytes();
    const Bytes after = read_bytes(out);
    ASSERT_EQ(after.size(), before.size());
    const long first = record_offset(before, edit.section) + edit.offset;
    int changed = 0;
    for (std::size_t at = 0; at < before.size(); ++at) {
        if (before[at] == after[at]) continue;
        ++changed;
        EXPECT_GE(static_cast<long>(at), first) << "byte " << at;
        EXPECT_LT(static_cast<long>(at), first + edit.width) << "byte " << at;
    }
    EXPECT_GT(changed, 0);

    const ToolRun diff = run_pcgdump({"--diff", "--json", demo_path(), out});
    const Json changes = Json::parse(diff.out)["changes"];
    ASSERT_EQ(changes.size(), 1U) << diff.out;
    const Json& change = changes[0];
    EXPECT_EQ(change["section"], edit.section);
    if (edit.change.empty()) {
        EXPECT_EQ(change["field"], edit.member);
    } else if (edit.prefix) {
        const std::string named = change["field"].get<std::string>();
        EXPECT_EQ(named.rfind(edit.change, 0), 0U) << named;
    } else {
        EXPECT_EQ(change["field"], edit.change);
    }
    EXPECT_EQ(diff.status, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryFieldAndPart, RevertEdit, testing::ValuesIn(all_edits()),
                         [](const testing::TestParamInfo<Edit>& param) {
                             return param.param.what;
                         });

}  // namespace
