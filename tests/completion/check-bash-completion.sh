#!/usr/bin/env bash
# Sources the bash completion of tamaro as bash-completion loads it and checks
# what it offers against the program:
#   check-bash-completion.sh TAMARO COMPLETION_SCRIPT
# - a few command lines complete as a user expects (tamaro ve<Tab>, the
#   warnings after -Wno-, the cartridges after --cart, patch's actions and
#   formats, files by their kind);
# - every command and option the program's help lists is offered, and the
#   program takes every one offered;
# - the warnings, patch actions and formats offered are the ones the program's
#   own usage errors list.
set -uo pipefail
tamaro=$(realpath "$1") script=$2
framework=/usr/share/bash-completion/bash_completion
if [ ! -f "$framework" ]; then
  echo "bash-completion is not installed (scripts/setup.sh installs it)" >&2
  exit 77
fi
# shellcheck source=/dev/null
source "$framework"
# shellcheck source=/dev/null
source "$script"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# What <Tab> at the end of LINE offers, one word a line, sorted, in $offers.
# The line's first word is the program, as typed. Run in this shell, not a
# subshell, so the completion asks the program once for the whole test.
offer() {
  local COMP_LINE="$tamaro $1" COMP_WORDS COMP_CWORD COMP_POINT
  COMPREPLY=()
  COMP_POINT=${#COMP_LINE}
  read -ra COMP_WORDS <<<"$COMP_LINE"
  [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _tamaro "$tamaro" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  offers=
  [ ${#COMPREPLY[@]} -eq 0 ] || offers=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
}
# expect LINE WORD...: <Tab> offers exactly these words.
expect() {
  local line=$1 want
  shift
  want=$(printf '%s\n' "$@" | sed '/^$/d' | sort)
  offer "$line"
  [ "$offers" = "$want" ] || fail "tamaro $line<Tab> offers [$(echo $offers)], not [$(echo $want)]"
}
# has LIST WORD: whether the lines of LIST hold WORD.
has() { [[ $'\n'$1$'\n' == *$'\n'"$2"$'\n'* ]]; }
# The list a usage error ends with: 'give apply, make or info' gives its words.
listed_in_error() { "$tamaro" "$@" 2>&1 | sed -n "s/.*$LIST_AFTER//p" | sed 's/,//g; s/ or / /' | tr ' ' '\n'; }

# A few command lines.
expect "ve" verify
expect "patch " $(LIST_AFTER='give ' listed_in_error patch no-such-action)
expect "patch make --format " $(LIST_AFTER='give ' listed_in_error patch make a.vb b.vb -o c.bps --format no-such-format)
warnings=$(LIST_AFTER='the names are ' listed_in_error lint -Wno-no-such-warning)
[ -n "$warnings" ] || fail "tamaro lint -Wno- names no warning in its usage error"
expect "lint -Wno-" $(sed 's/^/-Wno-/' <<<"$warnings")
carts=$("$tamaro" carts | cut -d' ' -f1)
expect "pad --cart " $carts
for cart in $carts; do
  "$tamaro" pad --cart "$cart" --dry-run /no-such-image.vb 2>/dev/null
  [ $? -eq 1 ] || fail "tamaro pad --cart $cart, offered, is not taken"
done
expect "carts " ""

# Files by their kind, in a scratch folder.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/sub"
touch "$scratch"/{a.vb,B.VB,c.zip,d.7z,e.gz,f.dat,g.xml,h.bps,i.ips,j.ups,k.txt}
cd "$scratch" || exit 1
expect "info " a.vb B.VB c.zip d.7z e.gz sub
expect "set " a.vb B.VB sub
expect "verify --dat " c.zip d.7z e.gz f.dat g.xml sub
expect "patch apply a.vb " h.bps i.ips j.ups sub
expect "patch make a.vb B.VB -o " h.bps i.ips j.ups sub
expect "lint -q " a.vb B.VB c.zip d.7z e.gz sub
# After "--" every word is a file, also one that starts with a dash.
mkdir "$scratch/dash"
touch "$scratch/dash"/{-o.vb,-x.zip}
cd "$scratch/dash" || exit 1
expect "info -- -" -o.vb -x.zip
expect "pad -- --cart " -o.vb
"$tamaro" info -- -o.vb 2>/dev/null
[ $? -eq 1 ] || fail "tamaro info -- -o.vb does not read the file -o.vb"
cd "$scratch" || exit 1

# The program typed as "~/bin/tamaro" is asked too.
mkdir "$scratch/bin" && ln -s "$tamaro" "$scratch/bin/tamaro"
(HOME=$scratch tamaro='~/bin/tamaro' && expect "ve" verify && exit "$failures") || fail "~/bin/tamaro is not asked"

# Every command and option the help lists is offered, and taken.
commands=$("$tamaro" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')
[ -n "$commands" ] || fail "tamaro --help lists no command"
expect "" $commands --help --version
for command in $commands; do
  options=$("$tamaro" "$command" --help | sed -n '/^Options:/,/^$/p' | grep -o -- '^  -[^ ].*' \
    | sed 's/^  //; s/  .*//' | grep -o -- '--\?[A-Za-z][A-Za-z-]*\( <\)\?')
  offer "$command -"
  while read -r option value; do
    [ "$option" = -Wno-NAME ] && continue
    has "$offers" "$option" || fail "tamaro $command -<Tab> does not offer $option"
  done <<<"$options"
  # All the options offered on one command line, with a value each that takes
  # one: the parser refuses an option it does not know before --help is seen.
  # Each on its own only to name the one refused.
  words=()
  for option in $offers; do
    # The warnings offered are the ones the usage error lists (above).
    [[ $option == -Wno-* ]] && continue
    words+=("$option")
    has "$options" "$option <" && words+=(x)
  done
  if ! "$tamaro" "$command" "${words[@]}" --help >/dev/null 2>&1; then
    for option in $offers; do
      value=
      has "$options" "$option <" && value=x
      "$tamaro" "$command" "$option" ${value:+"$value"} --help >/dev/null 2>&1 \
        || fail "tamaro $command $option, offered, is not taken"
    done
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures faults in the bash completion" >&2
  exit 1
fi
echo "Bash completion OK: $(wc -w <<<"$commands") commands, their options, $(wc -w <<<"$warnings") warnings, $(wc -w <<<"$carts") cartridges"
