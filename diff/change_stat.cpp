// The comparison as a summary, `pcgdump --diff --stat`: a line for each record that changed,
// its place and name and how many of its fields changed, and a last line with the counts, as
// `git diff --stat` sums up files:
//
//    names D12 Grand 2    | 1 field
//    D23 PipeOrgan        | 3 fields
//    D88 Init             | added
//    D11 A.Piano 2        | moved from D12
//    4 records changed, 4 fields, 1 added, 1 moved
//
// The changes come in file order, a record's one after another, so a record's line is printed
// when the next record's first change comes, or at the end.
#include <cstring>

#include "diff/change_printer.h"

namespace pcgdump {

namespace {

// The record whose changes are being counted, and the counts of the whole comparison.
struct StatState {
    bool open;            // a record's changes are being counted
    DiffSection section;  // its section
    std::int32_t index;   // its index; the bytes outside the records are one line
    bool tail;
    char where[32];  // its place and name as the line shows them
    char name[48];
    int fields;          // its changes of fields, parts and bytes
    char what[40];       // or what became of it whole: "added", "moved from D12"
    int records;         // the records that changed
    int fields_changed;  // their changes of fields, parts and bytes
    int added;
    int removed;
    int moved;
    int copied;
};

StatState stat_state;

// Prints the line of the record being counted, if any.
void close_record()
{
    StatState& s = stat_state;
    if (!s.open) return;
    char place[96];
    if (s.name[0] != '\0')
        (void)format_into(place, sizeof place, "%s %s", s.where, s.name);
    else
        (void)format_into(place, sizeof place, "%s", s.where);
    if (s.what[0] != '\0')
        out_printf(" %-20s | %s\n", place, s.what);
    else
        out_printf(" %-20s | %d field%s\n", place, s.fields, s.fields == 1 ? "" : "s");
    s.open = false;
}

// Starts counting the changes of the site's record, once its line is not the one being counted.
void take_site(const ChangeSite& site)
{
    StatState& s = stat_state;
    const bool outside = site.section == DiffSection::outside;
    if (s.open && s.section == site.section && s.tail == site.tail &&
        (outside || s.index == site.index))
        return;
    close_record();
    s.open = true;
    s.section = site.section;
    s.index = site.index;
    s.tail = site.tail;
    s.fields = 0;
    s.what[0] = '\0';
    site_where(s.where, sizeof s.where, site);
    site_name(s.name, sizeof s.name, site);
    ++s.records;
}

void stat_begin(const char* /*old_path*/, const char* /*new_path*/) { stat_state = StatState{}; }

// A change of a field, a part or a byte of the record.
void count_change(const ChangeSite& site)
{
    take_site(site);
    ++stat_state.fields;
    ++stat_state.fields_changed;
}

void stat_field(const ChangeSite& site, const Field* /*block*/, const Field& /*field*/)
{
    count_change(site);
}

void stat_part(const ChangeSite& site, const FieldView& /*was*/, const FieldView& /*now*/,
               const FieldPart& /*part*/)
{
    count_change(site);
}

void stat_byte(const ChangeSite& site, int /*offset*/, const Field* /*container*/)
{
    count_change(site);
}

void stat_record(const ChangeSite& site)
{
    const bool added = site.new_record != nullptr;
    // The bytes outside the records that one file alone holds count as bytes of their line.
    if (site.section == DiffSection::outside) {
        take_site(site);
        stat_state.fields += site.count;
        stat_state.fields_changed += site.count;
        return;
    }
    take_site(site);
    (void)format_into(stat_state.what, sizeof stat_state.what, "%s", added ? "added" : "removed");
    ++(added ? stat_state.added : stat_state.removed);
}

void stat_moved(const ChangeSite& site, std::int32_t from, bool copied)
{
    take_site(site);
    ChangeSite source = site;
    source.index = from;
    char was[32];
    site_where(was, sizeof was, source);
    (void)format_into(stat_state.what, sizeof stat_state.what, "%s from %s",
                      copied ? "copied" : "moved", was);
    ++(copied ? stat_state.copied : stat_state.moved);
}

void stat_end(const DiffOutcome& /*outcome*/)
{
    close_record();
    const StatState& s = stat_state;
    if (s.records == 0) return;
    out_printf(" %d record%s changed, %d field%s", s.records, s.records == 1 ? "" : "s",
               s.fields_changed, s.fields_changed == 1 ? "" : "s");
    if (s.added > 0) out_printf(", %d added", s.added);
    if (s.removed > 0) out_printf(", %d removed", s.removed);
    if (s.moved > 0) out_printf(", %d moved", s.moved);
    if (s.copied > 0) out_printf(", %d copied", s.copied);
    out_printf("\n");
}

}  // namespace

const ChangePrinter stat_change_printer = {stat_begin,  stat_field, stat_part, stat_byte,
                                           stat_record, stat_moved, stat_end};

}  // namespace pcgdump
