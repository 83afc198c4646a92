#!/usr/bin/env bash
# Velmo run as root saves into folders everyone may write while another user
# (nobody) tries to steer the save through names there. 別名で保存 onto
# S/p.xml, a link nobody planted in a sticky folder that leads to a file of
# root's, is refused and changes nothing. Then 別名で保存 and twelve 保存 into
# W/p.xml (a folder everyone may write, not sticky) while nobody's watcher
# tries to exchange a link of theirs with the file inside every temporary
# folder that appears. The hold shim stops each save right before the rename
# that gives the new file its name (the first, of a file not there yet, one
# that cannot replace), until the watcher has tried: each save
# sees exactly one try, none takes, each leaves the project itself under the
# name, and root's file stays as it was.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
others_folder
watcher=
trap '[ -z "$watcher" ] || kill "$watcher" 2>/dev/null || true
  [ "${VELMO_RUNNING:-0}" = 0 ] || kill "$VELMO_PID" 2>/dev/null || true; keep_shots; rm -rf "$out"' EXIT
# The build folder may lie where nobody may not enter (a clone under /root).
cp "$VELMO_TEST_DIR/velmo_swap_watcher" "$out/watcher"

vault=$out/V shared=$out/S open=$out/W
mkdir -p "$vault" "$shared" "$open"
chmod 1777 "$shared"
chmod 0777 "$open"
echo "root's own" >"$vault/secret"
as_nobody ln -s "$vault/secret" "$shared/p.xml"
listing() { (cd "$out" && find S V W | LC_ALL=C sort); }
listing >"$out/listing-before"

hold_saves 'renameat*' p.xml before
start_on_example "$shared/p.xml" "$open/p.xml"
choose_menu_item $MENU_PROJECT 3            # 別名で保存: S/p.xml
refused="RES SAVE FAILED: \"$shared/p.xml\": the symbolic link \"$shared/p.xml\" is not followed: it belongs to nobody"
wait_for "the planted link refused" grep -qF "$refused" "$out/log"
[ "$(cat "$vault/secret")" = "root's own" ] || fail "root's file was changed: $(head -c 200 "$vault/secret")"
listing | diff "$out/listing-before" - >/dev/null || fail "files were made or changed: $(listing | diff "$out/listing-before" -)"

# Not through the function as_nobody: $! is then the watcher itself, which
# the trap can end.
setpriv --reuid=65534 --regid=65534 --clear-groups "$out/watcher" "$open" p.xml "$vault/secret" >"$out/swaps" 2>&1 &
watcher=$!
wait_for "the other user's watcher" grep -q '^watching' "$out/swaps"
saved="RES SAVED: \"$open/p.xml\""
# answers <count>: Velmo has said SAVED or SAVE FAILED for W/p.xml that often
answers() {
  last_seen=$(grep -cE "RES SAVE(D| FAILED): \"$open/p.xml\"" "$out/log" || true)
  [ "$last_seen" -ge "$1" ]
}
tries() { last_seen=$(grep -c '^tried' "$out/swaps" || true); [ "$last_seen" -ge "$1" ]; }
for n in $(seq 1 13); do
  before=$(log_count "RES SAVE")
  if [ "$n" -eq 1 ]; then
    click_menu_item $MENU_PROJECT 3         # 別名で保存: W/p.xml
    rename=renameat2
  else
    click_menu_item $MENU_PROJECT 2         # 保存
    rename=renameat
  fi
  wait_held "$n" "before $rename p.xml" "$before"
  wait_for "the other user's try at save $n" tries "$n"
  release
  wait_for "the answer to save $n into W" answers "$n"
  log_holds "$saved" "$n" || fail "save $n into W: $(grep RES "$out/log" | tail -1)"
  wait_for "the menu closed after save $n" menu_shown "$MENU_PROJECT" closed
  [ -f "$open/p.xml" ] && [ ! -L "$open/p.xml" ] || fail "after save $n W/p.xml is $(ls -l "$open/p.xml")"
  grep -q '<pixel_size' "$open/p.xml" || fail "after save $n W/p.xml holds no project: $(head -c 300 "$open/p.xml")"
done
close_velmo
[ "$VELMO_EXIT" -eq 0 ] || fail "exit code $VELMO_EXIT: $(grep RES "$out/log")"
kill "$watcher" && wait "$watcher" 2>/dev/null || true
watcher=
tries=$(grep -c '^tried' "$out/swaps" || true)
swaps=$(grep -c '^swapped' "$out/swaps" || true)
[ "$tries" -eq 13 ] || fail "the other user tried $tries swaps in 13 saves: $(cat "$out/swaps")"
[ "$swaps" -eq 0 ] || fail "the other user swapped $swaps temporary names: $(grep '^swapped' "$out/swaps")"
[ "$(cat "$vault/secret")" = "root's own" ] || fail "root's file was changed: $(head -c 200 "$vault/secret")"
[ -z "$(find "$open" -name '*.save')" ] || fail "temporary folders were left: $(ls -l "$open")"
echo "PASS: the planted link refused; 13 saves into W, each holding the project, each tried once, none took"
