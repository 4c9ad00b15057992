# bash completion for zel.
#
# Subcommands and options come from the zel found on PATH, read from its
# own --help texts at completion time, so that they follow the tool:
# "subcommands:" and "actions:" list the words that may come next, and
# option lines ("  -o FILE   ...") the options; an option followed by an
# upper-case name takes a value. Positional arguments are completed by the
# names in the usage line: PACKAGE (and the INPUT packages of merge) as
# .zel files, ENTRY as the entries of the package before it.

_zel_help() {
    command zel "$@" --help 2>/dev/null
}

# The words listed under "subcommands:", "actions:" or "commands:".
_zel_children() {
    _zel_help "$@" | awk '
        /^(subcommands|actions|commands):[ \t]*$/ { listing = 1; next }
        /^[ \t]*$/ { listing = 0 }
        listing && /^  [a-z][a-z0-9-]*  / { print $1 }'
}

# Every option the help names, one a line; with "=" after those that
# take a value.
_zel_options() {
    _zel_help "$@" | awk '
        /^[ \t]+-/ {
            line = $0
            sub(/^[ \t]+/, "", line)
            sub(/   .*/, "", line)
            n = split(line, w, /[ ,]+/)
            for (i = 1; i <= n; i++) {
                if (w[i] !~ /^-/) continue
                value = (i < n && w[i + 1] ~ /^[A-Z]/) ? "=" : ""
                print w[i] value
            }
        }'
}

# The positional names of the usage line after the subcommand path.
_zel_positionals() {
    local depth=$#
    _zel_help "$@" | awk -v skip=$((depth + 1)) '
        /^usage:/ {
            line = $0
            sub(/^usage:[ \t]*/, "", line)
            while (gsub(/\[[^][]*\]/, "", line)) {}
            n = split(line, w, /[ \t]+/)
            for (i = skip + 1; i <= n; i++) {
                if (w[i] ~ /^-/) { if (w[i + 1] ~ /^[A-Z]/) i++; continue }
                if (w[i] ~ /^[A-Z]/) print w[i]
            }
            exit
        }'
}

_zel_entries() {
    local package=$1 list
    if list=$(command zel list "$package" 2>/dev/null); then
        # One entry a line; where the line has columns, the name is last.
        awk -F'  +' 'NF { print $NF }' <<<"$list"
    else
        command zel info --json "$package" 2>/dev/null |
            sed -n 's/^ *"href": "\(.*\)",\{0,1\}$/\1/p' | grep -v '://' | sed 's/\\\\/\\/g'
        echo manifest.xml
    fi
}

_zel_files() {
    local pattern=$1 cur=$2 f
    compopt -o filenames 2>/dev/null
    while IFS= read -r f; do COMPREPLY+=("$f"); done < <(
        if [[ -n $pattern ]]; then compgen -f -X "!$pattern" -- "$cur"; compgen -d -- "$cur"
        else compgen -f -- "$cur"; fi)
}

_zel() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    local -a path=()
    local i=1 w
    while ((i < COMP_CWORD)); do
        w=${COMP_WORDS[i]}
        if [[ $w != -* ]] && _zel_children "${path[@]}" | grep -qxF -- "$w"; then
            path+=("$w")
            ((i++))
        else
            break
        fi
    done

    local children options
    children=$(_zel_children "${path[@]}")
    options=$(_zel_options "${path[@]}")
    if [[ $cur == -* ]]; then
        local o
        while IFS= read -r o; do
            o=${o%=}
            [[ -n $o && $o == "$cur"* ]] && COMPREPLY+=("$o")
        done <<<"$options"
        return 0
    fi
    if ((i == COMP_CWORD)) && [[ -n $children ]]; then
        local c
        while IFS= read -r c; do
            [[ -n $c && $c == "$cur"* ]] && COMPREPLY+=("$c")
        done <<<"$children"
        return 0
    fi

    # Which positional argument is being completed, skipping options and
    # the values of those that take one.
    local -a given=()
    local takes_value
    for ((; i < COMP_CWORD; i++)); do
        w=${COMP_WORDS[i]}
        if [[ $w == -?* ]]; then
            takes_value=$(grep -xF -- "$w=" <<<"$options")
            if [[ -n $takes_value ]]; then
                if ((i + 1 == COMP_CWORD)); then
                    _zel_files "" "$cur"
                    return 0
                fi
                ((i++))
            fi
        else
            given+=("$w")
        fi
    done
    local -a names=()
    local n
    while IFS= read -r n; do [[ -n $n ]] && names+=("$n"); done < <(_zel_positionals "${path[@]}")
    local name=""
    if ((${#given[@]} < ${#names[@]})); then
        name=${names[${#given[@]}]}
    elif ((${#names[@]} > 0)) && [[ ${names[-1]} == *... ]]; then
        name=${names[-1]}
    fi
    name=${name%...}

    if [[ $name == PACKAGE* || ($name == INPUT && ${path[*]} == merge) ]]; then
        _zel_files '*.[zZ][eE][lL]' "$cur"
    elif [[ $name == ENTRY && ${#given[@]} -ge 1 ]]; then
        local e
        while IFS= read -r e; do
            [[ -n $e && $e == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$e")")
        done < <(_zel_entries "${given[0]}")
    else
        _zel_files "" "$cur"
    fi
    return 0
}

complete -F _zel zel
