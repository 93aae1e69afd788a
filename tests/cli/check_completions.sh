#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Asks bash, zsh and fish themselves, where they are installed, what they complete for tintaro-tag from the
# completions the build wrote, and checks that they offer every option --help lists.
#   check_completions.sh COMPLETIONS_DIR TINTARO_TAG
set -uo pipefail
dir=$1
tag=$2
failures=0
shells=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

expect() { # what, got, wanted (each a line of words)
  [ "$2" == "$3" ] || fail "$1: got '$2', wanted '$3'"
}

# The options --help lists, long and short, in its order.
mapfile -t listed < <("$tag" --help | grep -oE '^  (-[A-Za-z], )?--[a-z-]+' | sed -E 's/^  //; s/, / /' | tr ' ' '\n')
[ "${#listed[@]}" -ge 15 ] || fail "--help lists only ${#listed[@]} options"

# ---- bash, through bash-completion's own helpers, as an interactive shell loads them
if [ -r /usr/share/bash-completion/bash_completion ]; then
  shells=$((shells + 1))
  bashed() { # LINE: what bash completes at its end; the words split as bash splits them, '=' apart
    bash --norc -c '
      . /usr/share/bash-completion/bash_completion
      . "$1/tintaro-tag"
      COMP_LINE=$2
      COMP_POINT=${#COMP_LINE}
      read -ra COMP_WORDS <<<"${COMP_LINE//=/ = }"
      [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMPREPLY=()
      _tintaro_tag tintaro-tag "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]:-}"
      printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " " | sed "s/ $//"' _ "$dir" "$1"
  }
  expect "bash: every option" "$(bashed 'tintaro-tag -')" "$(printf '%s\n' "${listed[@]}" | sort | tr '\n' ' ' | sed 's/ $//')"
  expect "bash: --sim" "$(bashed 'tintaro-tag --sim')" "--simulate"
  expect "bash: --simulate ach" "$(bashed 'tintaro-tag --simulate ach')" "achromatopsia"
  expect "bash: --format=j" "$(bashed 'tintaro-tag --format=j')" "json"
  expect "bash: --fix A" "$(bashed 'tintaro-tag --fix A')" "AA AAA"
  expect "bash: --fix's value left out" "$(bashed 'tintaro-tag --fix --links')" "--links-apart"
  expect "bash: a colour name" "$(bashed 'tintaro-tag --bgcolor rebecca')" "rebeccapurple"
  expect "bash: no value for a flag" "$(bashed 'tintaro-tag --check --ch')" "--check"
else
  echo "no bash-completion: bash not asked"
fi

# ---- fish, which answers complete -C without a terminal
if command -v fish >/dev/null; then
  shells=$((shells + 1))
  fished() {
    # fish offers --fix= beside --fix, for its optional value.
    fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$dir/tintaro-tag.fish" "$1" | cut -f1 | grep -v '=$' | sort |
      tr '\n' ' ' | sed 's/ $//'
  }
  longs=$(printf '%s\n' "${listed[@]}" | grep -- '^--' | sort | tr '\n' ' ' | sed 's/ $//')
  expect "fish: every long option" "$(fished 'tintaro-tag --')" "$longs"
  expect "fish: --sim" "$(fished 'tintaro-tag --sim')" "--simulate"
  expect "fish: --simulate=ach" "$(fished 'tintaro-tag --simulate=ach')" "--simulate=achromatopsia"
  expect "fish: --format j" "$(fished 'tintaro-tag --format j')" "json"
  expect "fish: --fix=" "$(fished 'tintaro-tag --fix=')" "--fix=AA --fix=AAA"
  expect "fish: a colour name" "$(fished 'tintaro-tag --text=rebecca')" "--text=rebeccapurple"
else
  echo "no fish: fish not asked"
fi

# ---- zsh, whose completion runs only in its line editor: a zsh on a pseudo-terminal is typed at
if command -v zsh >/dev/null; then
  shells=$((shells + 1))
  zshed() { # TYPED WANTED: types TYPED and a tab, and waits up to 10 s for the line to read WANTED
    zsh -f -c '
      zmodload zsh/zpty zsh/datetime
      setopt extendedglob
      zpty z zsh -f -i
      zpty -w z "fpath=($1 \$fpath); autoload -Uz compinit; compinit -u -D; PS1=\"> \"; unsetopt zle_bracketed_paste 2>/dev/null"
      zpty -w -n z "$2"$'"'"'\t'"'"'
      out=
      deadline=$((EPOCHREALTIME + 10))
      while (( EPOCHREALTIME < deadline )); do
        zpty -r -t z chunk && out+=$chunk
        [[ ${out//$'"'"'\e'"'"'\[[0-9;?]#[A-Za-z]/} == *"$3"* ]] && { zpty -d z; exit 0; }
        sleep 0.05
      done
      zpty -d z
      exit 1' _ "$dir" "$1" "$2"
  }
  zshed 'tintaro-tag --sim' 'tintaro-tag --simulate=' || fail "zsh: --sim"
  zshed 'tintaro-tag --simulate=ach' 'tintaro-tag --simulate=achromatopsia' || fail "zsh: --simulate=ach"
  zshed 'tintaro-tag --format=j' 'tintaro-tag --format=json' || fail "zsh: --format=j"
  zshed 'tintaro-tag --links-a' 'tintaro-tag --links-apart' || fail "zsh: --links-a"
else
  echo "no zsh: zsh not asked"
fi

[ "$shells" -gt 0 ] || { echo "no shell with completions is installed"; exit 77; }
[ "$failures" -eq 0 ] || exit 1
echo "the completions of $shells shells agree with --help"
