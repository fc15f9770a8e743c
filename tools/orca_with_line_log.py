#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts Orca with its debug log written line by line, so that what it says
can be read while it runs and nothing is lost when it is stopped (Orca keeps
its log in a buffer and may not get to write it out when told to stop).

    orca_with_line_log.py LOG [orca options...]
"""

import builtins
import runpy
import sys

log = sys.argv[1]
plain_open = builtins.open


def open_line_by_line(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        kwargs["buffering"] = 1
    return plain_open(file, mode, *args, **kwargs)


builtins.open = open_line_by_line
sys.argv = ["orca", "--debug-file", log] + sys.argv[2:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
