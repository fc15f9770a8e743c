// SPDX-License-Identifier: GPL-3.0-or-later

// The program's command line, tried on the program itself with no display
// at all: help, version and mistakes are answered without a window.

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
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
    "Usage: \\S*blackjack \\[options\\]\\n"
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
