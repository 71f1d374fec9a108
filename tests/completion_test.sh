#!/usr/bin/env bash
# The bash completion file: it parses, passes shellcheck where shellcheck is installed, and,
# sourced into this shell, answers what a user's TAB would get: the options before the file,
# the program numbers after --program in the case typed, PCG files for the file (JSON documents
# after -r, any file for -o and after --catalog), with folders and "-" beside them.
#
# The options it offers are those that `pcgdump --help` lists, which the tool draws from its
# option table: an option the completion forgets fails this test.
#
#   completion_test.sh COMPLETION_FILE PCGDUMP
set -euo pipefail

file=$1
pcgdump=$(realpath "$2")

fail() { echo "FAILED: $*"; exit 1; }

bash -n "$file" || fail "bash -n $file"
if command -v shellcheck >/dev/null; then
    shellcheck --shell=bash "$file" || fail "shellcheck $file"
else
    echo "shellcheck is not installed: only the syntax and the answers are checked"
fi

# shellcheck source=/dev/null
source "$file"
[ "$(complete -p pcgdump)" = "complete -F _pcgdump pcgdump" ] ||
    fail "pcgdump is not completed by _pcgdump: $(complete -p pcgdump)"

work=$(mktemp -d "${TMPDIR:-/tmp}/pcgdump-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
touch 'bank one.pcg' bank2.pcg other.pcg OLD.PCG bank.json notes.txt
mkdir banks

# Completes the words of a command line whose last word is being typed, as bash would with
# COMP_WORDBREAKS' "=" a word of its own, and checks the answers, one a line.
expect()
{
    local line=$1 want=$2
    read -r -a COMP_WORDS <<<"$line"
    if [[ $line == *' ' ]]; then COMP_WORDS+=(''); fi
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _pcgdump 2>/dev/null || true  # compopt fails outside a real completion
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
    want=$(printf '%s' "$want" | sort)
    [ "$got" = "$want" ] || fail "'$line<TAB>' gives '${got//$'\n'/ }', not '${want//$'\n'/ }'"
}

# Every option of the usage text, long and short, and no other: "--" ends the options and is
# typed, not offered.
help_options=$("$pcgdump" --help | grep -E '^  +-' | grep -o -E '(^|[ ,])-(-[a-z][a-z-]*|[a-zA-Z])' |
    tr -d ' ,' | sort -u)
[ "$(wc -l <<<"$help_options")" -ge 9 ] || fail "too few options read from --help: $help_options"
expect 'pcgdump -' "$help_options"
expect 'pcgdump --' "$(grep -- '^--' <<<"$help_options")"
expect 'pcgdump --pro' $'--programs\n--program'
expect 'pcgdump --j' '--json'
expect 'pcgdump --names --h' $'--help\n--html'
expect 'pcgdump --catalog banks.db --pru' '--prune'
expect 'pcgdump --di' '--diff'
expect 'pcgdump --names --dr' '--drums'
expect 'pcgdump --program D11 --v' '--version'
expect 'pcgdump --program D2' $'D21\nD22\nD23\nD24\nD25\nD26\nD27\nD28'
expect 'pcgdump --program = Dr' $'Dr7\nDr8'
expect 'pcgdump --program D8' $'D81\nD82\nD83\nD84\nD85\nD86\nD87\nD88'
# The tool takes a label in any case; the completion keeps the case typed.
expect 'pcgdump --program d2' $'d21\nd22\nd23\nd24\nd25\nd26\nd27\nd28'
expect 'pcgdump --program dr' $'dr7\ndr8'
expect 'pcgdump --program = DR' $'DR7\nDR8'
expect 'pcgdump --program d8' $'d81\nd82\nd83\nd84\nd85\nd86\nd87\nd88'
expect 'pcgdump --program x' ''
# The file: PCG files (in any case), folders, and "-" where nothing is typed.
pcg_files=$'bank one.pcg\nbank2.pcg\nother.pcg\nOLD.PCG\nbanks'
expect 'pcgdump ban' $'bank one.pcg\nbank2.pcg\nbanks'
expect 'pcgdump --names o' 'other.pcg'
expect 'pcgdump --program D11 ' "$pcg_files"$'\n-'
expect 'pcgdump --json O' 'OLD.PCG'
expect 'pcgdump --html n' ''
# The edits: a program's number and its dot after --set, numbers after --swap, the bank after
# --copy, and the options and the file after each edit.
expect 'pcgdump --set D2' $'D21.\nD22.\nD23.\nD24.\nD25.\nD26.\nD27.\nD28.'
expect 'pcgdump --swap Dr' $'Dr7\nDr8'
expect 'pcgdump --copy ban' $'bank one.pcg\nbank2.pcg\nbanks'
expect 'pcgdump --set D11.name=x --sw' '--swap'
expect 'pcgdump --set D11.name=x o' 'other.pcg'
# After --diff both files are completed, and "-" as either.
expect 'pcgdump --diff ban' $'bank one.pcg\nbank2.pcg\nbanks'
expect 'pcgdump --diff --json bank2.pcg o' 'other.pcg'
# A label is the argument of --label, not the file: options still follow it.
expect 'pcgdump --diff --label old --st' '--stat'
# After --json every file is completed.
expect 'pcgdump --json bank2.pcg o' 'other.pcg'
expect 'pcgdump --diff bank2.pcg ' "$pcg_files"$'\n-'
expect 'pcgdump --diff bank2.pcg -' '-'
# After -r, documents; -o's file and the paths of --catalog are any file.
expect 'pcgdump -r ' $'bank.json\nbanks\n-'
expect 'pcgdump --revert -o out.pcg b' $'bank.json\nbanks'
expect 'pcgdump -r -o ' $'bank one.pcg\nbank2.pcg\nother.pcg\nOLD.PCG\nbank.json\nnotes.txt\nbanks'
expect 'pcgdump -r -o n' 'notes.txt'
expect 'pcgdump --catalog n' 'notes.txt'
expect 'pcgdump --catalog banks.db n' 'notes.txt'
expect 'pcgdump --catalog banks.db --prune ' $'bank one.pcg\nbank2.pcg\nother.pcg\nOLD.PCG\nbank.json\nnotes.txt\nbanks'
# After the file or "--" no option is offered.
expect 'pcgdump other.pcg --na' ''
expect 'pcgdump -- --na' ''
echo "the completion parses and completes options, program numbers and the files of each form"
