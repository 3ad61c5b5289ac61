#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a DESTDIR and runs the installed programs as a user would: kolmar-cli
# with its settings in the XDG folders (then beside the program, then in --home) on the bundled
# sample region, the window on Qt's offscreen platform; checks the installed desktop entry and
# AppStream metadata with their validators.
#
# Usage: installed_programs_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail

build=$1
source=$2
version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
dest=$work/dest
bin=$dest/usr/bin
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

expect_file() {
  [ -f "$1" ] || fail "$1 is missing"
}

DESTDIR=$dest cmake --install "$build" --prefix /usr > "$work/install.log" ||
  { cat "$work/install.log" >&2; echo "FAILED: cmake --install" >&2; exit 1; }

for file in bin/kolmar bin/kolmar-cli bin/kolmar-mkdb share/applications/kolmar.desktop \
            share/icons/hicolor/scalable/apps/kolmar.svg share/man/man1/kolmar.1.gz \
            share/man/man1/kolmar-cli.1.gz share/man/man1/kolmar-mkdb.1.gz \
            share/doc/kolmar/README.md share/doc/kolmar/LICENSE share/doc/kolmar/jackcess/LICENSE \
            share/doc/kolmar/jackcess/README.md; do
  expect_file "$dest/usr/$file"
done
metainfo=$(find "$dest/usr/share/metainfo" -name '*.metainfo.xml' | head -n 1)
[ -n "$metainfo" ] || fail "no AppStream metainfo file in /usr/share/metainfo"

desktop-file-validate "$dest/usr/share/applications/kolmar.desktop" || fail "desktop-file-validate"
appstreamcli validate-tree --no-net "$dest/usr" > "$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli validate-tree"; }
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo does not name version $version"

for program in kolmar kolmar-cli kolmar-mkdb; do
  # The window answers without a display as well.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/$program" --version) ||
    fail "$program --version ended with status $?"
  [ "${out%%$'\n'*}" = "$program $version" ] || fail "$program --version printed: $out"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/$program" --help) ||
    fail "$program --help ended with status $?"
  [ "${out%%' '*}" = "Usage:" ] || fail "$program --help printed: $out"
done

# Runs a command as an ordinary user, for whom the installed folders are read-only: when the
# test runs as root, as "nobody".
as_user() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u nobody -- env HOME="$HOME" XDG_CONFIG_HOME="${XDG_CONFIG_HOME-}" XDG_DATA_HOME="${XDG_DATA_HOME-}" \
      WINEPREFIX="$WINEPREFIX" LANG="$LANG" "$@"
  else
    "$@"
  fi
}

# A user's home with nothing of the program in it yet; X-Plane and the simulator below it.
home=$work/home
export HOME=$home
export XDG_CONFIG_HOME=$home/config
export XDG_DATA_HOME=$home/data
export WINEPREFIX=$home/wine
unset LC_ALL
export LANG=C.UTF-8
xp=$home/X-Plane/Resources/default\ data
nd=$home/FS9/feelthere/nd
mkdir -p "$xp" "$nd" "$XDG_CONFIG_HOME/kolmar"
"$bin/kolmar-mkdb" "$source/tools/sample-data/region/tables" "$nd/nd.mdb" > "$work/mkdb.log" 2>&1 ||
  { cat "$work/mkdb.log" >&2; fail "the installed kolmar-mkdb could not build the sample database"; }
cp "$source/tools/sample-data/region/earth_nav.dat" "$xp/"
# The folder of the originals of that X-Plane folder, named after its path.
originals=$(printf '%s' "${xp#/}" | sed 's|/| - |g')
printf '[Main]\r\nCestaND=%s\r\nCestaXP=%s\r\n' "$home/FS9" "$home/x-plane" > "$XDG_CONFIG_HOME/kolmar/kolmar.ini"
[ "$(id -u)" = 0 ] && chown -R nobody: "$home"

if as_user "$bin/kolmar-cli" --user Admin -q --list > "$work/cli.out" 2> "$work/cli.err"; then
  [ -s "$work/cli.err" ] && fail "kolmar-cli -q printed on standard error: $(cat "$work/cli.err")"
  for file in earth_fix.dat earth_awy.dat earth_nav.dat; do
    grep -q "^$xp/$file: [0-9]* lines\$" "$work/cli.out" || fail "kolmar-cli --list does not name $file"
  done
  # The copy of X-Plane's navaid file goes to the user's data folder, which the run created.
  cmp -s "$source/tools/sample-data/region/earth_nav.dat" "$XDG_DATA_HOME/kolmar/$originals/earth_nav.ori" ||
    fail "earth_nav.ori in $XDG_DATA_HOME/kolmar/$originals is not the original navaid file"
  [ -e "$XDG_DATA_HOME/kolmar/earth_nav.sha256" ] || fail "no record of the file written beside earth_nav.ori"
  ls "$bin" | grep -v '^kolmar' && fail "the run wrote beside the program"
  # The first line of every file written: "I" and the format version line (X-Plane's
  # published layouts of earth_fix.dat 600, earth_awy.dat 640 and earth_nav.dat 810).
  head -c 1 "$xp/earth_fix.dat" | grep -q I || fail "earth_fix.dat does not start with I"
  sed -n 2p "$xp/earth_awy.dat" | grep -q '^640 ' || fail "earth_awy.dat has no 640 version line"
else
  fail "the installed kolmar-cli ended with status $?: $(cat "$work/cli.err")"
fi

# Unset XDG variables give the folders below the home folder.
mkdir -p "$home/.config/kolmar"
cp "$XDG_CONFIG_HOME/kolmar/kolmar.ini" "$home/.config/kolmar/"
[ "$(id -u)" = 0 ] && chown -R nobody: "$home"
if (unset XDG_CONFIG_HOME XDG_DATA_HOME; as_user "$bin/kolmar-cli" --user Admin -q) > "$work/cli.err" 2>&1; then
  expect_file "$home/.local/share/kolmar/$originals/earth_nav.ori"
else
  fail "kolmar-cli without XDG variables: $(cat "$work/cli.err")"
fi

# A kolmar.ini beside the program wins: a portable folder keeps earth_nav.ori there too.
printf '[Main]\r\nCestaND=%s\r\nCestaXP=%s\r\n' "$home/FS9" "$home/x-plane" > "$bin/kolmar.ini"
if "$bin/kolmar-cli" --user Admin -q > "$work/cli.err" 2>&1; then
  expect_file "$bin/$originals/earth_nav.ori"
else
  fail "kolmar-cli with kolmar.ini beside it: $(cat "$work/cli.err")"
fi
rm -rf "$bin/kolmar.ini" "$bin/$originals" "$bin/earth_nav.sha256"

# --home wins over both; a folder that does not exist ends with status 2 and is not created.
status=0
"$bin/kolmar-cli" --home "$home/missing" > "$work/cli.err" 2>&1 || status=$?
[ "$status" = 2 ] || fail "kolmar-cli --home MISSING ended with status $status"
grep -q "does not exist: $home/missing" "$work/cli.err" || fail "kolmar-cli --home MISSING said: $(cat "$work/cli.err")"
[ -e "$home/missing" ] && fail "kolmar-cli created the --home folder"

# The installed window starts on Qt's offscreen platform and waits for the user; it is still
# running when timeout stops it (status 124), unless it could not start at all.
status=0
QT_QPA_PLATFORM=offscreen timeout 5 "$bin/kolmar" > "$work/window.log" 2>&1 || status=$?
[ "$status" = 124 ] || fail "the installed window ended with status $status: $(cat "$work/window.log")"
grep -qi -e 'could not' -e 'failed' -e 'error' "$work/window.log" &&
  fail "the installed window reported: $(cat "$work/window.log")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the installed programs failed" >&2
  exit 1
fi
echo "The installed programs work from $dest"
