// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What differs between the desktops the game runs on, in one place: the build
// compiles one folder beside this file for the system it builds for (linux/,
// windows/, web/ for a web page, or other/ for the rest), a file there for
// each concern, and the game asks here instead of testing the system itself.

#include <QAccessible>
#include <QStringList>

#include <QByteArray>

#include <functional>
#include <optional>

class QAccessibleInterface;
class QWidget;

namespace platform {

// The families to ask for when the game wants `family` ("MS Sans Serif",
// "Arial"), best first. Where a family is missing, Qt goes on to the
// look-alikes the game registers for it (assets/fonts.hpp).
QStringList fontFamilies(const QString &family);

// Linux screen readers cache what they know of an element, and Qt tells the
// accessibility bus when an element starts or stops showing but not when it
// becomes visible or invisible. The table tells that part itself where a
// reader needs it; elsewhere this does nothing.
void tellVisibleChanged(QAccessibleInterface *iface, bool visible);

// Tells screen readers a piece of news about `window` (the table's news, a
// side window's content as it opens), which they speak by themselves after
// what they are saying, without moving the focus. Linux readers take the
// table's news from its notification elements (table/table_news.hpp) and
// read a dialog's text as it opens, so there this does nothing; Windows
// readers (Narrator, NVDA) are told through a UI Automation notification of
// the window.
void tellNews(QWidget *window, const QString &text);

// Sets up what the game's screen-reader support needs of the desktop, once,
// before the first window is shown: on Windows, it keeps Qt from telling
// readers of moves the player did not make (see windows/accessibility_filter.cpp).
void startScreenReaderSupport();

// Tells screen readers that `window` has just opened (Windows; Linux readers
// learn it from the window's activation).
void tellWindowOpened(QWidget *window);

// The role of a line of text that labels nothing (the About window's version
// and date): a paragraph where readers know paragraphs, plain text where the
// bridge to them has no paragraph (Qt 6.4's UI Automation would say
// "custom").
QAccessible::Role textLineRole();

// Whether the program can open windows here; Qt aborts where it can't. Qt's
// own "-platform" and "-display" options count as naming a display.
bool hasDisplay(int argc, char *argv[]);

// Shows the answer to the command line (--help, --version, or what was wrong
// with it) where the person who typed it sees it: standard output, or
// standard error for a mistake. A Windows window program has neither unless
// it was started with them taken (a pipe, a file); otherwise it writes to
// the console it was started from, and started from the desktop, it shows a
// message box.
void showCommandLineAnswer(const QString &text, bool mistake);

// Lets an installer or uninstaller that finds the game open ask it to end
// before it replaces or removes the game's files: `end` is then called on the
// user-interface thread, from the event loop. On Windows the request is
// WM_CLOSE sent to a hidden window of the class "BlackJack.EndRequests",
// which the installer looks for; elsewhere packages replace the files of a
// running program, and this does nothing.
void acceptEndRequests(std::function<void()> end);

// Called once the table has been shown (app/main.cpp). On a web page it keeps
// the other windows in the table's middle, gives the page's focus to the game and tells the page
// that the game has started, and that it has ended when the table closes
// ("Salir"); elsewhere the table is a window of the desktop and this does
// nothing.
void gameShown(QWidget *table);

// The game a web page's tab kept (keepGame), to be taken up again after a
// reload, a tab the browser dropped and brought back or a browser started
// again with its tabs; nothing anywhere else, where a game ends with its
// window.
std::optional<QByteArray> keptGame();

// Keeps the game of `table` where a web page keeps what belongs to its tab
// (the browser's session storage; it is sent nowhere): `take` gives what to
// keep, asked after every turn of the game, before the browser can leave
// the page; an empty answer keeps nothing new. Once the table has closed
// ("Salir"), nothing is kept any more, and the next visit starts anew.
// Elsewhere nothing is kept and this does nothing.
void keepGame(QWidget *table, std::function<QByteArray()> take);

} // namespace platform
