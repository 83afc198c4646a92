#!/usr/bin/env bash
# Velmo run as root saves by 別名で保存 into folders of other users. One part
# a test, each with a Velmo of its own:
#   down    G is a group folder (2770 root:users). A member (nobody, in the
#           group users) owns M (0777) and has put the link G/work -> M in G.
#           A third user (uid 65533) keeps M/t (0700) with M/t/keep.xml
#           (0600); root keeps M/r (0700) with M/r/p.xml (0600). 別名で保存
#           to G/work/t/p.xml, G/work/t/keep.xml and G/work/r/p.xml is
#           refused, naming the member's link and whose folder or file the
#           path led to, and changes nothing; to G/work/p.xml, in the member's
#           own folder through their link, it saves.
#   sticky  S is root's folder everyone may write, sticky (1777, as /tmp).
#           Before the save nobody has made S/p.xml, theirs, 0666: 別名で保存
#           to it is refused and their file stays as it was, theirs; root's
#           own S/mine.xml there still saves, keeping its owner and mode.
# Each time Velmo answers once and keeps drawing.
# Usage: journey-others-folders.sh <down|sticky>
set -euo pipefail
part=${1:-}
. "$(dirname "$0")/lib.sh"
others_folder

# as_third <command...>: the command run as the third user, uid and gid 65533, in no group
as_third() { setpriv --reuid=65533 --regid=65533 --clear-groups "$@"; }
# tree <folder...>: every file under the folders of $out with type, owner, group, size and permissions
tree() { (cd "$out" && find "$@" -printf '%p %y %u %g %s %m\n' | LC_ALL=C sort); }
describe() { if [ -e "$1" ] || [ -L "$1" ]; then ls -ld "$1"; [ -L "$1" ] || head -c 100 "$1"; else echo "$1: nothing"; fi; }

# answer_lines <path>: Velmo's answers (SAVED or SAVE FAILED) for the path
answer_lines() { grep -E "RES SAVE(D| FAILED): \"$1\"" "$out/log" || true; }
answered() { last_seen="$(answer_lines "$1" | wc -l) answers"; [ -n "$(answer_lines "$1")" ]; }
# save_as <path>: 別名で保存 to the path (the next answer of the prompt);
# sets answer to Velmo's one answer, once it has drawn again
save_as() {
  choose_menu_item $MENU_PROJECT 3 # 別名で保存
  wait_for "Velmo's answer to the save into $1" answered "$1"
  wait_frames 3
  answer=$(answer_lines "$1")
  [ "$(wc -l <<<"$answer")" -eq 1 ] || fail "more than one answer to the save into $1: $answer"
}
# is_project <path>: a file of its own (no link) holding a project
is_project() { [ -f "$1" ] && [ ! -L "$1" ] && grep -q '<pixel_size' "$1"; }

case $part in
down)
  group=$(getent group users | cut -d: -f3)
  [ -n "$group" ] || fail "no group users"
  mkdir "$out/G" "$out/M"
  chown "root:$group" "$out/G"
  chmod 2770 "$out/G"
  chown nobody: "$out/M"
  chmod 0777 "$out/M"
  setpriv --reuid=65534 --regid=65534 --groups="$group" ln -s "$out/M" "$out/G/work"
  as_third sh -c 'umask 077 && mkdir "$1/t" && printf "%s" "the third user'"'"'s own" >"$1/t/keep.xml"' _ "$out/M"
  mkdir -m 0700 "$out/M/r"
  printf '%s' "root's own" >"$out/M/r/p.xml"
  chmod 0600 "$out/M/r/p.xml"
  [ "$(stat -c '%u %a' "$out/M/t" "$out/M/t/keep.xml")" = "$(printf '%s\n' "65533 700" "65533 600")" ] ||
    fail "the third user's folder is not as meant: $(ls -ln "$out/M/t")"
  cp "$out/M/t/keep.xml" "$out/third-before"
  cp "$out/M/r/p.xml" "$out/root-before"
  tree G M >"$out/tree-before"
  # nothing_changed <what>: the third user's and root's files byte for byte,
  # and nothing made or changed in G and M
  nothing_changed() {
    cmp -s "$out/M/t/keep.xml" "$out/third-before" || fail "$1 changed M/t/keep.xml: $(describe "$out/M/t/keep.xml")"
    cmp -s "$out/M/r/p.xml" "$out/root-before" || fail "$1 changed M/r/p.xml: $(describe "$out/M/r/p.xml")"
    tree G M | diff "$out/tree-before" - >&2 || fail "$1 made or changed files"
  }
  third=$(id -nu 65533 2>/dev/null || echo "user 65533")
  link="the symbolic link \"$out/G/work\" is not followed: it belongs to nobody"
  start_on_example "$out/G/work/t/p.xml" "$out/G/work/t/keep.xml" "$out/G/work/r/p.xml" "$out/G/work/p.xml"
  for name in t/p.xml t/keep.xml r/p.xml; do
    whose=$third
    [ "${name%%/*}" = t ] || whose=root
    save_as "$out/G/work/$name"
    [[ $answer == *"RES SAVE FAILED: \"$out/G/work/$name\": $link "*"\"$out/M/${name%%/*}\", which belongs to $whose; "*"; nothing was written" ]] ||
      fail "別名で保存 to G/work/$name was not refused naming the member's link and whose it is: $answer"
    nothing_changed "別名で保存 to G/work/$name"
    echo "refused: $answer"
  done
  save_as "$out/G/work/p.xml"
  [[ $answer == *"RES SAVED: \"$out/G/work/p.xml\""* ]] || fail "別名で保存 into the member's own M was refused: $answer"
  is_project "$out/M/p.xml" || fail "M/p.xml holds no project: $(describe "$out/M/p.xml")"
  [ "$(stat -c %U "$out/M/p.xml")" = root ] || fail "M/p.xml is not root's: $(ls -l "$out/M/p.xml")"
  tree G M | grep -v "^M/p.xml " | diff "$out/tree-before" - >&2 || fail "the save into M/p.xml changed other files"
  echo "saved: $answer"
  ;;
sticky)
  mkdir "$out/S"
  chmod 1777 "$out/S"
  as_nobody sh -c 'umask 0 && printf "%s" "nobody'"'"'s own" >"$1/p.xml"' _ "$out/S"
  printf '%s' "root's own" >"$out/S/mine.xml"
  chmod 0640 "$out/S/mine.xml"
  tree S >"$out/tree-before"
  start_on_example "$out/S/p.xml" "$out/S/mine.xml"
  save_as "$out/S/p.xml"
  [[ $answer == *"RES SAVE FAILED: \"$out/S/p.xml\": the file belongs to nobody"*"; the previous file is kept unchanged" ]] ||
    fail "別名で保存 onto nobody's file in the sticky S was not refused, naming whose it is: $answer"
  [ "$(cat "$out/S/p.xml")" = "nobody's own" ] || fail "nobody's S/p.xml was changed: $(describe "$out/S/p.xml")"
  tree S | diff "$out/tree-before" - >&2 || fail "the refused save made or changed files"
  echo "refused: $answer"
  save_as "$out/S/mine.xml"
  [[ $answer == *"RES SAVED: \"$out/S/mine.xml\""* ]] || fail "別名で保存 onto root's own S/mine.xml was refused: $answer"
  is_project "$out/S/mine.xml" || fail "S/mine.xml holds no project: $(describe "$out/S/mine.xml")"
  [ "$(stat -c '%U %G %a' "$out/S/mine.xml")" = "root root 640" ] ||
    fail "S/mine.xml did not keep its owner and mode: $(ls -l "$out/S/mine.xml")"
  [ "$(cat "$out/S/p.xml")" = "nobody's own" ] || fail "nobody's S/p.xml was changed: $(describe "$out/S/p.xml")"
  echo "saved: $answer"
  ;;
*) fail "usage: $0 <down|sticky>" ;;
esac
close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(grep RES "$out/log")"
echo "PASS: $part"
