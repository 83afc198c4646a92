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
#   again   G is a group folder (2770 root:users); the member owns CF (2775)
#           and has put the link G/cw -> CF in G. 別名で保存 to G/cw/r.xml
#           saves, and so does the next 保存 of the same project (the file
#           the first save made is root's, in the member's folder); root's
#           own CF/r (0700) there stays refused.
#   open    P is root's folder everyone may write, not sticky (0777). Before
#           the save nobody has made P/p.xml, theirs, 0666: 別名で保存 to it
#           is refused and their file stays as it was, theirs. Root's own
#           P/r.xml saves by 別名で保存; then nobody renames a 0666 file of
#           theirs over it, and the next 保存 is refused: their file keeps
#           its content, owner and mode.
# Each time Velmo answers once and keeps drawing.
# Usage: journey-others-folders.sh <down|sticky|again|open>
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
answered_more() { last_seen="$(answer_lines "$1" | wc -l) answers"; [ "$(answer_lines "$1" | wc -l)" -gt "$2" ]; }
# save_by <item> <path>: the save of the project menu's item into the path;
# sets answer to Velmo's one new answer, once it has drawn again
save_by() {
  local before
  before=$(answer_lines "$2" | wc -l)
  choose_menu_item $MENU_PROJECT "$1"
  wait_for "Velmo's answer to the save into $2" answered_more "$2" "$before"
  wait_frames 3
  answer=$(answer_lines "$2" | tail -n +"$((before + 1))")
  [ "$(wc -l <<<"$answer")" -eq 1 ] || fail "more than one answer to the save into $2: $answer"
}
# save_as <path>: 別名で保存 to the path (the next answer of the prompt)
save_as() { save_by 3 "$1"; }
# save_same <path>: 保存 of the project, named path
save_same() { save_by 2 "$1"; }
# saved_into <path> <file> <what>: the answer says the save into the path
# worked, and the file it led to holds a project of its own (no link)
saved_into() {
  [[ $answer == *"RES SAVED: \"$1\""* ]] || fail "$3 was refused: $answer"
  is_project "$2" || fail "$3: ${2#"$out/"} holds no project: $(describe "$2")"
  echo "saved: $answer"
}
# nobodys_file <path> <" (sticky)" or "">: the refusal of a save onto nobody's file there
nobodys_file() {
  echo "RES SAVE FAILED: \"$1\": the file belongs to nobody, in a folder everyone may write$2, where only your own" \
    "files and those of its owner root are written; the previous file is kept unchanged"
}
# group_folder: G, root's group folder of users (2770); group is its gid
group_folder() {
  group=$(getent group users | cut -d: -f3)
  [ -n "$group" ] || fail "no group users"
  mkdir "$out/G"
  chown "root:$group" "$out/G"
  chmod 2770 "$out/G"
}
# open_to_all <folder> <mode>: root's folder of $out, of that mode, where
# nobody has made p.xml, theirs, 0666
open_to_all() {
  mkdir "$out/$1"
  chmod "$2" "$out/$1"
  as_nobody sh -c 'umask 0 && printf "%s" "nobody'"'"'s own" >"$1/p.xml"' _ "$out/$1"
}
# refused_onto_nobodys <folder> <" (sticky)" or "">: 別名で保存 onto nobody's
# p.xml there is refused naming whose it is; their file and the folder's
# listing ($out/tree-before) stay as they were
refused_onto_nobodys() {
  save_as "$out/$1/p.xml"
  [[ $answer == *"$(nobodys_file "$out/$1/p.xml" "$2")" ]] ||
    fail "別名で保存 onto nobody's file in $1 was not refused, naming whose it is: $answer"
  [ "$(cat "$out/$1/p.xml")" = "nobody's own" ] || fail "nobody's $1/p.xml was changed: $(describe "$out/$1/p.xml")"
  tree "$1" | diff "$out/tree-before" - >&2 || fail "the refused save made or changed files"
  echo "refused: $answer"
}
# is_project <path>: a file of its own (no link) holding a project
is_project() { [ -f "$1" ] && [ ! -L "$1" ] && grep -q '<pixel_size' "$1"; }

case $part in
down)
  group_folder
  mkdir "$out/M"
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
  saved_into "$out/G/work/p.xml" "$out/M/p.xml" "別名で保存 into the member's own M"
  [ "$(stat -c %U "$out/M/p.xml")" = root ] || fail "M/p.xml is not root's: $(ls -l "$out/M/p.xml")"
  tree G M | grep -v "^M/p.xml " | diff "$out/tree-before" - >&2 || fail "the save into M/p.xml changed other files"
  ;;
sticky)
  open_to_all S 1777
  printf '%s' "root's own" >"$out/S/mine.xml"
  chmod 0640 "$out/S/mine.xml"
  tree S >"$out/tree-before"
  start_on_example "$out/S/p.xml" "$out/S/mine.xml"
  refused_onto_nobodys S " (sticky)"
  save_as "$out/S/mine.xml"
  saved_into "$out/S/mine.xml" "$out/S/mine.xml" "別名で保存 onto root's own S/mine.xml"
  [ "$(stat -c '%U %G %a' "$out/S/mine.xml")" = "root root 640" ] ||
    fail "S/mine.xml did not keep its owner and mode: $(ls -l "$out/S/mine.xml")"
  [ "$(cat "$out/S/p.xml")" = "nobody's own" ] || fail "nobody's S/p.xml was changed: $(describe "$out/S/p.xml")"
  ;;
again)
  group_folder
  mkdir "$out/CF"
  chown "nobody:$group" "$out/CF"
  chmod 2775 "$out/CF"
  setpriv --reuid=65534 --regid=65534 --groups="$group" ln -s "$out/CF" "$out/G/cw"
  mkdir -m 0700 "$out/CF/r"
  start_on_example "$out/G/cw/r.xml" "$out/G/cw/r/p.xml"
  save_as "$out/G/cw/r.xml"
  saved_into "$out/G/cw/r.xml" "$out/CF/r.xml" "別名で保存 through the member's link"
  echo "<first save>" >>"$out/CF/r.xml" # what the next save must replace
  save_same "$out/G/cw/r.xml"
  saved_into "$out/G/cw/r.xml" "$out/CF/r.xml" "the next 保存 through the member's link"
  ! grep -q '<first save>' "$out/CF/r.xml" || fail "the next 保存 did not replace CF/r.xml: $(describe "$out/CF/r.xml")"
  [ "$(stat -c %U "$out/CF/r.xml")" = root ] || fail "CF/r.xml is not root's: $(ls -l "$out/CF/r.xml")"
  [ -L "$out/G/cw" ] || fail "the member's link G/cw was replaced: $(describe "$out/G/cw")"
  save_as "$out/G/cw/r/p.xml"
  [[ $answer == *"RES SAVE FAILED: \"$out/G/cw/r/p.xml\": the symbolic link \"$out/G/cw\" is not followed: it belongs to nobody and the path after it leads to \"$out/CF/r\", which belongs to root; "*"; nothing was written" ]] ||
    fail "別名で保存 into root's own CF/r through the member's link was not refused: $answer"
  [ -z "$(ls -A "$out/CF/r")" ] || fail "the refused save made files in CF/r: $(ls -la "$out/CF/r")"
  echo "refused: $answer"
  ;;
open)
  open_to_all P 0777
  tree P >"$out/tree-before"
  start_on_example "$out/P/p.xml" "$out/P/r.xml"
  refused_onto_nobodys P ""
  save_as "$out/P/r.xml"
  saved_into "$out/P/r.xml" "$out/P/r.xml" "別名で保存 of root's own P/r.xml"
  # Between two saves nobody renames a file of theirs over root's.
  as_nobody sh -c 'umask 0 && printf "%s" "nobody'"'"'s swap" >"$1/swap" && mv "$1/swap" "$1/r.xml"' _ "$out/P"
  [ "$(stat -c '%U %a' "$out/P/r.xml")" = "nobody 666" ] || fail "nobody's swap did not take: $(ls -l "$out/P")"
  tree P >"$out/tree-swapped"
  save_same "$out/P/r.xml"
  [[ $answer == *"$(nobodys_file "$out/P/r.xml" "")" ]] ||
    fail "the next 保存 onto nobody's swapped-in P/r.xml was not refused: $answer"
  [ "$(cat "$out/P/r.xml")" = "nobody's swap" ] || fail "nobody's P/r.xml got content: $(describe "$out/P/r.xml")"
  tree P | diff "$out/tree-swapped" - >&2 || fail "the refused 保存 made or changed files"
  echo "refused: $answer"
  ;;
*) fail "usage: $0 <down|sticky|again|open>" ;;
esac
close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(grep RES "$out/log")"
echo "PASS: $part"
