#!/usr/bin/env bash
# Holds tamaro(1) against the program it describes, and both pages against
# mandoc's checks:
#   check-man-pages.sh TAMARO TAMARO_PAGE [PAGE...]
# - every command "tamaro --help" lists has a subsection of its own (".Ss NAME")
#   and every option "tamaro COMMAND --help" lists is marked up (".Fl") there;
# - every lint warning "tamaro lint --help" names is an item of LINT WARNINGS,
#   and every item there is one of them;
# - every option the page marks up is one the program knows: in a command's
#   subsection and synopsis line, one that command takes; every command word
#   (".Cm") is a command or a patch action;
# - mandoc -T lint finds nothing above style level in any page;
# - with COMPRESSED set to the build's folder of pages, each page there is the
#   source's text, compressed with gzip -9 without a name or time.
set -euo pipefail
tamaro=$1 page=$2
shift 2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# has LIST WORD: whether the lines of LIST hold WORD (without a process per look).
has() { [[ $'\n'$1$'\n' == *$'\n'"$2"$'\n'* ]]; }

# The program's side.
commands=$("$tamaro" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z]\{1,\}\) .*/\1/p')
[ -n "$commands" ] || { echo "FAIL: tamaro --help lists no command" >&2; exit 1; }
# "-h, --help  Shows..." and "--dat <FILE>  Names..." give -h, --help and --dat.
options_of() {
  "$tamaro" "$1" --help | sed -n '/^Options:/,/^$/p' | sed -n 's/^  \(-[^ ].*\)$/\1/p' \
    | sed 's/  .*//; s/ <[^>]*>//g; s/, /\n/g'
}
declare -A known
for command in $commands; do
  known[$command]=$(options_of "$command")
  [ -n "${known[$command]}" ] || fail "tamaro $command --help lists no option"
done
all_options=$(printf '%s\n' "${known[@]}" --version | sort -u)
warnings=$("$tamaro" lint --help | sed -n '/The names:/,/^[^ ]/s/^  \([a-z][a-z0-9-]*\)  .*/\1/p')
[ -n "$warnings" ] || fail "tamaro lint --help names no warning"
# '"x" is no action; give apply, make or info'
actions=$("$tamaro" patch no-such-action 2>&1 | sed -n 's/.*give \(.*\)$/\1/p' | sed 's/,//g; s/ or / /' || true)
[ -n "$actions" ] || fail "tamaro patch names no action"

# The page's side, one line per mark-up: SECTION<TAB>SUBSECTION<TAB>KIND<TAB>WORD.
# KIND is Fl (an option, its dash put back), It-Fl (an option a list item
# describes), Nm (a line that names the program alone), End (a paragraph, list,
# section or subsection starts), It-Li (a literal a list item names), Cm (a command word), Ss (a
# subsection; "-" outside any) or Syn-Cm (the command word on the line after ".Nm": a synopsis line).
marks=$(awk '
  function macro(word) { return word ~ /^(Ar|Ns|Li|Ql|Op|Oo|Oc|Po|Pc|No|Cm|Fl|Pq|Dq|Sq|Brq|Pf|Xr|Sy|Em|Pa|Ev|Nm)$/ }
  BEGIN { subsection = "-" }
  /^\.(Pp|Bl|Sh|Ss)( |$)/ { print section "\t" subsection "\tEnd\t-" }
  /^\.Sh / { section = substr($0, 5); subsection = "-"; next }
  /^\.Ss / { subsection = substr($0, 5); print section "\t" subsection "\tSs\t" subsection; next }
  /^\.Nm$/ { nm_line = NR; print section "\t" subsection "\tNm\t-" }
  /^\./ {
    sub(/^\./, "")
    n = split($0, word, /[ \t]+/)
    for (i = 1; i <= n; i++) {
      if (word[i] == "Fl" && i < n && !macro(word[i + 1])) {
        kind = word[1] == "It" ? "It-Fl" : "Fl"
        flag = "-" word[i + 1]
        if (flag == "-Wno-" && word[i + 2] == "Ns") flag = "-Wno-NAME"
        print section "\t" subsection "\t" kind "\t" flag
      } else if (word[i] == "Li" && i == 2 && word[1] == "It") {
        print section "\t" subsection "\tIt-Li\t" word[3]
      } else if (word[i] == "Cm") {
        for (j = i + 1; j <= n && !macro(word[j]); j++) {
          if (word[j] ~ /^[a-z][a-z-]*$/) {
            print section "\t" subsection "\t" ((NR == nm_line + 1 && j == i + 1) ? "Syn-Cm" : "Cm") "\t" word[j]
          }
        }
      }
    }
  }
' "$page")
marked() { awk -F'\t' -v s="$1" -v ss="$2" -v k="$3" '($1 == s || s == "*") && ($2 == ss || ss == "*") && $3 ~ k { print $4 }' <<<"$marks" | sort -u; }

subsections=$(marked COMMANDS "*" '^Ss$')
for command in $commands; do
  if ! has "$subsections" "$command"; then
    fail "tamaro $command has no subsection \".Ss $command\" under COMMANDS"
    continue
  fi
  described=$(marked COMMANDS "$command" '^It-Fl$')
  for option in ${known[$command]}; do
    case $option in -h | --help) continue ;; esac
    has "$described" "$option" || fail "$option of tamaro $command is no item (\".It Fl\") of its subsection"
  done
  for option in $(marked COMMANDS "$command" '^It-Fl$'); do
    has "${known[$command]}" "$option" || fail "the subsection of $command describes $option, which tamaro $command does not take"
  done
done
page_options=$(marked "*" "*" 'Fl$')
for option in -h --help; do
  has "$page_options" "$option" || fail "$option is not in the page"
done
for option in $page_options; do
  has "$all_options" "$option" || fail "the page names $option, which no command takes"
done

# The synopsis lines, in SYNOPSIS and atop each subsection: each option with the
# command its line starts with, up to the paragraph after it.
synopsis_command=
while IFS=$'\t' read -r section _ kind word; do
  case $kind in
    Nm | End) synopsis_command= ;;
    Syn-Cm) synopsis_command=$word ;;
    Fl) if [ -n "$synopsis_command" ] && [ -n "${known[$synopsis_command]+set}" ]; then
          has "${known[$synopsis_command]}" "$word" \
            || fail "the synopsis gives tamaro $synopsis_command $word, which it does not take"
        fi ;;
  esac
done <<<"$marks"

for word in $(marked "*" "*" 'Cm$'); do
  has "$commands"$'\n'"${actions// /$'\n'}" "$word" \
    || fail "the page names the command \"$word\", which tamaro does not know"
done

listed=$(marked "LINT WARNINGS" "*" '^It-Li$')
for name in $warnings; do
  has "$listed" "$name" || fail "the lint warning $name is not in LINT WARNINGS"
done
for name in $listed; do
  has "$warnings" "$name" || fail "LINT WARNINGS names $name, which tamaro lint does not know"
done

# mandoc: nothing above style level ("referenced manual not found" is style).
if command -v mandoc >/dev/null; then
  for each in "$page" "$@"; do
    report=$(mandoc -T lint -W warning "$each" 2>&1 || true)
    [ -z "$report" ] || fail "mandoc -T lint $(basename "$each"):"$'\n'"$report"
  done
else
  echo "mandoc is not installed (scripts/setup.sh installs it): the pages' lint is not checked" >&2
  [ "$failures" -eq 0 ] && exit 77
fi

if [ -n "${COMPRESSED:-}" ]; then
  for each in "$page" "$@"; do
    compressed=$COMPRESSED/$(basename "$each").gz
    if ! gzip -dc "$compressed" | cmp -s - "$each"; then
      fail "$compressed is not $(basename "$each") as the source has it"
      continue
    fi
    # The header: flags (no name), modification time (none), extra flags (-9).
    read -r flags time0 time1 time2 time3 extra < <(od -An -tu1 -j3 -N6 "$compressed")
    [ "$((flags & 8))" -eq 0 ] && [ "$time0$time1$time2$time3" = 0000 ] && [ "$extra" -eq 2 ] \
      || fail "$compressed holds a name or a time, or is not compressed with -9"
  done
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures faults in the man pages" >&2
  exit 1
fi
echo "Man pages OK: $(wc -w <<<"$commands") commands, $(wc -l <<<"$all_options") options, $(wc -w <<<"$warnings") lint warnings"
