// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/platform.hpp"
#include "table/kept_game.hpp"
#include "table/table_window.hpp"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <optional>

namespace {

// Qt's own options, which QApplication takes off the command line as it
// starts (the X11 ones, such as -display, only on X11). Known here as well so
// that --help and --version answer beside them before there is any
// QApplication, which needs a display.
struct QtOption
{
    const char *name;
    const char *value; // null for a switch
};
constexpr QtOption qtOptions[] = {
    {"platform", "name"},
    {"platformpluginpath", "path"},
    {"platformtheme", "theme"},
    {"plugin", "plugin"},
    {"qwindowgeometry", "geometry"},
    {"geometry", "geometry"},
    {"qwindowtitle", "title"},
    {"title", "title"},
    {"qwindowicon", "icon"},
    {"icon", "icon"},
    {"reverse", nullptr},
    {"session", "session"},
    {"testability", nullptr},
    {"style", "style"},
    {"stylesheet", "file"},
    {"widgetcount", nullptr},
    {"qmljsdebugger", "options"},
    {"display", "display"},
    {"name", "name"},
    {"visual", "id"},
    {"nograb", nullptr},
    {"dograb", nullptr},
    {"qdevel", nullptr},
    {"qdebug", nullptr},
};

// Everything the program has to say before or instead of its window goes
// through here: the help, the version, mistakes and the missing display.
void tell(const QString &text, int status)
{
    platform::showCommandLineAnswer(text, status != 0);
}

// Answers --help, --version and mistakes on the command line; returns the
// exit status when the program ends here. No option changes the game. Before
// the QApplication exists, Qt's options are let through, so that the answers
// need no display (over ssh, in a package build); once it exists, Qt has
// taken off the command line what it knows, and anything left is nobody's.
std::optional<int> answerCommandLine(int &argc, char *argv[])
{
    const bool qtHasTakenItsOptions = QCoreApplication::instance() != nullptr;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    QCommandLineParser parser;
    // "-platform offscreen" and "-style=fusion", as Qt's options are written.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Black Jack: a single-player blackjack table in Spanish, against the dealer."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    if (!qtHasTakenItsOptions) {
        for (const QtOption &qt : qtOptions) {
            QCommandLineOption option(QString::fromLatin1(qt.name));
            if (qt.value)
                option.setValueName(QString::fromLatin1(qt.value));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
    }

    QString mistake;
    if (!parser.parse(arguments))
        mistake = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        mistake = QStringLiteral("Unexpected argument '%1'.")
                      .arg(parser.positionalArguments().constFirst());
    else if (!parser.isSet(help) && !parser.isSet(version))
        return std::nullopt;

    // Only so that the usage line names the program as it was started.
    std::optional<QCoreApplication> commandLine;
    if (!qtHasTakenItsOptions)
        commandLine.emplace(argc, argv);
    if (!mistake.isEmpty()) {
        tell(mistake + QStringLiteral("\n\n") + parser.helpText(), 2);
        return 2;
    }
    if (parser.isSet(version))
        tell(QStringLiteral("blackjack %1\n").arg(QStringLiteral(BLACKJACK_VERSION_TEXT)), 0);
    else
        tell(parser.helpText(), 0);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> status = answerCommandLine(argc, argv))
        return *status;
    // Qt aborts when it finds no display; say instead how to play.
    if (!platform::hasDisplay(argc, argv)) {
        const QString program = QString::fromLocal8Bit(argc > 0 && argv[0] ? argv[0] : "blackjack");
        tell(QStringLiteral("Black Jack is a desktop game, and there is no display here to open "
                            "its window on.\nStart it from your desktop: from its entry among "
                            "the games of the application menu, or from a terminal in your "
                            "desktop session.\n(To run it without a screen, as its tests do, "
                            "give it a virtual display: xvfb-run -a %1)\n")
                 .arg(program),
             1);
        return 1;
    }
    QApplication app(argc, argv);
    if (const std::optional<int> status = answerCommandLine(argc, argv))
        return *status;
    QApplication::setApplicationName(QStringLiteral("Black Jack"));
    QApplication::setApplicationVersion(QStringLiteral(BLACKJACK_VERSION_TEXT));
    // Lets the desktop match the window with its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(BLACKJACK_APP_ID));

    auto *table = new frmZarn;
    table->Load();
    platform::gameShown(table);
    // On a web page, the game this tab kept comes back (a reload, a dropped
    // tab), and the game is kept from now on; the desktop keeps nothing.
    keepTableGame(table);
    // Asked to end by the installer that updates or removes the game: every
    // window closes as by its close box (the out-of-money box first, which
    // holds the others), and the program ends with the last one.
    platform::acceptEndRequests([] { QApplication::closeAllWindows(); });
    return QApplication::exec();
}
