// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class frmZarn;

// Takes up the game a web page's tab kept (a reload, a tab the browser
// dropped and brought back), when it is a table the game can reach, and
// keeps the game of `table` there from now on; a kept game that is not is
// refused with a message on the browser's console, and the table stays the
// new one it is. On the desktop nothing is kept and this does nothing.
// Called once the table has been shown on its page (platform::gameShown).
void keepTableGame(frmZarn *table);
