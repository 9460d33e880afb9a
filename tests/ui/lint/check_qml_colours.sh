#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every colour a view draws comes from the theme's roles: no QML file under the given
# folder may spell a colour (hex, Qt.rgba and friends, a named colour) or pick one by the
# theme's darkness. "transparent" stays allowed: it is the absence of a fill, not a colour;
# so does choosing the toolkit's light or dark style (Material.theme), which is not a colour.
# Usage: check_qml_colours.sh <folder>; lists every offending line and fails if any.
set -euo pipefail
folder=${1:?usage: check_qml_colours.sh <folder>}

names='white|black|red|green|blue|yellow|cyan|magenta|gray|grey|lightgray|lightgrey|darkgray|darkgrey|orange|purple|pink|brown|navy|silver|gold'
patterns=(
    -e '"#[0-9A-Fa-f]{3,8}"'
    -e "'#[0-9A-Fa-f]{3,8}'"
    -e 'Qt\.(rgba|hsla|hsva|darker|lighter|tint|color)\('
    -e "[\"'](${names})[\"']"
    -e 'isDark[[:space:]]*\?'
)
if found=$(grep -rnEi --include='*.qml' "${patterns[@]}" "$folder" | grep -vE '^[^:]+:[0-9]+:[[:space:]]*Material\.theme:'); then
    echo "Colours spelt outside the theme:" >&2
    echo "$found" >&2
    exit 1
fi
