#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: check_installed_tree.sh BUILD_DIR APP_ID PHOTO
# Installs BUILD_DIR into a temporary prefix and checks the installed tree: both programs
# run from there, the desktop entry and the metainfo validate, the icon set is complete,
# the man pages render, the shell completions load and know every option and colour, and
# both programs' --help is translated.
set -uo pipefail
# The programs print in the environment's language; the checks below read the English.
export LC_ALL=C.UTF-8
unset LC_MESSAGES LANGUAGE

build=$1 id=$2 photo=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; exit 1; }
share=$prefix/share

# Both programs, from the prefix. The app answers --version without a display or a home.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/nohome" "$prefix/bin/quillmar" --version) ||
    fail "quillmar --version exited with $?"
[[ $version =~ ^quillmar\ [0-9]+\.[0-9]+\.[0-9]+\+[0-9]+$ ]] || fail "quillmar --version printed '$version'"
[ ! -e "$work/nohome" ] || fail "quillmar --version created $work/nohome"
stamp_version=$("$prefix/bin/quillmar-stamp" --version) || fail "quillmar-stamp --version exited with $?"
[ "$stamp_version" = "quillmar-stamp ${version#quillmar }" ] ||
    fail "quillmar-stamp --version printed '$stamp_version', the app '$version'"
# Nothing installed beside the programs, so nothing for a RUNPATH or RPATH to point at.
for program in quillmar quillmar-stamp; do
    if readelf -d "$prefix/bin/$program" | grep -E '\((RUNPATH|RPATH)\)' >"$work/rpath"; then
        fail "$program carries $(cat "$work/rpath")"
    fi
done
mkdir -p "$work/out"
"$prefix/bin/quillmar-stamp" -q -t "installed" -c Red -o "$work/out" "$photo" || fail "quillmar-stamp could not stamp"
stamped=("$work"/out/*)
[ ${#stamped[@]} -eq 1 ] && pngcheck -q "${stamped[0]}" >/dev/null || fail "quillmar-stamp wrote no stamped PNG"

# The app itself starts from the prefix (its QML and resources are compiled in) and keeps
# running until it is told to stop.
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" timeout 10 "$prefix/bin/quillmar" >"$work/app.log" 2>&1
status=$?
[ $status -eq 124 ] || { fail "quillmar from the prefix ended with $status before being stopped"; cat "$work/app.log" >&2; }

# One window: on a private session bus, a second start with ten photos hands them to the
# running window and ends; that window takes nine, as from a drop, and reports the tenth.
mkdir -p "$work/photos"
photos=()
for i in $(seq 1 10); do
    cp "$photo" "$work/photos/photo$i.jpg"
    photos+=("$work/photos/photo$i.jpg")
done
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" dbus-run-session -- bash -c '
    app=$1 id=$2 log=$3
    shift 3
    "$app" >"$log" 2>&1 &
    first=$!
    for _ in $(seq 1 200); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner "string:$id" 2>/dev/null | grep -q "boolean true" && break
        sleep 0.1
    done
    timeout 20 "$app" "$@"
    status=$?
    sleep 2
    kill "$first"
    wait "$first"
    exit $status
' bash "$prefix/bin/quillmar" "$id" "$work/first.log" "${photos[@]}" >"$work/second.log" 2>&1
status=$?
[ $status -eq 0 ] || { fail "the second start ended with $status instead of handing over"; cat "$work/second.log" >&2; }
grep -q "photo10.jpg: left out, at most 9 photos" "$work/first.log" ||
    { fail "the running window did not receive the second start's photos"; cat "$work/first.log" >&2; }
grep -q "photo9.jpg" "$work/first.log" && fail "the running window refused one of the first nine photos"

# Desktop entry and metainfo.
desktop=$share/applications/$id.desktop
metainfo=$share/metainfo/$id.metainfo.xml
# Debian 12's validator predates version 1.5 of the desktop entry format, which added
# SingleMainWindow; that key is the one thing it may report.
desktop-file-validate "$desktop" 2>&1 | grep -v 'key "SingleMainWindow" in group "Desktop Entry"' >"$work/desktop.log"
[ ! -s "$work/desktop.log" ] || { fail "desktop-file-validate reported problems"; cat "$work/desktop.log" >&2; }
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon"
grep -qx "Exec=quillmar %F" "$desktop" || fail "the desktop entry does not start quillmar with files"
appstreamcli validate --pedantic --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    { fail "appstreamcli validate --pedantic"; cat "$work/appstream.log" >&2; }
grep -qx "SingleMainWindow=true" "$desktop" || fail "the desktop entry does not say that there is one window"
# Software centres offer the app for the media types the metainfo provides; file managers
# for those of the desktop entry: the two lists must be the same.
entry_types=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)
metainfo_types=$(sed -n 's:.*<mediatype>\(.*\)</mediatype>.*:\1:p' "$metainfo" | sort)
[ -n "$entry_types" ] || fail "the desktop entry opens no media type"
[ "$entry_types" = "$metainfo_types" ] ||
    fail "media types differ: entry $(echo $entry_types), metainfo $(echo $metainfo_types)"
for url in homepage bugtracker vcs-browser help; do
    grep -qE "<url type=\"$url\">https://[^<]+</url>" "$metainfo" || fail "the metainfo has no $url address"
done
grep -q '<developer id="[^"]\+">' "$metainfo" || fail "the metainfo names no developer id"
for scheme in light dark; do
    grep -qE "<color type=\"primary\" scheme_preference=\"$scheme\">#[0-9A-Fa-f]{6}</color>" "$metainfo" ||
        fail "the metainfo has no $scheme branding colour"
done
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo has another id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo launches another entry"
grep -q "<release version=\"${version#quillmar }\"" "$metainfo" && fail "the release carries the build number"
grep -q "<release version=\"$(cut -d+ -f1 <<<"${version#quillmar }")\"" "$metainfo" || fail "no release for this version"

# Icons: the SVG, and a PNG of the right size at every hicolor size.
[ -s "$share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
for size in 16 22 24 32 48 64 128 256 512; do
    png=$share/icons/hicolor/${size}x${size}/apps/$id.png
    if [ ! -s "$png" ]; then
        fail "no ${size} px icon"
        continue
    fi
    # The PNG header's width and height, big-endian at bytes 16 and 20.
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [ "$width x $height" = "$size x $size" ] || fail "the ${size} px icon is $width x $height"
done
# The small sizes are their own drawings, not the large one scaled down.
for size in 16 24; do
    png=$share/icons/hicolor/${size}x${size}/apps/$id.png
    rsvg-convert --width $size --height $size "$share/icons/hicolor/scalable/apps/$id.svg" >"$work/downscaled.png"
    ! cmp -s "$png" "$work/downscaled.png" || fail "the ${size} px icon is the scalable one scaled down"
done

# Man pages: they render without warnings and document every option of --help.
for program in quillmar quillmar-stamp; do
    page=$share/man/man1/$program.1.gz
    if [ ! -s "$page" ]; then
        fail "no man page for $program"
        continue
    fi
    rendered=$(MANWIDTH=100 man --warnings -l "$page" 2>"$work/man.err") || fail "man -l $program.1.gz failed"
    [ ! -s "$work/man.err" ] || { fail "man warned about $program.1.gz"; cat "$work/man.err" >&2; }
    for option in $("$prefix/bin/$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
        grep -qF -- "$option" <<<"$rendered" || fail "$program(1) does not mention $option"
    done
done

# --help in Italian and Chinese (LANG decides once LC_ALL is empty): the usage line and the
# headings translated, and no line of the English help left (those of three words or more:
# a line may hold only names, such as "AVIF).", the same in every language).
for program in quillmar quillmar-stamp; do
    english=$(HOME="$work/nohome" "$prefix/bin/$program" --help) || fail "$program --help exited with $?"
    for language in "it_IT.UTF-8|Uso: $program [opzioni]|Opzioni:|Argomenti:" \
        "zh_CN.UTF-8|用法：$program [选项]|选项：|参数："; do
        IFS='|' read -r lang usage options arguments <<<"$language"
        translated=$(LC_ALL='' LANG=$lang HOME="$work/nohome" "$prefix/bin/$program" --help) ||
            fail "$program --help in $lang exited with $?"
        [[ $translated == "$usage "* ]] || fail "$program --help in $lang begins '$(head -n1 <<<"$translated")'"
        grep -qxF -- "$options" <<<"$translated" || fail "$program --help in $lang has no '$options' heading"
        grep -qxF -- "$arguments" <<<"$translated" || fail "$program --help in $lang has no '$arguments' heading"
        if left=$(grep -xF -f <(grep -E '[A-Za-z]+[^A-Za-z]+[A-Za-z]+[^A-Za-z]+[A-Za-z]+' <<<"$english") <<<"$translated"); then
            fail "$program --help in $lang keeps English lines: $left"
        fi
        # Option names stay as they are, for scripts and completions.
        [ "$(grep -oE -- '--[a-z][a-z-]*' <<<"$translated" | sort -u)" = \
            "$(grep -oE -- '--[a-z][a-z-]*' <<<"$english" | sort -u)" ] ||
            fail "$program --help in $lang names other options than in English"
    done
done
[ ! -e "$work/nohome" ] || fail "quillmar --help created $work/nohome"

# Completions: every long option and every palette colour of quillmar-stamp --help.
bash_completion=$share/bash-completion/completions/quillmar-stamp
zsh_completion=$(find "$share/zsh" -name _quillmar-stamp)
fish_completion=$share/fish/vendor_completions.d/quillmar-stamp.fish
help=$("$prefix/bin/quillmar-stamp" --help)
colours=$(sed -n 's/.*Text colour: \(.*\) (any.*/\1/p' <<<"$help" | tr -d ,)
[ -n "$colours" ] || fail "no colour names found in quillmar-stamp --help"
for script in "$bash_completion" "$zsh_completion" "$fish_completion"; do
    [ -s "$script" ] || { fail "missing completion $script"; continue; }
    for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
        grep -qE -- "(^|[^a-z-])(${option}|-l ${option#--})([^a-z-]|$)" "$script" ||
            fail "${script##*/} does not complete $option"
    done
    for colour in $colours; do
        grep -qw -- "$colour" "$script" || fail "${script##*/} does not offer the colour $colour"
    done
done
zsh -n "$zsh_completion" || fail "the zsh completion does not parse"
fish -n "$fish_completion" || fail "the fish completion does not parse"

# The bash completion loads in a non-interactive shell and completes a colour name.
completed=$(bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    complete -p quillmar-stamp >/dev/null || exit 1
    complete_line() {
        COMP_LINE=$1 COMP_POINT=${#1}
        read -ra COMP_WORDS <<<"$2"
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMPREPLY=()
        _quillmar_stamp
        echo "${COMPREPLY[*]}"
    }
    complete_line "quillmar-stamp -q --color Re" "quillmar-stamp -q --color Re"
    complete_line "quillmar-stamp --color=Bl" "quillmar-stamp --color = Bl"
    complete_line "quillmar-stamp --qu" "quillmar-stamp --qu"
' bash "$bash_completion") || fail "the bash completion did not load"
[ "$completed" = $'Red\nBlack Blue\n--quality= --quiet' ] || fail "bash completed '$completed'"

# Nothing installed points back into the build tree.
if grep -rlI --exclude-dir=bin -- "$build" "$prefix" >"$work/leaks"; then
    fail "installed files name the build folder: $(cat "$work/leaks")"
fi

[ $failures -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "installed tree in order: $(find "$prefix" -type f | wc -l) files"
