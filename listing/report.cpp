#include "format/pcg_file.h"
#include "format/section_printer.h"
#include "listing/listing.h"
#include "output/out.h"
#include "output/terminal.h"

namespace pcgdump {

namespace {

// The block the listings read their sections into, one listing after another.
SectionBlock section_block;

// The report as a printer of the file's sections: its title, then each chosen section under
// its own title, the names four to a line, a line for each drum entry under its kit's heading,
// and the blocks of each program chosen.
class ReportPrinter {
public:
    ReportPrinter(const PcgFile& input, bool with_path) : file(input), titled(with_path) {}

    void begin() const
    {
        if (!titled) {
            out_printf("\nKORG PCG file\n\n");
            return;
        }
        // The path is the user's text, which a terminal is shown as safely as the file's.
        if (out_masks_control_bytes)
            out_printf("\nKORG PCG file %s\n\n", shown_text(file.path).text);
        else
            out_printf("\nKORG PCG file %s\n\n", file.path);
    }

    static void section(const FormSection& section)
    {
        if (section.number == 0)
            print_names_title(section);
        else if (section.number == 1)
            print_drums_title(section);
        else
            print_programs_title(section);
    }

    static void record(const FormSection& section, std::int32_t index, const std::uint8_t* bytes)
    {
        if (section.number == 0)
            print_name(index, bytes);
        else
            print_program(index, bytes);
    }

    static void begin_kit(std::int32_t kit) { print_kit_heading(kit); }

    static void entry(std::int32_t /*index*/, KitPlace place, const std::uint8_t* bytes)
    {
        print_drum_entry(place.slot, bytes);
    }

    static void end_kit() {}

    // The names' last line ends once every name listed has been read; a short read leaves it
    // open, and the next listing's title follows on it. A program record cut short prints
    // nothing, and the report ends with the one before it.
    static SectionOutcome end_section(const FormSection& section, const SectionReader& reader)
    {
        if (section.number == 0 && complete(reader.outcome)) out_printf("\n");
        return reader.outcome;
    }

    static void end(const FileOutcome& /*outcome*/) {}

private:
    const PcgFile& file;
    bool titled;  // the title names the file's path
};

// Prints the report, its title with the file's path or without.
bool print_report(const PcgFile& file, const Selection& selection, FileOutcome& outcome,
                  bool titled)
{
    // Every chosen listing runs, whatever became of the one before it; only the 64 normal
    // programs are named, the drum programs' names skipped.
    ReportPrinter printer(file, titled);
    outcome = print_sections(file, selection, section_block, printer, normal_program_count);
    return complete(outcome);
}

}  // namespace

bool write_report(const PcgFile& file, const Selection& selection, FileOutcome& outcome)
{
    return print_report(file, selection, outcome, true);
}

bool write_report_untitled(const PcgFile& file, const Selection& selection, FileOutcome& outcome)
{
    return print_report(file, selection, outcome, false);
}

}  // namespace pcgdump
