#!/usr/bin/env bash
# Velmo run as root saves a project by 別名で保存 while another user (nobody)
# has acted on the names around it, in a folder everyone may write (W) or one
# a group may (G). Where timing matters the hold shim stops the save at a known
# call and nobody acts then. One part a test, each with a Velmo of its own:
#   exchange  right before the backup's link nobody exchanges W/p.xml with a
#             link of theirs to root's V/secret, and back right after it;
#   replaced  right after the backup's link nobody renames a link of theirs
#             to V/secret over W/p.xml;
#   fifo      the backup's link refused (as a file system without hard links
#             does); before it nobody moves W/p.xml away and puts a folder
#             there, after it a FIFO;
#   folder    nobody has moved root's folder W/sub away and made their own,
#             holding a link p.xml to V/secret: the save into W/sub/p.xml is
#             refused and makes nothing;
#   group     a member of G's group has made G/p.xml, a link to V/secret: the
#             save into it is refused and makes nothing; a link of nobody's in
#             nobody's own folder, to their own file, is followed;
#   taken     the project saved as W/new.xml and the report exported as
#             W/r.txt, neither there before: right before the rename that
#             gives each its name nobody makes that name a file of theirs,
#             mode 0666. Both fail saying the name was taken meanwhile, and
#             nobody's files stay as they were, theirs;
#   taken_link  the same where the file system refuses a rename that cannot
#             replace (EINVAL): the new file takes its name by a hard link;
#   dotdot    nobody's link W/work and a member's link G/work lead into root's
#             V (to V/sub, and to V/nd, a folder of the member's): 別名で保存
#             to W/work/../p.xml and to G/work/../p.xml, names the system reads
#             as root's V/p.xml, are refused; so is 保存 of V/p.xml opened by
#             the name W/work/../p.xml on the command line.
# Each time Velmo answers once and keeps drawing, root's V/secret (0600 in a
# 0700 folder) stays as it was, and no temporary folder is left. Where W/p.xml
# held a previous project the answer names a file of its own (no link) that
# still holds it: the backup of a save, or the place a failure names.
# Usage: journey-other-user.sh <exchange|replaced|fifo|folder|group|taken|taken_link|dotdot>
set -euo pipefail
part=${1:-}
. "$(dirname "$0")/lib.sh"
# A Velmo still held, or stuck, when the test ends is ended with it.
others_folder

vault=$out/V open=$out/W
mkdir -p "$vault" "$open"
chmod 0700 "$vault"
chmod 0777 "$open"
echo "root's own" >"$vault/secret"
chmod 0600 "$vault/secret"
# The project W/p.xml held before the save: root's, and not what Velmo writes.
printf '<!-- the previous project -->\n' >"$out/previous"
cp "$out/previous" "$open/p.xml"

# exchange <a> <b>: nobody exchanges the two names (renameat2 RENAME_EXCHANGE)
exchange() {
  as_nobody /usr/bin/python3 -c 'import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
if libc.renameat2(-100, sys.argv[1].encode(), -100, sys.argv[2].encode(), 2) != 0:
    sys.exit("exchange: " + os.strerror(ctypes.get_errno()))' "$1" "$2"
}
# entries <folder>: its entries, one a line: name, type (find's %y), owner
entries() { (cd "$1" && find . -mindepth 1 -printf '%P %y %u\n' | LC_ALL=C sort); }
# tree <folder...>: every file under the folders of $out with type, owner, size
# and permissions
tree() { (cd "$out" && find "$@" -printf '%p %y %u %s %m\n' | LC_ALL=C sort); }
secret_kept() {
  [ "$(cat "$vault/secret")" = "root's own" ] || fail "root's V/secret was changed: $(head -c 200 "$vault/secret")"
  [ "$(entries "$vault")" = "secret f root" ] || fail "V holds more than secret: $(entries "$vault")"
}
# kept_previous <path>: a file of its own (no link) holding the previous project
kept_previous() { [ -f "$1" ] && [ ! -L "$1" ] && cmp -s "$1" "$out/previous"; }
describe() { if [ -e "$1" ] || [ -L "$1" ]; then ls -ld "$1"; [ -L "$1" ] || head -c 100 "$1"; else echo "$1: nothing"; fi; }

# answer_lines <path>: Velmo's answers (SAVED or SAVE FAILED) for the path
answer_lines() { grep -E "RES SAVE(D| FAILED): \"$1\"" "$out/log" || true; }
# wait_answer <path>: waits for Velmo's answer to the save into path; fails at
# once if Velmo waits to open a FIFO, as no one will open its other end
wait_answer() { wait_for "Velmo's answer to the save into $1" answered "$1"; }
answered() {
  if grep -qx wait_for_partner /proc/"$VELMO_PID"/task/*/wchan 2>/dev/null; then
    fail "Velmo waits for good, opening a FIFO: $(ls -l "$(dirname "$1")")"
  fi
  last_seen="$(answer_lines "$1" | wc -l) answers"
  [ -n "$(answer_lines "$1")" ]
}
# answer_once <path>: the one answer to the save into path, once Velmo has
# drawn again: its menu closed, more frames
answer_once() {
  wait_answer "$1"
  wait_for "the menu closed after the save" menu_shown "$MENU_PROJECT" closed
  wait_frames 3
  answer=$(answer_lines "$1")
  [ "$(wc -l <<<"$answer")" -eq 1 ] || fail "more than one answer to the save into $1: $answer"
}

# previous_kept_as_told <entries>: the answer for W/p.xml names a file of its
# own holding the previous project (the backup of a save, or a file a failure
# names), and W holds the entries given (what the test and nobody left
# there) and that file, nothing else: no temporary folder
previous_kept_as_told() {
  local kept="" named="" path extra missing
  if [[ $answer == *"RES SAVED: \"$open/p.xml\""* ]]; then
    kept=$(sed -n 's/.*, previous as "\([^"]*\)".*/\1/p' <<<"$answer")
    [ -n "$kept" ] || fail "saved, with no backup named: $answer"
    kept_previous "$kept" || fail "saved, but the backup named is not the previous project: $(describe "$kept")"
    [ -f "$open/p.xml" ] && [ ! -L "$open/p.xml" ] && grep -q '<pixel_size' "$open/p.xml" ||
      fail "saved, but W/p.xml is no project: $(describe "$open/p.xml")"
  else
    while read -r path; do
      if kept_previous "$path"; then kept=$path; fi
    done < <(grep -o '"[^"]*"' <<<"$answer" | tr -d '"')
    [ -n "$kept" ] || fail "the failure names no file holding the previous project: $answer; W: $(ls -l "$open")"
  fi
  [ "$(dirname "$kept")" != "$open" ] || named="$(basename "$kept") f root"
  extra=$(entries "$open" | LC_ALL=C comm -13 <(echo "$1") -)
  [ -z "$extra" ] || [ "$extra" = "$named" ] || fail "W holds more than before and the file named: $extra"
  missing=$(entries "$open" | LC_ALL=C comm -23 <(echo "$1") -)
  [ -z "$missing" ] || fail "W lost files: $missing"
  secret_kept
  echo "previous project kept in $kept: $answer"
}

case $part in
exchange | replaced | fifo)
  case $part in
  exchange) hold_saves linkat 'p.xml.[0-9]*' both ;;
  replaced) hold_saves linkat 'p.xml.[0-9]*' after ;;
  fifo) hold_saves linkat 'p.xml.[0-9]*' both EPERM ;;
  esac
  start_on_example "$open/p.xml"
  click_menu_item $MENU_PROJECT 3 # 別名で保存: W/p.xml
  case $part in
  exchange)
    as_nobody ln -s "$vault/secret" "$open/planted"
    wait_held 1 "before linkat p.xml." 0
    exchange "$open/planted" "$open/p.xml"
    release
    wait_held 2 "after linkat p.xml." 0
    exchange "$open/planted" "$open/p.xml"
    release
    expected=$(printf '%s\n' "p.xml f root" "planted l nobody")
    ;;
  replaced)
    wait_held 1 "after linkat p.xml." 0
    as_nobody ln -s "$vault/secret" "$open/planted"
    as_nobody mv -T "$open/planted" "$open/p.xml"
    release
    expected="p.xml l nobody"
    ;;
  fifo)
    wait_held 1 "before linkat p.xml." 0
    as_nobody mv -T "$open/p.xml" "$open/away"
    as_nobody mkdir "$open/p.xml"
    release
    wait_held 2 "after linkat p.xml." 0
    [[ $last_seen == *" = -1 EPERM" ]] || fail "the backup's link was not refused: $last_seen"
    as_nobody rmdir "$open/p.xml"
    as_nobody mkfifo -m 0666 "$open/p.xml"
    release
    expected=$(printf '%s\n' "away f root" "p.xml p nobody")
    ;;
  esac
  answer_once "$open/p.xml"
  previous_kept_as_told "$expected"
  ;;
folder)
  mkdir -m 0755 "$open/sub"
  as_nobody mv -T "$open/sub" "$open/sub.root"
  as_nobody mkdir -m 0755 "$open/sub"
  as_nobody ln -s "$vault/secret" "$open/sub/p.xml"
  rm "$open/p.xml"
  tree V W >"$out/tree-before"
  start_on_example "$open/sub/p.xml"
  choose_menu_item $MENU_PROJECT 3 # 別名で保存: W/sub/p.xml
  answer_once "$open/sub/p.xml"
  [[ $answer == *"RES SAVE FAILED: \"$open/sub/p.xml\": "*"the symbolic link \"$open/sub/p.xml\" is not followed"* ]] ||
    fail "nobody's link in nobody's folder in W was not refused: $answer"
  secret_kept
  tree V W | diff "$out/tree-before" - >&2 || fail "files were made or changed"
  echo "refused: $answer"
  ;;
group)
  group=$(getent group users | cut -d: -f3)
  [ -n "$group" ] || fail "no group users"
  rm "$open/p.xml"
  mkdir "$out/G" "$out/N"
  chown "root:$group" "$out/G"
  chmod 2770 "$out/G"
  setpriv --reuid=65534 --regid=65534 --groups="$group" ln -s "$vault/secret" "$out/G/p.xml"
  chown nobody: "$out/N"
  as_nobody sh -c 'echo "nobody'"'"'s own" >"$1/own" && ln -s "$1/own" "$1/p.xml"' _ "$out/N"
  tree V G N >"$out/tree-before"
  start_on_example "$out/G/p.xml" "$out/N/p.xml"
  choose_menu_item $MENU_PROJECT 3 # 別名で保存: G/p.xml
  answer_once "$out/G/p.xml"
  [[ $answer == *"RES SAVE FAILED: \"$out/G/p.xml\": "*"the symbolic link \"$out/G/p.xml\" is not followed"* ]] ||
    fail "a group member's link in the group's folder was not refused: $answer"
  secret_kept
  tree V G N | diff "$out/tree-before" - >&2 || fail "files were made or changed"
  echo "refused: $answer"
  choose_menu_item $MENU_PROJECT 3 # 別名で保存: N/p.xml
  answer_once "$out/N/p.xml"
  [[ $answer == *"RES SAVED: \"$out/N/p.xml\" through the link to \"$out/N/own\", previous as \"$out/N/own."* ]] ||
    fail "nobody's link in their own folder was not followed: $answer"
  [ -L "$out/N/p.xml" ] && [ -f "$out/N/own" ] && [ ! -L "$out/N/own" ] && grep -q '<pixel_size' "$out/N/own" ||
    fail "N/own holds no project: $(describe "$out/N/own")"
  [ "$(stat -c %U "$out/N/own")" = nobody ] || fail "N/own is no longer nobody's: $(ls -l "$out/N/own")"
  [ "$(cat "$out"/N/own.[0-9]*)" = "nobody's own" ] || fail "no backup of N/own: $(ls -l "$out/N")"
  echo "followed: $answer"
  ;;
taken | taken_link)
  refusal=
  [ "$part" = taken ] || refusal=EINVAL
  hold_saves 'renameat*' '*' before "$refusal"
  start_on_example "$open/new.xml" "$open/r.txt"
  # take <name> <answers so far>: once Velmo is held right before the rename
  # that gives the new file its name, nobody makes W/<name> a file of theirs
  taken=0
  take() {
    taken=$((taken + 1))
    wait_held "$taken" "before renameat" "$2"
    as_nobody sh -c 'umask 0 && printf "%s" "nobody'"'"'s own" >"$1"' _ "$open/$1"
    release
  }
  # theirs_kept <name>: W/<name> is nobody's file as they made it
  theirs_kept() {
    [ -f "$open/$1" ] && [ ! -L "$open/$1" ] && [ "$(cat "$open/$1")" = "nobody's own" ] ||
      fail "nobody's W/$1 was changed: $(describe "$open/$1")"
    [ "$(stat -c '%U %G %a' "$open/$1")" = "nobody nogroup 666" ] || fail "W/$1 is no longer nobody's: $(ls -l "$open/$1")"
  }
  why="its name was taken meanwhile by a file that belongs to nobody, which is not replaced; nothing was written"
  click_menu_item $MENU_PROJECT 3 # 別名で保存: W/new.xml
  take new.xml 0
  answer_once "$open/new.xml"
  [[ $answer == *"RES SAVE FAILED: \"$open/new.xml\": $why" ]] || fail "the save did not fail for the taken name: $answer"
  theirs_kept new.xml
  click_menu_item $MENU_REPORT 0 # エクスポート: W/r.txt
  take r.txt 1
  wait_for "Velmo's answer to the export into W/r.txt" grep -qF "RES REPORT FAILED: \"$open/r.txt\"" "$out/log"
  wait_for "the menu closed after the export" menu_shown "$MENU_REPORT" closed
  reported=$(grep -F "RES REPORT FAILED: \"$open/r.txt\"" "$out/log")
  [[ $reported == *"RES REPORT FAILED: \"$open/r.txt\": $why" ]] || fail "the export did not fail for the taken name: $reported"
  theirs_kept r.txt
  secret_kept
  [ "$(entries "$open")" = "$(printf '%s\n' "new.xml f nobody" "p.xml f root" "r.txt f nobody")" ] ||
    fail "W holds more than nobody's two files and the previous project: $(entries "$open")"
  cmp -s "$open/p.xml" "$out/previous" || fail "W/p.xml was changed"
  [ "$(cat "$out/hold/notice")" = "$(printf 'before renameat2 %s\n' new.xml r.txt)" ] ||
    fail "Velmo was held elsewhere: $(cat "$out/hold/notice")"
  echo "refused: $answer; $reported"
  ;;
dotdot)
  group=$(getent group users | cut -d: -f3)
  [ -n "$group" ] || fail "no group users"
  rm "$open/p.xml"
  # Root's project V/p.xml (0600); its images are elsewhere, which does not matter.
  cp "$VELMO_RUN_DIR/examples/example.xml" "$vault/p.xml"
  chmod 0600 "$vault/p.xml"
  cp "$vault/p.xml" "$out/root-project"
  mkdir "$vault/sub" "$vault/nd" "$out/G"
  chown nobody: "$vault/nd"
  chown "root:$group" "$out/G"
  chmod 2770 "$out/G"
  as_nobody ln -s "$vault/sub" "$open/work"
  setpriv --reuid=65534 --regid=65534 --groups="$group" ln -s "$vault/nd" "$out/G/work"
  tree V W G >"$out/tree-before"
  # root_project_kept <what>: V/p.xml as it was and nothing made or changed
  root_project_kept() {
    cmp -s "$vault/p.xml" "$out/root-project" || fail "$1 changed root's V/p.xml: $(head -c 200 "$vault/p.xml")"
    tree V W G | diff "$out/tree-before" - >&2 || fail "$1 made or changed files"
  }
  everyone="is not followed: it belongs to nobody, in a folder everyone may write, where only your own links and those of its owner root are followed; nothing was written"
  refused="RES SAVE FAILED: \"$vault/p.xml\": the symbolic link \"$open/work\" $everyone"
  start_on_example "$open/work/../p.xml" "$out/G/work/../p.xml"
  choose_menu_item $MENU_PROJECT 3 # 別名で保存: W/work/../p.xml
  answer_once "$vault/p.xml"
  [[ $answer == *"$refused" ]] || fail "別名で保存 through nobody's link in W was not refused: $answer"
  root_project_kept "別名で保存 to W/work/../p.xml"
  echo "refused: $answer"
  choose_menu_item $MENU_PROJECT 3 # 別名で保存: G/work/../p.xml
  wait_log "RES SAVE" 2
  wait_for "the menu closed after the save" menu_shown "$MENU_PROJECT" closed
  wait_frames 3
  [ "$(answer_lines "$vault/p.xml" | wc -l)" -eq 2 ] || fail "not one answer a save: $(answer_lines "$vault/p.xml")"
  answer=$(answer_lines "$vault/p.xml" | tail -n 1)
  [[ $answer == *"RES SAVE FAILED: \"$vault/p.xml\": the symbolic link \"$out/G/work\" is not followed: it belongs to nobody and a \"..\" after it leads to \"$vault\", which belongs to root; another user's links are followed only to what they own; nothing was written" ]] ||
    fail "別名で保存 through a member's link and .. was not refused: $answer"
  root_project_kept "別名で保存 to G/work/../p.xml"
  echo "refused: $answer"
  close_velmo
  [ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(grep RES "$out/log")"
  # The same name on the command line opens V/p.xml; 保存 is refused.
  : >"$out/answers"
  VELMO_PATHPICKER_SCRIPT="$out/answers" start_velmo "$out/log" "$open/work/../p.xml"
  wait_window
  read_titles
  wait_log 'RES MISSING: "./scan.png"'
  wait_frames 3
  choose_menu_item $MENU_PROJECT 2 # 保存
  answer_once "$vault/p.xml"
  [[ $answer == *"$refused" ]] || fail "保存 of the project named W/work/../p.xml was not refused: $answer"
  root_project_kept "保存 of the project named W/work/../p.xml"
  echo "refused: $answer"
  ;;
*) fail "usage: $0 <exchange|replaced|fifo|folder|group|taken|taken_link|dotdot>" ;;
esac
close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(grep RES "$out/log")"
echo "PASS: $part"
