#!/usr/bin/env bash
# Loads the fish completion of tamaro and checks what it offers against the
# program, as check-bash-completion.sh does for bash, for the main cases:
#   check-fish-completion.sh TAMARO COMPLETION_SCRIPT
set -uo pipefail
tamaro=$(realpath "$1") script=$(realpath "$2")
if ! command -v fish >/dev/null; then
  echo "fish is not installed (scripts/setup.sh installs it)" >&2
  exit 77
fi
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The words fish offers for each line on standard input, a line "> LINE" before
# each line's words. One fish for them all.
lines=("ve" "lint -Wno-" "pad --cart " "patch " "patch make --format " "carts " "info -- -" "pad -- --cart ")
commands=$("$tamaro" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')
for command in $commands; do lines+=("$command -"); done
answers=$(printf '%s\n' "${lines[@]}" | fish --no-config -c "
  function tamaro; '$tamaro' \$argv; end
  source '$script'
  while read -l line
    echo \"> \$line\"
    complete -C\"tamaro \$line\" | string replace -r '\t.*' ''
  end")
offered() { awk -v line="> $1" '/^> / { inside = ($0 == line); next } inside' <<<"$answers" | sort; }
expect() {
  local line=$1 want
  shift
  want=$(printf '%s\n' "$@" | sed '/^$/d' | sort)
  [ "$(offered "$line")" = "$want" ] || fail "tamaro $line<Tab> offers [$(echo $(offered "$line"))], not [$(echo $want)]"
}

expect "ve" verify
expect "patch " $("$tamaro" patch no-such-action 2>&1 | sed -n 's/.*give //p' | sed 's/,//g; s/ or / /')
expect "patch make --format " $("$tamaro" patch make a.vb b.vb -o c.bps --format x 2>&1 | sed -n 's/.*give //p' | sed 's/,//g; s/ or / /')
expect "lint -Wno-" $("$tamaro" lint -Wno-x 2>&1 | sed -n 's/.*the names are //p' | sed 's/,//g; s/\([a-z0-9-]*\)/-Wno-\1/g')
expect "pad --cart " $("$tamaro" carts | cut -d' ' -f1)
expect "carts " ""
# After "--" every word is a file: no option, no cartridge.
offered "info -- -" | grep -qx -- --json && fail "tamaro info -- -<Tab> offers options"
offered "pad -- --cart " | grep -qx FlashBoy && fail "tamaro pad -- --cart <Tab> offers cartridges"
for command in $commands; do
  options=$("$tamaro" "$command" --help | sed -n '/^Options:/,/^$/p' | grep -o -- '^  -[^ ].*' \
    | sed 's/^  //; s/  .*//; s/ <[^>]*>//g; s/, /\n/g' | grep -vx -- -Wno-NAME)
  [ "$command" = lint ] && options+=$'\n'$(offered "lint -Wno-")
  expect "$command -" $options
done

# The program typed as "~/bin/tamaro" is asked too, and one that is not there
# gives nothing, without a message.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin" && ln -s "$tamaro" "$scratch/bin/tamaro"
out=$(HOME=$scratch fish --no-config -c "source '$script'; complete -C'~/bin/tamaro ve'; complete -C'~/nowhere/tamaro ve'" 2>&1 \
  | sed 's/\t.*//')
[ "$out" = verify ] || fail "~/bin/tamaro ve<Tab> offers [$(echo $out)], not [verify]"

if [ "$failures" -ne 0 ]; then
  echo "$failures faults in the fish completion" >&2
  exit 1
fi
echo "Fish completion OK: $(wc -w <<<"$commands") commands and their options"
