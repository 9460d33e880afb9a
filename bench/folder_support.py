#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# What each kind of folder supports of the calls a save can be built from: an unnamed file
# (O_TMPFILE), a rename that refuses to replace (renameat2 RENAME_NOREPLACE), hard links,
# flock, and an exclusive create. Prints one row per folder given as LABEL=PATH.
# Usage: bench/folder_support.py disk=/tmp tmpfs=/dev/shm fuse=/mnt/bindfs ...
import ctypes
import errno
import fcntl
import os
import sys

libc = ctypes.CDLL(None, use_errno=True)
AT_FDCWD = -100
RENAME_NOREPLACE = 1
O_TMPFILE = getattr(os, "O_TMPFILE", 0o20200000)


def outcome(call):
    try:
        call()
        return "yes"
    except OSError as error:
        return errno.errorcode.get(error.errno, str(error.errno))


def survey(folder):
    a, b, c = (os.path.join(folder, name) for name in (".survey-a", ".survey-b", ".survey-c"))
    for path in (a, b, c):
        if os.path.lexists(path):
            os.unlink(path)
    row = {}

    def tmpfile():
        os.close(os.open(folder, O_TMPFILE | os.O_WRONLY, 0o600))

    row["O_TMPFILE"] = outcome(tmpfile)

    def create():
        os.close(os.open(a, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o600))

    row["O_EXCL create"] = outcome(create)
    if row["O_EXCL create"] != "yes":
        return row

    def rename_noreplace():
        if libc.renameat2(AT_FDCWD, a.encode(), AT_FDCWD, b.encode(), RENAME_NOREPLACE) != 0:
            raise OSError(ctypes.get_errno(), "renameat2")
        os.rename(b, a)

    row["RENAME_NOREPLACE"] = outcome(rename_noreplace)
    row["link"] = outcome(lambda: (os.link(a, c), os.unlink(c)))

    def lock():
        fd = os.open(a, os.O_RDONLY)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        finally:
            os.close(fd)

    row["flock"] = outcome(lock)
    row["NAME_MAX"] = str(os.pathconf(folder, "PC_NAME_MAX"))
    os.unlink(a)
    return row


columns = ["O_TMPFILE", "O_EXCL create", "RENAME_NOREPLACE", "link", "flock", "NAME_MAX"]
print("| folder | " + " | ".join(columns) + " |")
print("|---" * (len(columns) + 1) + "|")
for argument in sys.argv[1:]:
    label, _, path = argument.partition("=")
    row = survey(path)
    print(f"| {label} | " + " | ".join(row.get(column, "–") for column in columns) + " |")
