#!/bin/sh
# Runs the README's own commands as a reader would, each line taken from the
# README itself, and checks the status and the output of each: the run
# command with keys from a pipe and with --help, the printer examples, the
# scripting example, a packager's build and the install. Every path to the
# program that the README or the manual names must be where the program is.
# Nothing is written outside build/: the installs go to a staging folder
# there (DESTDIR), and the login shells have their HOME there.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
mkdir -p "$root/build"
work=$(mktemp -d "$root/build/readme-commands.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The one line of the README inside a code block that holds the text (that
# begins with it, for a text that begins with ^).
readme_line() {
  awk -v text="$1" '/^```/ { inside = !inside; next }
    inside && (substr(text, 1, 1) == "^" ? index($0, substr(text, 2)) == 1 : index($0, text) > 0) { print }' \
    README.md >"$work/found"
  [ "$(wc -l <"$work/found")" -eq 1 ] || {
    echo "FAIL: not exactly one command line in the README holds: $1" >&2
    exit 1
  }
  cat "$work/found"
}

# What the exit question's Y leaves on a redirected screen: 25 empty lines.
printf '%25s' '' | tr ' ' '\n' >"$work/cleared-screen"

# The run command with keys from a pipe: it builds, then Korvan alone
# writes on standard output.
line=$(readme_line "| ./scripts/run")
printf "+ %s\n" "$line"
status=0
sh -c "$line" >"$work/run.out" 2>"$work/run.err" || status=$?
[ "$status" -eq 0 ] || { cat "$work/run.err" >&2; fail "'$line' gave status $status"; }
cmp -s "$work/run.out" "$work/cleared-screen" || fail "'$line' did not write the cleared last screen"
if grep -n "warning:" "$work/run.err" >&2; then fail "the build of '$line' warned"; fi

# The run command itself with no standard input at all: the keys end at
# once, at the first line typed, which the report says (status 1).
line=$(readme_line "^./scripts/run  ")
printf "+ %s\n" "$line (standard input closed)"
status=0
sh -c "$line" <&- >"$work/closed.out" 2>"$work/closed.err" || status=$?
[ "$status" -eq 1 ] || fail "'$line' with no standard input gave status $status"
tail -n 1 "$work/closed.err" | grep -q "^korvan: Input past end of file in line" ||
  fail "'$line' with no standard input did not report the end of the keys"

line=$(readme_line "./scripts/run --help")
printf "+ %s\n" "$line"
status=0
sh -c "$line" >"$work/help.out" 2>"$work/help.err" || status=$?
[ "$status" -eq 0 ] || fail "'$line' gave status $status"
[ "$(head -n 1 "$work/help.out")" = "Usage: korvan [COMMAND]" ] || fail "'$line' wrote no usage"

# Every path to the program in the README and the manual, now built.
for path in $(grep -ohE '(\./)?build/[A-Za-z0-9_./-]*korvan\b' README.md doc/korvan.1 | sort -u); do
  [ -x "$path" ] || fail "the documented path $path is not the program"
done

# The set-up's first run without a printer, into a file in HOME.
line=$(readme_line "KORVAN_LPT1=\$HOME/labels.prn ./scripts/run")
printf "+ %s\n" "printf '5\\ry' | $line"
mkdir "$work/first"
status=0
printf '5\ry' | HOME="$work/first" sh -c "$line" >"$work/first.out" 2>/dev/null || status=$?
[ "$status" -eq 0 ] || fail "'$line' gave status $status"
cmp -s "$work/first.out" "$work/cleared-screen" || fail "'$line' did not end at the exit question"

# The printer examples, with keys from a pipe in a folder of their own; HOME
# is that folder. Leaving at once, they print nothing, wherever the printer.
mkdir "$work/printer"
ln -s "$root/build" "$work/printer/build"
grep -E '^KORVAN_LPT1=.*\./build/' README.md >"$work/printer-lines" || true
[ -s "$work/printer-lines" ] || fail "the README has no printer examples"
while IFS= read -r line; do
  printf "+ %s\n" "printf '5\\ry' | $line"
  status=0
  (cd "$work/printer" && printf '5\ry' | HOME="$work/printer" sh -c "$line" >"$work/printer.out" 2>&1) || status=$?
  [ "$status" -eq 0 ] || fail "'$line' gave status $status"
  cmp -s "$work/printer.out" "$work/cleared-screen" || fail "'$line' did not end at the exit question"
done <"$work/printer-lines"

# The scripting example, in a folder like the README's with SMITH.LPI in it.
mkdir "$work/script"
ln -s "$root/build" "$work/script/build"
printf '"Ann Lee"\r\n"4 Elm Road"\r\n"Oakdale, OH"\r\n""\r\n""\r\n' >"$work/script/SMITH.LPI"
line=$(readme_line "> last-screen.txt")
printf "+ %s\n" "$line"
status=0
(cd "$work/script" && sh -c "$line") 2>"$work/script.err" || status=$?
[ "$status" -eq 0 ] || { cat "$work/script.err" >&2; fail "'$line' gave status $status"; }
printf 'Ann Lee\r\n4 Elm Road\r\nOakdale, OH\r\n\r\n\r\n\r\n' >"$work/label"
cmp -s "$work/script/out.prn" "$work/label" || fail "'$line' did not print the label to out.prn"
cmp -s "$work/script/last-screen.txt" "$work/cleared-screen" || fail "'$line' wrote no last screen"

# The same in a folder with no list at all, as the README tells it: the
# listing fails before the name is asked for, the print lost is told, and
# the keys go on to the exit.
mkdir "$work/nolist"
ln -s "$root/build" "$work/nolist/build"
printf "+ %s\n" "$line (no list)"
status=0
(cd "$work/nolist" && sh -c "$line") 2>"$work/nolist.err" || status=$?
[ "$status" -eq 1 ] || fail "'$line' without any list gave status $status"
[ "$(cat "$work/nolist.err")" = "korvan: printing a mailing list failed: File not found" ] ||
  fail "'$line' without any list said: $(cat "$work/nolist.err")"
grep -q "korvan: printing a mailing list failed: File not found" README.md ||
  fail "the README does not say what the example says without any list"
cmp -s "$work/nolist/last-screen.txt" "$work/cleared-screen" || fail "'$line' without any list did not end at the exit question"

# A packager's build: the default options, no warning. In parallel here,
# the command as it stands.
line=$(readme_line "cmake -S . -B build/package")
printf "+ %s\n" "$line"
status=0
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc) sh -c "$line" >"$work/package.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { tail -n 30 "$work/package.log" >&2; fail "'$line' gave status $status"; }
if grep -n "warning" "$work/package.log" >&2; then fail "the packager's build warned"; fi

# The install, into a staging folder under build/ (DESTDIR), then the
# program and its page by name from a fresh login shell, as a newcomer meets
# them: its HOME under build/ too, its .profile putting the staged folders
# on PATH and MANPATH (Debian's /etc/profile sets PATH anew, so one passed
# in would not reach the shell).
line=$(readme_line "cmake --install build/release --prefix")
printf "+ %s\n" "DESTDIR=build/... $line"
installed="$work/installed"
status=0
DESTDIR="$installed" sh -c "$line" >/dev/null || status=$?
[ "$status" -eq 0 ] || fail "'$line' gave status $status"
home="$work/home"
mkdir "$home"
cat >"$home/.profile" <<PROFILE
PATH="$installed/usr/local/bin:\$PATH"
MANPATH="$installed/usr/local/share/man:"
export PATH MANPATH
PROFILE
found=$(env -i HOME="$home" TERM=dumb sh -l -c 'command -v korvan && korvan --version && man -w korvan' 2>&1) ||
  fail "a login shell does not find korvan and its page: $found"
case "$found" in
  "$installed/usr/local/bin/korvan"*"Korvan 1.8"*"$installed/usr/local/share/man/man1/korvan.1"*) ;;
  *) fail "a login shell found: $found" ;;
esac

# The scripting examples of korvan print, with the installed program from a
# login shell, in a folder that holds the list, the label and the contacts
# they name.
mkdir "$work/print"
printf '"Ann Lee"\r\n"4 Elm Road"\r\n"Oakdale, OH"\r\n""\r\n""\r\n' >"$work/print/SMITH.LPI"
cp "$work/print/SMITH.LPI" "$work/print/HOME.LP1"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nADR;TYPE=HOME:;;4 Elm Road;Oakdale;OH;44120;USA\r\nEND:VCARD\r\n' \
  >"$work/print/contacts.vcf"
grep -E '^korvan print ' README.md >"$work/print-lines" || true
[ -s "$work/print-lines" ] || fail "the README has no korvan print examples"
while IFS= read -r line; do
  printf "+ %s\n" "$line"
  rm -f "$work/print/out.prn"
  status=0
  (cd "$work/print" && env -i HOME="$home" TERM=dumb KORVAN_LPT1="$work/print/out.prn" sh -l -c "cd '$work/print' && $line" \
    >"$work/print.out" 2>"$work/print.err") || status=$?
  [ "$status" -eq 0 ] || { cat "$work/print.err" >&2; fail "'$line' gave status $status"; }
  [ -s "$work/print/out.prn" ] || fail "'$line' printed nothing"
done <"$work/print-lines"

# The packager's install, into a staging folder as a package build makes it.
line=$(readme_line "cmake --install build/package --prefix")
printf "+ %s\n" "DESTDIR=... $line"
status=0
DESTDIR="$work/stage" sh -c "$line" >/dev/null || status=$?
[ "$status" -eq 0 ] || fail "'$line' gave status $status"
[ -x "$work/stage/usr/local/bin/korvan" ] || fail "'$line' installed no program"
[ -f "$work/stage/usr/local/share/man/man1/korvan.1" ] || fail "'$line' installed no manual page"

[ "$failures" -eq 0 ] || exit 1
echo "every README command gave what the README says"
