// SPDX-License-Identifier: GPL-3.0-or-later

#include "table/table_window.hpp"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// --help, --version and mistakes on the command line are answered before any
// window is thought of, so they work where there is no display (over ssh, in
// a package build). Returns the exit status when the program ends here; no
// option changes the game.
std::optional<int> answerCommandLine(int &argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Black Jack: a single-player blackjack table in Spanish, against the dealer."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();

    QString mistake;
    if (!parser.parse(arguments))
        mistake = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        mistake = QStringLiteral("Unexpected argument '%1'.")
                      .arg(parser.positionalArguments().constFirst());
    else if (!parser.isSet(help) && !parser.isSet(version))
        return std::nullopt;

    // Only so that the usage line names the program as it was started.
    const QCoreApplication commandLine(argc, argv);
    if (!mistake.isEmpty()) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(mistake), qPrintable(parser.helpText()));
        return 2;
    }
    if (parser.isSet(version))
        std::printf("blackjack %s\n", BLACKJACK_VERSION_TEXT);
    else
        std::fputs(qPrintable(parser.helpText()), stdout);
    return 0;
}

// Qt aborts when it finds no display; say instead how to play without one.
bool hasDisplay()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> status = answerCommandLine(argc, argv))
        return *status;
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "Black Jack needs a graphical display; without one, run it under Xvfb: "
                     "xvfb-run -a %s\n",
                     argc > 0 && argv[0] ? argv[0] : "blackjack");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Black Jack"));
    QApplication::setApplicationVersion(QStringLiteral(BLACKJACK_VERSION_TEXT));
    // Lets the desktop match the window with its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(BLACKJACK_APP_ID));

    auto *table = new frmZarn;
    table->Load();
    return QApplication::exec();
}
