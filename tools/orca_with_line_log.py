#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts Orca with its debug log written line by line, so that what it says
can be read while it runs and nothing is lost when it is stopped (Orca keeps
its log in a buffer and may not get to write it out when told to stop).

    orca_with_line_log.py LOG [orca options...]

Orca names its process "orca", and an Orca that starts refuses to run while
another process of that name runs as the same user (with --replace, it kills
that one). This Orca goes by another name, so that a player's own Orca never
takes it for a rival: it neither refuses to start nor stops this one.
"""

import builtins
import ctypes
import runpy
import sys
import types

PROCESS_NAME = b"orca-hand-test"
PR_SET_NAME = 15

log = sys.argv[1]
plain_open = builtins.open


def open_line_by_line(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        kwargs["buffering"] = 1
    return plain_open(file, mode, *args, **kwargs)


def set_process_name(_name):
    """Stands in for the setproctitle module, which Orca asks first."""
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(PR_SET_NAME, ctypes.create_string_buffer(PROCESS_NAME), 0, 0, 0)


process_name = types.ModuleType("setproctitle")
process_name.setproctitle = set_process_name
sys.modules["setproctitle"] = process_name
builtins.open = open_line_by_line
sys.argv = ["orca", "--debug-file", log] + sys.argv[2:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
