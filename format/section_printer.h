// The one loop of a form over an open file's sections: the sections the selection chooses, in
// the file's order, each record read through the one section reader and handed to the form's
// printer, the program records the selection leaves out read and passed over, and the drum
// entries grouped into kits. A form is a printer of these calls; it never reads the file itself.
//
//   void begin()                                           before the first section
//   void section(const FormSection& section)               as a chosen section begins
//   void record(const FormSection& section, std::int32_t index, const std::uint8_t* bytes)
//                                                          a chosen name or program record
//   void begin_kit(std::int32_t kit)                       the drum entries, kit by kit, as
//   void entry(std::int32_t index, KitPlace place, const std::uint8_t* bytes)
//   void end_kit()                                         group_drum_kits hands them on
//   SectionOutcome end_section(const FormSection& section, SectionReader& reader)
//                                                          after its records: what it came to
//   void end(const FileOutcome& outcome)                   after the last section
//
// The printer is a template parameter, so that its calls are inlined: no virtual call and no
// heap. A form that shows its parts in an order other than the file's (the page) runs the loop
// once for each part, with the selection narrowed to the sections that part shows.
#pragma once

#include <cstdint>
#include <limits>

#include "format/kit_grouping.h"
#include "format/pcg_file.h"
#include "format/pcg_format.h"
#include "format/section_reader.h"
#include "format/selection.h"

namespace pcgdump {

// What a printer is told of a section.
struct FormSection {
    int number;          // its place in the directory: 0 names, 1 drums, 2 programs
    PcgSection section;  // from the header's directory
    std::int32_t count;  // the records the loop reads: those its size makes room for, or a limit
    std::size_t record_size;
};

// Answers the section at this place of the directory, as the header has it, with at most limit
// of the records its size makes room for.
inline FormSection form_section(const PcgHeader& header, int number,
                                std::int32_t limit = std::numeric_limits<std::int32_t>::max())
{
    const int size = section_record_sizes[number];
    const PcgSection section = pcg_section(header, section_entries[number]);
    const std::int32_t count = section_count(section, size);
    return FormSection{number, section, count < limit ? count : limit,
                       static_cast<std::size_t>(size)};
}

// The calls a printer need not make its own, for a form that shows some sections alone: each
// does nothing. Every printer says what a section came to in its own end_section.
struct FormPrinter {
    static void begin() {}
    static void section(const FormSection& /*section*/) {}
    static void record(const FormSection& /*section*/, std::int32_t /*index*/,
                       const std::uint8_t* /*bytes*/)
    {
    }
    static void begin_kit(std::int32_t /*kit*/) {}
    static void entry(std::int32_t /*index*/, KitPlace /*place*/, const std::uint8_t* /*bytes*/) {}
    static void end_kit() {}
    static void end(const FileOutcome& /*outcome*/) {}
};

// Reads one section of the file through block and hands its records to the printer; answers
// what the printer says the section came to.
template <class Printer>
SectionOutcome print_section(const PcgFile& file, const FormSection& section,
                             const Selection& selection, SectionBlock& block, Printer& printer)
{
    SectionReader reader;
    printer.section(section);
    if (start_section(reader, block, file.stream, section.section, section.record_size,
                      section.count)) {
        if (section.number == 1) {
            (void)group_drum_kits(reader, section.count, printer);
        } else {
            for (std::int32_t index = 0; index < section.count; ++index) {
                const std::uint8_t* const bytes = next_record(reader);
                if (bytes == nullptr) break;
                if (section.number == 2 && !shows_program(selection, index)) continue;
                printer.record(section, index, bytes);
            }
        }
    }
    return printer.end_section(section, reader);
}

// The number of sections a file's directory lists, walked in this order by every form.
inline constexpr int section_kinds = 3;

// Answers whether the selection chooses the section at this place of the directory.
constexpr bool section_chosen(const Selection& selection, int number)
{
    return number == 0 ? selection.names : number == 1 ? selection.drums : selection.programs;
}

// Hands the printer every section of the file that the selection chooses, in the file's order,
// each whatever became of the one before it, reading them through block; answers what each came
// to. A form that lists only the names of the normal programs reads no more than names_limit
// name records.
template <class Printer>
FileOutcome print_sections(const PcgFile& file, const Selection& selection, SectionBlock& block,
                           Printer& printer,
                           std::int32_t names_limit = std::numeric_limits<std::int32_t>::max())
{
    FileOutcome outcome = shown_outcome(selection);
    SectionOutcome* const outcomes[section_kinds] = {&outcome.names, &outcome.drums,
                                                     &outcome.programs};
    printer.begin();
    for (int number = 0; number < section_kinds; ++number) {
        if (!section_chosen(selection, number)) continue;
        const std::int32_t limit =
            number == 0 ? names_limit : std::numeric_limits<std::int32_t>::max();
        *outcomes[number] = print_section(file, form_section(file.header, number, limit), selection,
                                          block, printer);
    }
    printer.end(outcome);
    return outcome;
}

}  // namespace pcgdump
