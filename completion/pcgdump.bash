# bash completion for pcgdump: its options before the file, the program numbers after
# --program and --swap (in the case typed: the tool takes labels in any case), a program number
# and its dot after --set, PCG files (*.pcg) for the file, for --copy's bank, for both files
# after --diff and for every file after --json, JSON documents (*.json) for the document after
# -r, any file for -o's and for the database and every path after --catalog, with folders and "-"
# (standard input) offered beside the files; folder names after an option that takes a folder.
# Installed as share/bash-completion/completions/pcgdump. Its test holds the options below to
# those that `pcgdump --help` lists.

# Offers the files below the word typed whose names end in the extension (in any case), the
# folders beside them, and "-" for standard input where nothing or "-" is typed; every file when
# the extension is empty.
_pcgdump_files()
{
    local cur=$1 extension=$2 name
    compopt -o filenames 2>/dev/null
    COMPREPLY=()
    while IFS= read -r name; do
        if [[ -z $extension || -d $name || ${name,,} == *".$extension" ]]; then
            COMPREPLY+=("$name")
        fi
    done < <(compgen -f -- "$cur")
    if [[ -n $extension && ( -z $cur || $cur == - ) ]]; then COMPREPLY+=(-); fi
}

_pcgdump()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local options='--json --html --diff --stat --label --textconv --git-diff -r --revert --set
        --copy --swap -o --output --catalog --prune --rehash --names --drums --programs --program -h
        --help --version'
    # The options whose argument is a folder; an option that takes a folder joins this list.
    local folder_options=''
    # The program numbers whose characters the shell takes as they stand.
    local labels='D11 D12 D13 D14 D15 D16 D17 D18 D21 D22 D23 D24 D25 D26 D27 D28
        D31 D32 D33 D34 D35 D36 D37 D38 D41 D42 D43 D44 D45 D46 D47 D48
        D51 D52 D53 D54 D55 D56 D57 D58 D61 D62 D63 D64 D65 D66 D67 D68
        D71 D72 D73 D74 D75 D76 D77 D78 D81 D82 D83 D84 D85 D86 D87 D88 Dr7 Dr8'
    local IFS=$'\n'

    # "--program=D2" reaches here as the words --program, = and D2.
    if [[ $prev == = && $COMP_CWORD -ge 2 ]]; then prev=${COMP_WORDS[COMP_CWORD - 2]}; fi
    if [[ $prev == --program || $prev == --swap ]]; then
        # The labels that begin with what is typed, in any case, completed in the case typed.
        local label
        IFS=$' \t\n'
        COMPREPLY=()
        for label in $labels; do
            if [[ ${label,,} == "${cur,,}"* ]]; then COMPREPLY+=("$cur${label:${#cur}}"); fi
        done
        return
    fi
    if [[ $prev == --set ]]; then
        # A program's number and the dot before its field's name, which the user types on.
        IFS=$' \t\n'
        compopt -o nospace 2>/dev/null
        # shellcheck disable=SC2207  # the labels hold no blanks
        COMPREPLY=($(compgen -W "$labels" -S . -- "$cur"))
        return
    fi
    if [[ $prev == --copy ]]; then
        _pcgdump_files "$cur" pcg
        return
    fi
    # Any file for the output file of -r and for the database of --catalog.
    if [[ $prev == -o || $prev == --output || $prev == --catalog ]]; then
        _pcgdump_files "$cur" ''
        return
    fi
    if [[ -n $folder_options && " $folder_options " == *" $prev "* ]]; then
        compopt -o filenames 2>/dev/null
        # shellcheck disable=SC2207  # split at line ends only, by IFS above
        COMPREPLY=($(compgen -d -- "$cur"))
        return
    fi

    # Options come before the file: none after the file or after "--". The options before it
    # say what the files are: documents after -r, any path after --catalog, PCG files otherwise.
    local i extension=pcg word
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        case $word in
        -r | --revert) extension=json ;;
        --catalog | --catalog=* | --git-diff) extension='' ;;
        esac
    done
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        -- | -) break ;;
        --program | -o | --output | --catalog | --set | --copy | --swap | --label) ((i++)) ;;
        -* | =) ;;
        *) [[ ${COMP_WORDS[i - 1]} == = ]] || break ;;
        esac
    done
    if [[ $i -eq $COMP_CWORD && $cur == -* ]]; then
        IFS=$' \t\n'
        # shellcheck disable=SC2207  # the options hold no blanks
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    # The file: one name a line, so that names with blanks stay whole.
    _pcgdump_files "$cur" "$extension"
}
complete -F _pcgdump pcgdump
