// SPDX-License-Identifier: GPL-3.0-or-later

// The program's command line, tried on the program itself with no display
// at all: help, version and mistakes are answered without a window, beside
// Qt's own options too; without a display the player is told what to do.

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
};

namespace {

const QString usage = QStringLiteral(
    "Usage: \\S*blackjack(\\.exe)? \\[options\\]\\n"
    "Black Jack: a single-player blackjack table in Spanish, against the dealer\\.\\n\\n"
    "Options:\\n"
    "  -h, --help +Displays help on commandline options\\.\\n"
    "  -v, --version +Displays version information\\.\\n");

QString mistake(const QString &message)
{
    return QStringLiteral("\\A") + message + QStringLiteral("\\n\\n") + usage +
           QStringLiteral("\\z");
}

} // namespace

void tst_CommandLine::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Whole-output patterns; an empty one means the stream must stay empty.
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString help = QStringLiteral("\\A") + usage + QStringLiteral("\\z");
    const QString version = QStringLiteral("\\Ablackjack ") +
                            QRegularExpression::escape(BLACKJACK_VERSION_TEXT) +
                            QStringLiteral("\\n\\z");

    QTest::newRow("--help") << QStringList{"--help"} << 0 << help << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << help << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QString();

    QTest::newRow("unknown long option")
        << QStringList{"--fullscreen"} << 2 << QString()
        << mistake(QStringLiteral("Unknown option 'fullscreen'\\."));
    QTest::newRow("unknown short option")
        << QStringList{"-x"} << 2 << QString() << mistake(QStringLiteral("Unknown option 'x'\\."));
    QTest::newRow("unknown option beside --version")
        << QStringList{"--version", "--money=5000"} << 2 << QString()
        << mistake(QStringLiteral("Unknown option 'money'\\."));
    QTest::newRow("value given to --version")
        << QStringList{"--version=2"} << 2 << QString()
        << mistake(QStringLiteral("Unexpected value after '--version'\\."));
    // The game opens no files: a name on the command line is a mistake too.
    QTest::newRow("argument") << QStringList{"partida.txt"} << 2 << QString()
                              << mistake(QStringLiteral("Unexpected argument 'partida\\.txt'\\."));
    QTest::newRow("argument after --")
        << QStringList{"--", "--help"} << 2 << QString()
        << mistake(QStringLiteral("Unexpected argument '--help'\\."));
    QTest::newRow("unknown word option")
        << QStringList{"-fullscreen"} << 2 << QString()
        << mistake(QStringLiteral("Unknown option 'fullscreen'\\."));

    // Qt's own options, as every Qt program takes them: beside --help and
    // --version they need no display either.
    QTest::newRow("-platform offscreen --help")
        << QStringList{"-platform", "offscreen", "--help"} << 0 << help << QString();
    QTest::newRow("--platform offscreen -v")
        << QStringList{"--platform", "offscreen", "-v"} << 0 << version << QString();
    QTest::newRow("-style fusion --version")
        << QStringList{"-style", "fusion", "--version"} << 0 << version << QString();
    QTest::newRow("-style=fusion --version")
        << QStringList{"-style=fusion", "--version"} << 0 << version << QString();
    QTest::newRow("-display :0 --version")
        << QStringList{"-display", ":0", "--version"} << 0 << version << QString();
    QTest::newRow("-qwindowgeometry, -reverse --version")
        << QStringList{"-qwindowgeometry", "640x480+10+10", "-reverse", "--version"} << 0 << version
        << QString();
    QTest::newRow("Qt's option without its value")
        << QStringList{"--version", "-platform"} << 2 << QString()
        << mistake(QStringLiteral("Missing value after '-platform'\\."));
    QTest::newRow("unknown option beside Qt's")
        << QStringList{"-style", "fusion", "--money=5000"} << 2 << QString()
        << mistake(QStringLiteral("Unknown option 'money'\\."));

    // Once Qt has started (offscreen needs no display) and taken its own
    // options, what is left is nobody's: refused before any window opens.
    QTest::newRow("-platform offscreen, unknown option")
        << QStringList{"-platform",        "offscreen", "-style", "fusion",
                       "-qwindowgeometry", "640x480",   "-x"}
        << 2 << QString() << mistake(QStringLiteral("Unknown option 'x'\\."));
    QTest::newRow("-platform offscreen, argument")
        << QStringList{"-platform", "offscreen", "partida.txt"} << 2 << QString()
        << mistake(QStringLiteral("Unexpected argument 'partida\\.txt'\\."));
    // -display belongs to the X11 platform alone.
    QTest::newRow("-platform offscreen -display :0")
        << QStringList{"-platform", "offscreen", "-display", ":0"} << 2 << QString()
        << mistake(QStringLiteral("Unknown option 'display'\\."));

#ifndef Q_OS_WIN
    // No display: the player is told where to start the game, the tester how
    // to run it without a screen; Qt's options make no display. (Windows
    // always has its desktop: there the game would open.)
    const QString noDisplay = QStringLiteral(
        "\\ABlack Jack is a desktop game, and there is no display here to open its window on\\.\\n"
        "Start it from your desktop: from its entry among the games of the application menu, or "
        "from a terminal in your desktop session\\.\\n"
        "\\(To run it without a screen, as its tests do, give it a virtual display: "
        "xvfb-run -a \\S*blackjack\\)\\n\\z");
    QTest::newRow("no display") << QStringList{} << 1 << QString() << noDisplay;
    QTest::newRow("no display, -style fusion")
        << QStringList{"-style", "fusion"} << 1 << QString() << noDisplay;
#endif
}

void tst_CommandLine::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(display));
    // Where Qt starts, it asks for the runtime folder, and warns when it has none.
    const QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(BLACKJACK_PROGRAM), arguments);
    QVERIFY2(program.waitForFinished(60000), qPrintable(program.errorString()));

    const QString standardOutput = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString standardError = QString::fromLocal8Bit(program.readAllStandardError());
    const auto matches = [](const QString &pattern, const QString &text) {
        if (pattern.isEmpty())
            return text.isEmpty();
        return QRegularExpression(pattern).match(text).hasMatch();
    };
    QVERIFY2(matches(out, standardOutput),
             qPrintable(QStringLiteral("stdout:\n") + standardOutput));
    QVERIFY2(matches(err, standardError), qPrintable(QStringLiteral("stderr:\n") + standardError));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
}

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_command_line.moc"
