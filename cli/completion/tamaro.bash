# bash completion for tamaro(1).
#
# What it offers comes from the program being completed, asked once per shell:
# the commands from "tamaro --help", each command's options (and which of them
# take a value) from "tamaro COMMAND --help", the lint warnings from
# "tamaro lint --help" and the cartridges from "tamaro carts". A new command,
# option, warning or cartridge is offered as soon as the program knows it.

declare -gA _tamaro_asked

# Sets _tamaro_answer to what "PROGRAM ARGS..." prints on standard output,
# asking once. Called in the shell itself, never in a subshell, so the answer
# is kept.
_tamaro_ask()
{
    local key="$*"
    if [[ -z ${_tamaro_asked[$key]+set} ]]; then
        _tamaro_asked[$key]=$("$@" 2>/dev/null)
    fi
    _tamaro_answer=${_tamaro_asked[$key]}
}

# _tamaro_list VARIABLE SED_SCRIPT PROGRAM ARGS...: sets VARIABLE to what the
# sed script prints of the program's answer.
_tamaro_list()
{
    local -n _tamaro_into=$1
    local script=$2
    shift 2
    _tamaro_ask "$@"
    _tamaro_into=$(sed -n "$script" <<<"$_tamaro_answer")
}

# The commands "tamaro --help" lists under "Commands:".
_tamaro_commands='/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p'
# A command's options, one a line, "-o <OUT>" for one that takes a value.
_tamaro_options='/^Options:/,/^$/{s/^  \(-[^ ].*\)$/\1/;T;s/  .*//;s/, /\n/g;p}'
# The lint warnings "tamaro lint --help" names.
_tamaro_warnings='/The names:/,/^[^ ]/s/^  \([a-z][a-z0-9-]*\)  .*/\1/p'
# The cartridges "tamaro carts" lists.
_tamaro_carts='s/^\([^ ]\{1,\}\) .*/\1/p'

# The actions of "tamaro patch" and the formats of "patch make --format".
_tamaro_patch_actions='apply make info'
_tamaro_patch_formats='bps ips ups'

_tamaro()
{
    local cur prev words cword split
    _init_completion -s || return

    # The program as typed, "~/bin/tamaro" with its tilde expanded.
    local program=${words[0]}
    __expand_tilde_by_ref program
    if ((cword == 1)); then
        local commands
        _tamaro_list commands "$_tamaro_commands" "$program" --help
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi
    local command=${words[1]}
    local lines warnings
    _tamaro_list lines "$_tamaro_options" "$program" "$command" --help
    [[ -n $lines ]] || return

    local options=() valued=() line
    while IFS= read -r line; do
        case $line in
            *' <'*) valued+=("${line%% <*}") options+=("${line%% <*}") ;;
            -Wno-NAME)
                _tamaro_list warnings "$_tamaro_warnings" "$program" lint --help
                options+=($(compgen -P -Wno- -W "$warnings"))
                ;;
            *) options+=("$line") ;;
        esac
    done <<<"$lines"

    # The arguments before this one that are neither options nor their values;
    # after a "--" every word is one ("tamaro info -- -x.vb" reads the file -x.vb).
    local arguments=() i option ended=false
    for ((i = 2; i < cword; i++)); do
        if $ended || [[ ${words[i]} != -?* ]]; then
            arguments+=("${words[i]}")
            continue
        fi
        if [[ ${words[i]} == -- ]]; then
            ended=true
            continue
        fi
        for option in "${valued[@]}"; do
            if [[ ${words[i]} == "$option" ]]; then
                ((i += 1))
                break
            fi
        done
    done

    # The value of an option. set, pad, trim and patch write through the
    # library, which takes no archive.
    for option in "${valued[@]}"; do
        ! $ended && [[ $prev == "$option" ]] || continue
        case $command/$option in
            */--dat) _filedir 'dat|xml|zip|7z|gz' ;;
            */--fixdat) _filedir 'dat|xml' ;;
            */--cart)
                local carts
                _tamaro_list carts "$_tamaro_carts" "$program" carts
                COMPREPLY=($(compgen -W "$carts" -- "$cur"))
                ;;
            patch/--format) COMPREPLY=($(compgen -W "$_tamaro_patch_formats" -- "$cur")) ;;
            patch/-o)
                if [[ ${arguments[0]-} == make ]]; then
                    _filedir 'bps|ips|ups'
                else
                    _filedir 'vb'
                fi
                ;;
            */-o) _filedir 'vb' ;;
        esac
        return
    done
    $split && return

    if ! $ended && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "${options[*]}" -- "$cur"))
        return
    fi

    case $command in
        carts) ;;
        set | pad | trim) _filedir 'vb' ;;
        patch)
            case ${arguments[0]-}/${#arguments[@]} in
                /0) COMPREPLY=($(compgen -W "$_tamaro_patch_actions" -- "$cur")) ;;
                apply/1 | make/1 | make/2) _filedir 'vb' ;;
                apply/2 | info/*) _filedir 'bps|ips|ups' ;;
            esac
            ;;
        *) _filedir 'vb|zip|7z|gz' ;;
    esac
}
complete -F _tamaro tamaro
