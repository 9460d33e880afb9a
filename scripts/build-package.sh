#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages of a commit (the last by default) from debian/ and checks
# them with lintian.
# Usage: scripts/build-package.sh [OUTPUT_DIR [COMMIT]]   (build-deb/ and HEAD by default)
# OUTPUT_DIR receives quillmar_<version>_amd64.deb, quillmar-dbgsym_<version>_amd64.deb,
# the source package (.dsc and .tar.xz) and lintian's report. The source is the committed
# tree (git archive), so that uncommitted files never slip into a package, and every file
# in the packages is dated by that commit.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh dpkg-dev debhelper file lintian

out=$(realpath -m "${1:-build-deb}")
commit=$(git rev-parse --verify "${2:-HEAD}^{commit}")
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
source_dir=$out/quillmar-$version
if [ -z "${2:-}" ] && [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "note: uncommitted changes are not packaged; the package is built from ${commit:0:7}" >&2
fi

rm -rf "$source_dir"
mkdir -p "$source_dir"
find "$out" -maxdepth 1 -type f -name 'quillmar[_-]*' -delete
git archive --format=tar "$commit" | tar -x -C "$source_dir"

export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$(nproc)}"
# The source package first, while the tree holds nothing but the commit.
(cd "$out" && dpkg-source --build "quillmar-$version" >/dev/null)
(cd "$source_dir" && dpkg-buildpackage -us -uc -b)

# Every tag lintian knows, pedantic and informational ones included; overrides are listed
# with their reasons in debian/.
lintian --display-info --pedantic --display-experimental --show-overrides --fail-on error,warning \
    "$out/quillmar_${version}.dsc" "$out/quillmar_${version}_amd64.changes" | tee "$out/lintian.log"
ls "$out"/*.deb
