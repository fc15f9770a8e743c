# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the installer script with the installed size filled in, in kilobytes
# rounded up, as "Apps & features" shows it: the program and its licence.
file(SIZE ${EXE} exe_bytes)
file(SIZE ${LICENSE} licence_bytes)
math(EXPR BLACKJACK_INSTALLED_KB "(${exe_bytes} + ${licence_bytes} + 1023) / 1024")
configure_file(${IN} ${OUT} @ONLY)
