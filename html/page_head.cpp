// The document's start, its style sheet and the head of the page: the path, the three
// sections of the file and the exit status the report would have.
#include "format/pcg_file.h"
#include "format/program_label.h"
#include "format/run_status.h"
#include "html/html_text.h"
#include "html/page_parts.h"
#include "output/out.h"

namespace pcgdump {

namespace {

// Scripts and every fetch are forbidden, inline styles allowed: should a text from the file
// ever reach the page unescaped, nothing it names can run or load.
constexpr const char* content_security_policy =
    "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'";

// The page's style sheet. Colours and dash patterns tell the two oscillators apart in the
// plots; nothing here names a font or an image from elsewhere.
constexpr const char* style_sheet =
    ":root{--ink:#1d2430;--muted:#5b6575;--rule:#d5dae1;--edge:#767f8c;--osc1:#1f5fa8;"
    "--osc2:#c2410c;--bad:#a40000}\n"
    "body{font:14px/1.4 system-ui,sans-serif;color:var(--ink);background:#f4f5f7;"
    "margin:0 auto;max-width:1180px;padding:12px 20px}\n"
    "h1{font-size:20px;margin:8px 0;overflow-wrap:anywhere}h2{font-size:17px;margin:20px 0 8px}"
    "h3{font-size:15px;margin:6px 0}\n"
    "table{border-collapse:collapse;font-variant-numeric:tabular-nums}"
    "th,td{padding:1px 8px 1px 0;text-align:left;vertical-align:baseline}"
    "caption{text-align:left;font-weight:bold;padding:4px 0}.wide{overflow-x:auto}\n"
    ".sections th,.sections td,.kit th,.kit td{border-bottom:1px solid var(--rule)}"
    ".short td:last-child,.ended{color:var(--bad);font-weight:bold}\n"
    "details{margin:8px 0}summary{cursor:pointer;color:var(--muted)}"
    ".legend p{max-width:70em}.legend dl{display:grid;grid-template-columns:max-content 1fr;"
    "gap:0 14px}dt{font-weight:bold}dd{margin:0}\n"
    ".grid{table-layout:fixed;width:100%}.grid tr>:first-child{width:2.5em}"
    ".grid td{border:1px solid var(--rule);background:#fff;padding:2px 4px;overflow:hidden}"
    ".grid a,.links a{text-decoration:none;color:inherit}.grid a:hover{text-decoration:underline}"
    ".grid thead td{border:0;background:none}.grid .none{color:var(--muted)}.grid "
    ".name{display:block}.num{font-weight:bold}"
    ".name{white-space:pre}\n"
    ".links{display:flex;flex-wrap:wrap;gap:2px 14px;list-style:none;padding:0;margin:0}\n"
    ".top{position:fixed;right:12px;bottom:12px;background:#fff;border:1px solid var(--edge);"
    "border-radius:6px;padding:4px 10px}\n"
    "article,.kit{background:#fff;border:1px solid var(--rule);border-radius:6px;"
    "margin:14px 0;padding:6px 14px 10px;content-visibility:auto;"
    "contain-intrinsic-size:auto 1200px}\n"
    ".kind{font-size:12px;font-weight:normal;color:var(--muted);border:1px solid var(--rule);"
    "border-radius:8px;padding:0 6px}\n"
    ".plots{display:grid;grid-template-columns:repeat(auto-fill,minmax(min(300px,100%),1fr));"
    "gap:6px 14px}figure{margin:0}\n"
    "figure svg{display:block;width:100%;height:90px;box-sizing:border-box;"
    "border:1px solid var(--rule);background:linear-gradient(#9aa3b0,#9aa3b0) 0 50%/100% 1px "
    "no-repeat #fbfbfc}\n"
    "polyline{fill:none;stroke:var(--osc1);stroke-width:2;vector-effect:non-scaling-stroke;"
    "transform:scale(1,-1)}.o2{stroke:var(--osc2);stroke-dasharray:7 4}\n"
    "figcaption{font-size:12px;color:var(--muted)}figcaption b{color:var(--ink)}\n"
    ".blocks{display:grid;grid-template-columns:repeat(auto-fill,minmax(min(340px,100%),1fr));"
    "gap:0 18px;align-items:start}.blocks table{width:100%}.blocks th{font-weight:normal}"
    ".blocks caption{font-weight:bold}\n"
    ".blocks td+td,.two td+td+td{color:var(--muted);font-size:.85em}"
    ".two td+td{color:inherit;font-size:inherit}\n"
    "@media(max-width:600px){body{padding:8px}article,.kit{padding:6px 8px}}\n"
    "@media print{body{background:none;max-width:none;padding:0;font-size:11px}"
    "nav{break-after:page}.top{display:none}article,.kit{break-inside:avoid;"
    "content-visibility:visible;border-color:#999}.grid td{background:none}tr{break-inside:avoid}"
    "figure svg{background:linear-gradient(#999,#999) 0 50%/100% 1px no-repeat;"
    "print-color-adjust:exact}}\n";

// Writes one section's row: where it lies, its record count, and in a sentence how much of it
// the file holds.
void print_section_row(const SectionState& state)
{
    const bool complete = state.complete();
    out_printf("<tr%s><th>", complete ? "" : " class=\"short\"");
    html_text(state.title);
    out_printf("</th><td>%d</td><td>%d</td><td>%d</td><td>", state.section.offset,
               state.section.size, state.count);
    // Only a listing the page shows has a place where it ends to link to.
    const bool linked = !complete && state.shown;
    if (linked) out_printf("<a href=\"#%s-end\">", state.id);
    // A section the page cannot measure: it lies before the file, or the file's size is unknown.
    if (state.wanted > 0 && !state.reachable && state.section.offset < 0)
        out_printf("The file cannot be read at offset %d, where the section begins.",
                   state.section.offset);
    else if (state.wanted > 0 && !state.reachable)
        out_printf("How many of its %d %s the file holds cannot be told.", state.count,
                   state.records);
    else
        print_section_words(state, state.present);
    if (linked) out_printf("</a>");
    if (!state.shown) out_printf(" The page does not show this section.");
    out_printf("</td></tr>\n");
}

}  // namespace

void print_page_head(const PageSections& sections)
{
    out_printf("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
    out_printf("<meta http-equiv=\"Content-Security-Policy\" content=\"%s\">\n",
               content_security_policy);
    out_printf("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
    out_printf("<title>KORG PCG file ");
    html_text(sections.file->path);
    out_printf("</title>\n<style>\n%s</style>\n</head>\n<body>\n", style_sheet);

    out_printf("<header>\n<h1>KORG PCG file <code>");
    html_text(sections.file->path);
    out_printf("</code></h1>\n");
    // The file's technical state in a fold, open where a listing would end early or a program
    // asked for is missing, so that a player finds the programs first.
    const int status = expected_status(sections);
    const bool whole = status == exit_complete && !sections.program_missing;
    out_printf(
        "<details class=\"state\"%s>\n<summary>The file's size, sections and exit "
        "status</summary>\n",
        whole ? "" : " open");
    if (sections.file_size >= 0)
        out_printf("<p>%lld bytes.", static_cast<long long>(sections.file_size));
    else
        out_printf("<p>The file's size cannot be told.");
    out_printf(" <strong id=\"status\">Exit status %d: %s", status,
               status == exit_incomplete ? "a listing would end early"
               : status == exit_complete ? "the report would be complete"
                                         : "every listing would be complete");
    if (sections.program_missing) {
        // Every program asked for and in no record, as the run names them on standard error.
        out_printf("; the file holds no program");
        const char* separator = " ";
        for (int slot = 0; slot < program_label_count; ++slot) {
            if (!sections.selection->label_chosen[slot] ||
                holds_label(slot, program_count(sections.file->header)))
                continue;
            out_printf("%s", separator);
            html_text(program_label(slot));
            separator = ", ";
        }
        for (int i = 0; i < sections.selection->record_chosen_count; ++i) {
            const std::int32_t index = sections.selection->record_chosen[i];
            if (index < program_count(sections.file->header)) continue;
            out_printf("%s", separator);
            html_text(program_label(index));
            out_printf("/%d", static_cast<int>(index));
            separator = ", ";
        }
    }
    out_printf(".</strong></p>\n");
    out_printf(
        "<div class=\"wide\"><table class=\"sections\">\n<caption>The file's sections</caption>\n"
        "<thead><tr><th>Section</th><th>Offset</th><th>Size</th><th>Records</th>"
        "<th>State</th></tr></thead>\n<tbody>\n");
    print_section_row(sections.names);
    print_section_row(sections.drums);
    print_section_row(sections.programs);
    out_printf("</tbody>\n</table></div>\n</details>\n</header>\n");
}

}  // namespace pcgdump
