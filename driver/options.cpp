#include "driver/options.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "output/out.h"
#include "output/terminal.h"

namespace pcgdump {

namespace {

// Answers the run's selection with the listings cleared the first time one is named, so that
// naming any listing shows only the named ones.
Selection& chosen_listings(Options& options)
{
    if (!options.listing_chosen) {
        options.selection.names = false;
        options.selection.drums = false;
        options.selection.programs = false;
        options.listing_chosen = true;
    }
    return options.selection;
}

// The options' effects, each in the form of OptionRow::apply, so that a row names its own.

// Adds one listing to those shown.
template <bool Selection::*listing>
bool show_listing(Options& options, const char* /*argument*/)
{
    chosen_listings(options).*listing = true;
    return true;
}

// Answers whether a text that is no program label looks like one gone wrong ("D19", "Dr?",
// "Dr7/", "--names"), rather than like a program's name: a D and up to three more characters,
// none a letter but the second, or a slash, or a leading '-', or nothing.
bool looks_like_label(const char* text)
{
    if (text[0] == '\0' || text[0] == '-' || std::strchr(text, '/') != nullptr) return true;
    const std::size_t length = std::strlen(text);
    if (upper_case(text[0]) != 'D' || length > 4) return false;
    for (std::size_t i = 2; i < length; ++i)
        if (upper_case(text[i]) >= 'A' && upper_case(text[i]) <= 'Z') return false;
    return true;
}

// Adds a program, named by its label ("D23"), by its label and index ("Dr7/72") or by its name
// ("PipeOrgan", in any case), to those the program data shows.
bool show_program(Options& options, const char* label)
{
    const int slot = program_label_slot(label);
    const std::int32_t index = slot < 0 ? program_record_index(label) : -1;
    if (slot < 0 && index < 0) {
        if (looks_like_label(label)) return false;
        Selection& selection = chosen_listings(options);
        if (selection.name_chosen_count == max_chosen_names) return false;
        selection.name_chosen[selection.name_chosen_count++] = label;
        selection.programs = true;
        selection.by_label = true;
        return true;
    }
    Selection& selection = chosen_listings(options);
    if (index >= 0 && !record_chosen(selection, index)) {
        if (selection.record_chosen_count == max_chosen_records) return false;
        selection.record_chosen[selection.record_chosen_count++] = index;
    }
    if (slot >= 0) selection.label_chosen[slot] = true;
    selection.programs = true;
    selection.by_label = true;
    return true;
}

// Makes the run print the file in one form.
template <OutputForm form>
bool print_as(Options& options, const char* /*argument*/)
{
    options.form = form;
    return true;
}

// Makes the run compare two files instead of printing one.
bool compare_files(Options& options, const char* /*argument*/)
{
    options.compare = true;
    return true;
}

// Names the next of the two files of a comparison in its heading, in place of its path.
bool label_file(Options& options, const char* label)
{
    if (options.label_count == 2) return false;
    options.labels[options.label_count++] = label;
    return true;
}

// Makes the comparison a line for each record that changed, and a line of counts.
bool show_stat(Options& options, const char* /*argument*/)
{
    options.stat = true;
    return true;
}

// Makes the run print the report as git's textconv filter wants it.
bool convert_text(Options& options, const char* /*argument*/)
{
    options.textconv = true;
    return true;
}

// Makes the run compare two files as git's external diff driver, from git's arguments.
bool diff_for_git(Options& options, const char* /*argument*/)
{
    options.git_diff = true;
    return true;
}

// Makes the run turn a JSON document back into the file instead of printing one.
bool revert_document(Options& options, const char* /*argument*/)
{
    options.revert = true;
    return true;
}

// Names the file that -r or the edits write; "-" is standard output.
bool write_to(Options& options, const char* path)
{
    if (path[0] == '\0') return false;
    options.output_path = std::strcmp(path, "-") == 0 ? nullptr : path;
    options.output_given = true;
    return true;
}

// Adds an edit of the file, in its order among the others.
template <EditKind kind>
bool add_edit(Options& options, const char* argument)
{
    if (options.edit_count == max_edit_steps) return false;
    options.edits[options.edit_count++] = EditStep{kind, argument};
    return true;
}

// Makes the run add the files among its paths to a catalogue, the database named.
bool catalog_into(Options& options, const char* database)
{
    if (database[0] == '\0') return false;
    options.catalog = database;
    return true;
}

// Makes a catalogue run remove the rows of the files no longer there.
bool prune_catalog(Options& options, const char* /*argument*/)
{
    options.prune = true;
    return true;
}

// Makes a catalogue run read every file again, whatever its size and time.
bool rehash_catalog(Options& options, const char* /*argument*/)
{
    options.rehash = true;
    return true;
}

// Makes the run do something else than print the file, which ends the reading of options.
template <Action action>
bool act(Options& options, const char* /*argument*/)
{
    options.action = action;
    return true;
}

// One option: its names, its line of the usage text and what it does to the run's options.
struct OptionRow {
    const char* name = nullptr;      // the long name, after "--"
    char short_name = '\0';          // the one-letter name after "-", or '\0'
    const char* argument = nullptr;  // the argument's name in the usage text, or nullptr for none
    const char* help = nullptr;      // what the usage text says of it
    // Applies the option, with its argument when it takes one; answers false when the argument
    // is not one the option accepts.
    bool (*apply)(Options& options, const char* argument) = nullptr;
    const char* bad_argument = nullptr;  // how the message names an argument that apply refused
    // For an option that chooses how the run prints: the other such options it can be given
    // with, by their long names between blanks ("" for none), so that every other pair is
    // refused; nullptr for an option of any other kind. A pair goes together when either lists
    // the other.
    const char* goes_with = nullptr;
    // What a message on a refused argument says such an argument looks like, or nullptr.
    const char* argument_form = nullptr;
};

// The options in the order the usage text lists them.
constexpr OptionRow option_rows[] = {
    {"json", '\0', nullptr, "print the whole file as one JSON document", print_as<OutputForm::json>,
     nullptr, "diff"},
    {"html", '\0', nullptr, "write a page of the file, with every program's envelopes drawn",
     print_as<OutputForm::html>, nullptr, ""},
    {"diff", '\0', nullptr, "compare FILE, the old file, with the file after it, NEW",
     compare_files, nullptr, "json"},
    {"stat", '\0', nullptr, "with --diff, a line for each record changed, and counts", show_stat,
     nullptr, nullptr},
    {"label", '\0', "NAME", "with --diff, name OLD, then NEW, in the heading", label_file,
     "a third --label", nullptr, "--label names OLD, then NEW"},
    {"textconv", '\0', nullptr, "print the report for git's textconv, status 0", convert_text,
     nullptr, ""},
    {"git-diff", '\0', nullptr, "compare as git's external diff driver; git's arguments follow",
     diff_for_git, nullptr, ""},
    {"revert", 'r', nullptr, "turn DOC, a document of --json, back into the PCG file",
     revert_document, nullptr, ""},
    {"set", '\0', "PLACE=VALUE", "write FILE with a field set, such as D23.osc1.vdf_cutoff=60",
     add_edit<EditKind::set>, "more than 256 edits, at", "copy swap"},
    {"copy", '\0', "BANK:LABEL=LABEL", "write FILE with a program of BANK put in a slot of it",
     add_edit<EditKind::copy>, "more than 256 edits, at", "set swap"},
    {"swap", '\0', "LABEL,LABEL", "write FILE with two programs changing places",
     add_edit<EditKind::swap>, "more than 256 edits, at", "set copy"},
    {"output", 'o', "OUT", "with -r or an edit, write the file to OUT (- standard output)",
     write_to, "invalid output file", nullptr},
    {"catalog", '\0', "DB", "add every PCG file among the PATHs to the SQLite database DB",
     catalog_into, "invalid database name", ""},
    {"prune", '\0', nullptr, "with --catalog, remove the rows of files no longer there",
     prune_catalog, nullptr, nullptr},
    {"rehash", '\0', nullptr, "with --catalog, read every file again, whatever its size and time",
     rehash_catalog, nullptr, nullptr},
    {"names", '\0', nullptr, "show the program names", show_listing<&Selection::names>, nullptr,
     nullptr},
    {"drums", '\0', nullptr, "show the drum kits", show_listing<&Selection::drums>, nullptr,
     nullptr},
    {"programs", '\0', nullptr, "show the program data", show_listing<&Selection::programs>,
     nullptr, nullptr},
    {"program", '\0', "LABEL", "show only this program's data, by label or name; repeatable",
     show_program, "invalid program label", nullptr,
     "a label is D11 to D88 or Dr7 to Dr>, in any case, or a label with its record's index as "
     "--diff writes it, such as Dr7/72"},
    {"help", 'h', nullptr, "print this help and exit", act<Action::help>, nullptr, nullptr},
    {"version", '\0', nullptr, "print the version and exit", act<Action::version>, nullptr,
     nullptr},
};

// Answers whether a list of long names between blanks holds this name.
bool lists_name(const char* names, const char* name)
{
    const std::size_t length = std::strlen(name);
    for (const char* at = names; *at != '\0';) {
        const char* const end = std::strchr(at, ' ');
        const std::size_t word =
            end != nullptr ? static_cast<std::size_t>(end - at) : std::strlen(at);
        if (word == length && std::strncmp(at, name, length) == 0) return true;
        at += word;
        while (*at == ' ') ++at;
    }
    return false;
}

// Answers whether two options that choose how the run prints can be given together.
bool go_together(const OptionRow& first, const OptionRow& second)
{
    return &first == &second || lists_name(first.goes_with, second.name) ||
           lists_name(second.goes_with, first.name);
}

// Answers the row of an argument that begins with '-' ("--name", "--name=value" or "-c"),
// or nullptr; value is set to the text after '=', or to nullptr when there is none.
const OptionRow* find_option(const char* arg, const char** value)
{
    *value = nullptr;
    if (arg[1] != '-') {
        for (const OptionRow& row : option_rows)
            if (row.short_name != '\0' && arg[1] == row.short_name && arg[2] == '\0') return &row;
        return nullptr;
    }
    const char* const name = arg + 2;
    const char* const equals = std::strchr(name, '=');
    const std::size_t length =
        equals != nullptr ? static_cast<std::size_t>(equals - name) : std::strlen(name);
    for (const OptionRow& row : option_rows) {
        if (std::strlen(row.name) == length && std::strncmp(row.name, name, length) == 0) {
            if (equals != nullptr) *value = equals + 1;
            return &row;
        }
    }
    return nullptr;
}

// The options given so far that choose how the run prints, each once.
struct FormsGiven {
    const OptionRow* rows[std::size(option_rows)] = {};
    int count = 0;
};

// Adds an option that chooses how the run prints to those given, and answers true; answers
// false, having said so on standard error, when it cannot go with one given before.
bool take_form(FormsGiven& forms, const OptionRow& row)
{
    bool given_before = false;
    for (int i = 0; i < forms.count; ++i) {
        const OptionRow& first = *forms.rows[i];
        given_before = given_before || &first == &row;
        if (go_together(first, row)) continue;
        (void)std::fprintf(stderr,
                           "pcgdump: options '--%s' and '--%s' exclude each other; try 'pcgdump "
                           "--help'\n",
                           first.name, row.name);
        return false;
    }
    if (!given_before) forms.rows[forms.count++] = &row;
    return true;
}

// Says on standard error that the option refused its argument, and what one looks like.
void report_bad_argument(const OptionRow& row, const char* value)
{
    (void)std::fprintf(stderr, "pcgdump: %s '%s'%s%s; try 'pcgdump --help'\n", row.bad_argument,
                       shown_text(value).text, row.argument_form != nullptr ? "; " : "",
                       row.argument_form != nullptr ? row.argument_form : "");
}

// Answers the options of a command line found wrong.
Options wrong(Options options)
{
    options.action = Action::usage_error;
    return options;
}

// Names on standard error, in one line, the arguments from `from` on, which the run ignores;
// files says what they came after.
void report_ignored(int argc, char** argv, int from, const char* files)
{
    if (from >= argc) return;
    (void)std::fprintf(stderr, "pcgdump: arguments after the %s are ignored:", files);
    for (int at = from; at < argc; ++at)
        (void)std::fprintf(stderr, " '%s'", shown_text(argv[at]).text);
    (void)std::fprintf(stderr, "\n");
}

// Takes the file, or with --diff the two files, from the argument at `at` on; later arguments
// are ignored.
// Answers whether --stat and --label come with a comparison they fit; says why not on standard
// error.
bool comparison_views_fit(const Options& options)
{
    if ((options.stat || options.label_count > 0) && !options.compare && !options.git_diff) {
        (void)std::fprintf(stderr, "pcgdump: %s goes with --diff; try 'pcgdump --help'\n",
                           options.stat ? "--stat" : "--label");
        return false;
    }
    if (options.stat && options.form == OutputForm::json) {
        (void)std::fprintf(stderr,
                           "pcgdump: --stat is a form of the text comparison and does not go "
                           "with --json; try 'pcgdump --help'\n");
        return false;
    }
    return true;
}

// Takes git's arguments to an external diff driver, from the argument at `at` on: seven, and
// nine for a file that git renamed.
Options take_git_arguments(Options options, int argc, char** argv, int at)
{
    if (options.label_count > 0 || (argc - at != 7 && argc - at != 9)) {
        (void)std::fprintf(stderr,
                           "pcgdump: --git-diff takes git's arguments: PATH OLD-FILE "
                           "OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE; try 'pcgdump "
                           "--help'\n");
        return wrong(options);
    }
    options.paths = argv + at;
    options.path_count = argc - at;
    return options;
}

// Takes the PATHs of --catalog, every argument from `at` on.
Options take_catalog_paths(Options options, int argc, char** argv, int at)
{
    // The forms it excludes are refused as the table says; the listings narrow a form's
    // output, and a catalogue holds every record.
    if (options.listing_chosen) {
        (void)std::fprintf(stderr,
                           "pcgdump: --catalog holds every record; --names, --drums, "
                           "--programs and --program do not go with it; try 'pcgdump "
                           "--help'\n");
        return wrong(options);
    }
    if (at == argc) {
        (void)std::fprintf(stderr,
                           "pcgdump: --catalog needs a PATH to catalogue; try 'pcgdump "
                           "--help'\n");
        return wrong(options);
    }
    options.paths = argv + at;
    options.path_count = argc - at;
    return options;
}

// Answers whether the run prints --json of several files, a document for each, one to a line:
// more than one argument from `at` on, and no other use for them.
bool several_documents(const Options& options, int argc, int at)
{
    return options.form == OutputForm::json && !options.compare && !options.revert &&
           options.edit_count == 0 && at + 1 < argc;
}

Options take_files(Options options, int argc, char** argv, int at)
{
    if (options.prune && options.catalog == nullptr) {
        (void)std::fprintf(stderr, "pcgdump: --prune goes with --catalog; try 'pcgdump --help'\n");
        return wrong(options);
    }
    if (options.rehash && options.catalog == nullptr) {
        (void)std::fprintf(stderr, "pcgdump: --rehash goes with --catalog; try 'pcgdump --help'\n");
        return wrong(options);
    }
    if (options.catalog != nullptr) return take_catalog_paths(options, argc, argv, at);
    if (!comparison_views_fit(options)) return wrong(options);
    if (options.git_diff) return take_git_arguments(options, argc, argv, at);
    if (at == argc) {
        (void)std::fprintf(stderr, "pcgdump: no file named; try 'pcgdump --help'\n");
        return wrong(options);
    }
    options.path = argv[at];
    if (options.output_given && !options.revert && options.edit_count == 0) {
        (void)std::fprintf(stderr,
                           "pcgdump: -o is for -r, --set, --copy and --swap; try 'pcgdump "
                           "--help'\n");
        return wrong(options);
    }
    if (options.edit_count > 0 && options.listing_chosen) {
        (void)std::fprintf(stderr,
                           "pcgdump: --set, --copy and --swap write the whole file and take no "
                           "listing; try 'pcgdump --help'\n");
        return wrong(options);
    }
    if (several_documents(options, argc, at)) {
        options.paths = argv + at;
        options.path_count = argc - at;
        return options;
    }
    if (options.revert && options.listing_chosen) {
        (void)std::fprintf(stderr,
                           "pcgdump: -r writes the whole file and takes no listing; try 'pcgdump "
                           "--help'\n");
        return wrong(options);
    }
    if (options.compare) {
        if (at + 1 == argc) {
            (void)std::fprintf(stderr,
                               "pcgdump: --diff compares two files, OLD and NEW; try 'pcgdump "
                               "--help'\n");
            return wrong(options);
        }
        options.new_path = argv[at + 1];
        if (std::strcmp(options.path, "-") == 0 && std::strcmp(options.new_path, "-") == 0) {
            (void)std::fprintf(stderr,
                               "pcgdump: --diff reads standard input as one of its files only; "
                               "try 'pcgdump --help'\n");
            return wrong(options);
        }
    }
    if (options.compare)
        report_ignored(argc, argv, at + 2, "files");
    else
        report_ignored(argc, argv, at + 1, "file");
    return options;
}

// Takes the option at argv[at], and the argument after it where it needs one, which moves `at`
// past it; answers false when the reading of options ends there: the command line is wrong
// (having said so on standard error) or the option is an action such as --help.
bool take_option(Options& options, FormsGiven& forms, int argc, char** argv, int& at)
{
    const char* const arg = argv[at];
    const char* value = nullptr;
    const OptionRow* const row = find_option(arg, &value);
    // Each message is one line on standard error that points to the usage text; a failure to
    // write it has nowhere to be told.
    if (row == nullptr) {
        (void)std::fprintf(stderr, "pcgdump: unrecognized option '%s'; try 'pcgdump --help'\n",
                           shown_text(arg).text);
        options.action = Action::usage_error;
        return false;
    }
    if (row->argument == nullptr && value != nullptr) {
        (void)std::fprintf(
            stderr, "pcgdump: option '--%s' takes no argument; try 'pcgdump --help'\n", row->name);
        options.action = Action::usage_error;
        return false;
    }
    if (row->argument != nullptr && value == nullptr) {
        if (at + 1 == argc) {
            (void)std::fprintf(stderr,
                               "pcgdump: option '%s' needs an argument; try 'pcgdump --help'\n",
                               shown_text(arg).text);
            options.action = Action::usage_error;
            return false;
        }
        value = argv[++at];
    }
    if (row->goes_with != nullptr && !take_form(forms, *row)) {
        options.action = Action::usage_error;
        return false;
    }
    if (!row->apply(options, value)) {
        report_bad_argument(*row, value);
        options.action = Action::usage_error;
        return false;
    }
    return options.action == Action::dump;
}

// Answers whether an argument is an option: it begins with '-' and is not "-" alone, which is
// standard input.
bool is_option(const char* arg) { return arg[0] == '-' && arg[1] != '\0'; }

// Takes the document of -r at `at`, and reads the arguments after it as options too: -r reads
// one document, so that "-r DOC -o OUT" writes OUT, and a second document is refused rather than
// ignored.
Options take_document(Options options, FormsGiven& forms, int argc, char** argv, int at,
                      bool options_ended)
{
    const int document = at;
    for (++at; at < argc; ++at) {
        const char* const arg = argv[at];
        if (!options_ended && std::strcmp(arg, "--") == 0) {
            options_ended = true;
            continue;
        }
        if (options_ended || !is_option(arg)) {
            (void)std::fprintf(stderr,
                               "pcgdump: -r reads one document; '%s' is a second one; try "
                               "'pcgdump --help'\n",
                               shown_text(arg).text);
            return wrong(options);
        }
        if (!take_option(options, forms, argc, argv, at)) return options;
    }
    return take_files(options, document + 1, argv, document);
}

}  // namespace

Options parse_options(int argc, char** argv)
{
    Options options;
    FormsGiven forms;
    int at = 1;
    bool options_ended = false;
    for (; at < argc; ++at) {
        const char* const arg = argv[at];
        if (!is_option(arg)) break;  // the file; "-" alone is standard input
        if (std::strcmp(arg, "--") == 0) {
            ++at;
            options_ended = true;
            break;
        }
        if (!take_option(options, forms, argc, argv, at)) return options;
        // git's arguments follow, whatever they look like: a path may begin with '-'.
        if (options.git_diff) {
            ++at;
            options_ended = true;
            break;
        }
    }
    if (options.revert && at < argc)
        return take_document(options, forms, argc, argv, at, options_ended);
    return take_files(options, argc, argv, at);
}

void print_help()
{
    out_printf(
        "Usage: pcgdump [OPTION]... FILE\n"
        "  or:  pcgdump --diff [OPTION]... OLD NEW\n"
        "  or:  pcgdump --json [OPTION]... FILE...\n"
        "  or:  pcgdump --textconv FILE\n"
        "  or:  pcgdump --git-diff PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE\n"
        "  or:  pcgdump -r [-o OUT] DOC\n"
        "  or:  pcgdump --set PLACE=VALUE [--set ...] [-o OUT] FILE\n"
        "  or:  pcgdump --catalog DB [--prune] [--rehash] PATH...\n"
        "Print a plain-text report of FILE, an arranger keyboard's PCG file, or what changed\n"
        "between two of them. With FILE -, read standard input. --json of several files\n"
        "prints a document of each, one to a line (JSON Lines). With --catalog, add every\n"
        "PCG file among the PATHs (folders are walked for *.pcg) to an SQLite database.\n"
        "\n");
    for (const OptionRow& row : option_rows) {
        char column[32];
        if (row.short_name != '\0')
            (void)format_into(column, sizeof column, "-%c, --%s", row.short_name, row.name);
        else
            (void)format_into(column, sizeof column, "    --%s", row.name);
        if (row.argument != nullptr) {
            const std::size_t used = std::strlen(column);
            (void)format_into(column + used, sizeof column - used, "=%s", row.argument);
        }
        // A column too wide for its room puts the help on a line of its own, below it.
        if (std::strlen(column) >= 24)
            out_printf("  %s\n  %-24s%s\n", column, "", row.help);
        else
            out_printf("  %-24s%s\n", column, row.help);
    }
    out_printf(
        "  --                      end the options: the next argument is the file\n"
        "\n"
        "Without --names, --drums, --programs or --program all three listings show; they\n"
        "narrow --json, --html and --diff as they narrow the report.\n"
        "LABEL is a program number as the report prints it, in any case: D11 to D88, Dr7,\n"
        "Dr8, ...; a label that repeats with its record's index, Dr7/72, names that record.\n"
        "\n"
        "Exit status: 0 complete, 1 no report, 2 usage error, 3 a listing ended early,\n"
        "4 a program asked for is not in the file. With --diff, as diff's: 0 the same,\n"
        "1 differences, 2 trouble. With -r: 0 written, 1 the document could not be read or\n"
        "the file written, 2 usage error or a document refused; the same with --set,\n"
        "--copy and --swap, 2 also for an edit refused. With --catalog: 0 every\n"
        "file complete, 3 some file damaged, incomplete or unreadable (it is in the\n"
        "database with its status), 1 the database cannot be opened or written, or a PATH\n"
        "cannot be read.\n");
}

void print_version() { out_printf("pcgdump %s\n", PCGDUMP_VERSION); }

}  // namespace pcgdump
