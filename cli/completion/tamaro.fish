# fish completion for tamaro(1).
#
# As the bash completion does, it asks the program being completed: the
# commands from "tamaro --help", each command's options from
# "tamaro COMMAND --help", the lint warnings from "tamaro lint --help" and the
# cartridges from "tamaro carts".

# What "tamaro ARGS..." prints, the program as typed ("~/bin/tamaro" with its
# tilde expanded); nothing, and no message, where there is no such program.
function __tamaro_ask
    set -l words (commandline -opc)
    set -l program (string replace -r '^~(?=/|$)' -- $HOME $words[1])
    type -q $program; and $program $argv 2>/dev/null
end

# The command given, if any.
function __tamaro_command
    set -l words (commandline -opc)
    set -q words[2]; and echo $words[2]
end

# The lines of a help text's block that starts with TITLE, up to a blank line.
function __tamaro_block -a title
    set -l inside 0
    while read -l line
        if test "$line" = "$title"
            set inside 1
        else if test -z "$line"
            set inside 0
        else if test $inside = 1
            echo $line
        end
    end
end

function __tamaro_commands
    __tamaro_ask --help | __tamaro_block Commands: | string replace -rf '^  ([a-z][a-z-]*) +(.*)$' '$1\t$2'
end

# The command's options with their descriptions; -Wno-NAME as one per warning.
function __tamaro_options
    set -l command (__tamaro_command)
    for line in (__tamaro_ask $command --help | __tamaro_block Options:)
        set -l match (string match -r '^  (-[^ ].*?)(?: <[^>]*>)?  +(.*)$' -- $line)
        or continue
        for option in (string split ', ' -- (string replace -r ' <[^>]*>' '' -- $match[2]))
            if test "$option" = -Wno-NAME
                __tamaro_warnings | string replace -r '^' -- -Wno-
            else
                printf '%s\t%s\n' $option $match[3]
            end
        end
    end
end

function __tamaro_warnings
    __tamaro_ask lint --help | string replace -rf '^  ([a-z][a-z0-9-]*)  +(.*)$' '$1\t$2'
end

function __tamaro_carts
    __tamaro_ask carts | string replace -rf '^([^ ]+) +(.*)$' '$1\t$2'
end

# Whether a "--" stands before the cursor: every word after it is a file.
function __tamaro_ended
    contains -- -- (commandline -opc)
end

# Whether the token before the cursor is one of OPTIONS, before any "--".
function __tamaro_after
    set -l words (commandline -opc)
    not contains -- -- $words; and contains -- $words[-1] $argv
end

set -l first 'test (count (commandline -opc)) -eq 1'
complete -c tamaro -n $first -f -a '(__tamaro_commands)'
complete -c tamaro -n $first -f -l help -d 'Lists the commands'
complete -c tamaro -n $first -f -l version -d 'Prints the version'
complete -c tamaro -n 'test (count (commandline -opc)) -ge 2; and not __tamaro_ended; and string match -q -- "-*" (commandline -ct)' \
    -a '(__tamaro_options)'
complete -c tamaro -n '__tamaro_after --cart' -f -a '(__tamaro_carts)'
complete -c tamaro -n '__tamaro_after --format' -f -a 'bps ips ups'
complete -c tamaro -n '__tamaro_after --dat' -a '(__fish_complete_suffix .dat .xml .zip .7z .gz)'
complete -c tamaro -n '__tamaro_after --fixdat' -a '(__fish_complete_suffix .dat .xml)'
complete -c tamaro -n '__fish_seen_subcommand_from patch; and test (count (commandline -opc)) -eq 2' -f \
    -a 'apply\tApplies\ a\ patch make\tMakes\ a\ patch info\tDescribes\ patches'
complete -c tamaro -n '__fish_seen_subcommand_from carts' -f
