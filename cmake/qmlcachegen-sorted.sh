#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs Qt's qmlcachegen, then sorts the local variable declarations that open each compiled
# function. Qt 6.4 emits them in hash-table order, which changes from run to run, so the
# same QML would otherwise give different C++ (and different programs) in every build.
# Only runs of plain declarations (a type and a name, no initialiser) are reordered: they
# depend on nothing, so their order does not matter to the compiler.
# Usage: qmlcachegen-sorted.sh QMLCACHEGEN ARGUMENT...
set -eu
qmlcachegen=$1
shift
"$qmlcachegen" "$@"
output=""
while [ $# -gt 0 ]; do
    if [ "$1" = "-o" ] && [ $# -gt 1 ]; then
        output=$2
        shift
    fi
    shift
done
case $output in
*.cpp) ;;
*) exit 0 ;;
esac
perl -i -ne '
    if (/^[A-Za-z_][A-Za-z0-9_:<>, ]*[ *&]+r[0-9]+_[0-9]+;\n$/) { push @run, $_; next; }
    print sort @run if @run;
    @run = ();
    print;
    END { print sort @run if @run; }
' "$output"
