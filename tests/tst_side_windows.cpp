// SPDX-License-Identifier: GPL-3.0-or-later

// The three side windows: the winner's congratulations, the rules and the
// About window. Each is found by its name, holds its elements where the design
// puts them, exists at most once, deletes itself when closed, and keeps the
// program running until it is closed. The About window's links reach the
// platform only as URL requests.

#include "assets/art.hpp"
#include "assets/fonts.hpp"
#include "assets/picture_box.hpp"
#include "platform/platform.hpp"
#include "side_windows/about_window.hpp"
#include "side_windows/rules_window.hpp"
#include "side_windows/side_accessibility.hpp"
#include "side_windows/winner_window.hpp"
#include "side_windows/wrapped_label.hpp"

#include "support/offscreen.hpp"
#include "support/reader_presses.hpp"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>

#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

const QColor tableGreen(0, 128, 0);
const QColor linkBlue(0, 0, 255);
const QColor followedRed(255, 0, 0);

QWidget *showSideWindow(const QString &name)
{
    if (name == QLatin1String("frmWinner"))
        return frmWinner::showWindow();
    if (name == QLatin1String("frmRules"))
        return frmRules::showWindow();
    if (name == QLatin1String("frmAcerca"))
        return frmAcerca::showWindow();
    return nullptr;
}

QWidget *openSideWindow(const QString &name)
{
    if (name == QLatin1String("frmWinner"))
        return frmWinner::instance();
    if (name == QLatin1String("frmRules"))
        return frmRules::instance();
    if (name == QLatin1String("frmAcerca"))
        return frmAcerca::instance();
    return nullptr;
}

int topLevelsNamed(const QString &name)
{
    int count = 0;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name)
            ++count;
    return count;
}

// The ways a player follows one of the About window's links.
enum Follow
{
    Click,
    ReturnKey,
    KeypadEnter,
    SpaceKey,
    ScreenReader
};

void addRowForEachWindow()
{
    for (const char *name : {"frmWinner", "frmRules", "frmAcerca"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// What a screen reader reads of a dialog as it opens, after its title: the
// text labels in it that label nothing, of three words or more (Orca leaves
// shorter ones out, taking them for the captions of something), or else the
// dialog's description.
QStringList readOnOpen(QAccessibleInterface *dialog)
{
    QStringList labels;
    QList<QAccessibleInterface *> pending{dialog};
    while (!pending.isEmpty()) {
        QAccessibleInterface *node = pending.takeFirst();
        for (int i = 0; i < node->childCount(); ++i)
            pending.append(node->child(i));
        if (node == dialog || node->role() != QAccessible::StaticText || node->state().invisible ||
            !node->relations().isEmpty())
            continue;
        const QString name = node->text(QAccessible::Name);
        if (name.split(u' ', Qt::SkipEmptyParts).size() >= 3 && !labels.contains(name))
            labels.append(name);
    }
    return labels.isEmpty() ? QStringList{dialog->text(QAccessible::Description)} : labels;
}

// The button of each window that closes it.
QPushButton *aceptar(QWidget *window)
{
    const char *name = window->objectName() == QLatin1String("frmWinner") ? "Command1" : "cmdOk";
    return window->findChild<QPushButton *>(QLatin1String(name));
}

QWidget *showActive(const QString &name)
{
    QWidget *window = showSideWindow(name);
    if (window) {
        QApplication::setActiveWindow(window);
        if (!QTest::qWaitForWindowActive(window))
            return nullptr;
    }
    return window;
}

// Pixels of exactly `colour` in an image.
int countOf(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    }
    return count;
}

} // namespace

class TestSideWindows : public QObject
{
    Q_OBJECT

public slots:
    // Stands in for the platform's browser and mail program.
    void openUrl(const QUrl &url) { m_requests.append(url); }

private slots:
    void initTestCase() { offscreen::dropRaiseNotices(); }

    void init()
    {
        m_requests.clear();
        for (const char *scheme : {"https", "http", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openUrl");
    }

    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            widget->close();
        offscreen::deletePendingWindows();
        for (const char *scheme : {"https", "http", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        QVERIFY(!frmWinner::instance());
        QVERIFY(!frmRules::instance());
        QVERIFY(!frmAcerca::instance());
    }

    void windowFrame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("clientSize");
        QTest::addColumn<int>("windowType");
        QTest::addColumn<bool>("systemMenu");
        QTest::addColumn<bool>("closeBox");

        // The rules and About windows are tool windows: no taskbar entry.
        QTest::newRow("frmWinner")
            << "frmWinner"
            << "Felicitaciones!!!" << QSize(428, 126) << int(Qt::Window) << true << true;
        QTest::newRow("frmRules") << "frmRules"
                                  << "Reglas" << QSize(356, 226) << int(Qt::Tool) << true << true;
        QTest::newRow("frmAcerca")
            << "frmAcerca"
            << "Black Jack" << QSize(411, 208) << int(Qt::Tool) << false << false;
    }

    void windowFrame()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QSize, clientSize);
        QFETCH(int, windowType);
        QFETCH(bool, systemMenu);
        QFETCH(bool, closeBox);

        QWidget *window = showSideWindow(name);
        QVERIFY(window);
        QCOMPARE(QString::fromLatin1(window->metaObject()->className()), name);
        QCOMPARE(window->objectName(), name);
        QCOMPARE(window->windowTitle(), caption);
        QCOMPARE(window->size(), clientSize);
        QVERIFY(!window->windowIcon().isNull());

        const Qt::WindowFlags flags = window->windowFlags();
        QCOMPARE(int(flags & Qt::WindowType_Mask), windowType);
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QCOMPARE(flags.testFlag(Qt::WindowSystemMenuHint), systemMenu);
        QCOMPARE(flags.testFlag(Qt::WindowCloseButtonHint), closeBox);
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
        QVERIFY(window->minimumSize() != window->maximumSize());

        // Top-level, modeless, gone when closed, and one of the program's windows.
        QVERIFY(window->isVisible());
        QVERIFY(!window->parentWidget());
        QCOMPARE(window->windowModality(), Qt::NonModal);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(window->testAttribute(Qt::WA_QuitOnClose));

        QVERIFY(window->autoFillBackground());
        QCOMPARE(window->palette().color(QPalette::Window), tableGreen);
    }

    void centredOnScreen_data()
    {
        QTest::addColumn<QString>("name");
        addRowForEachWindow();
    }

    void centredOnScreen()
    {
        QFETCH(QString, name);
        QWidget *window = showSideWindow(name);
        QVERIFY(window);
        const QPoint screenCentre = window->screen()->availableGeometry().center();
        const QPoint offset = window->geometry().center() - screenCentre;
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1 px off centre").arg(offset.manhattanLength())));
    }

    void elementGeometry_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QRect>("geometry");

        const QString label = QStringLiteral("QLabel");
        const QString button = QStringLiteral("QPushButton");
        const QString picture = QStringLiteral("PictureBox");
        auto row = [](const char *window, const char *element, const QString &className,
                      const QRect &geometry) {
            QTest::addRow("%s.%s", window, element)
                << QString::fromLatin1(window) << QString::fromLatin1(element) << className
                << geometry;
        };
        row("frmWinner", "Image1", picture, QRect(0, 0, 433, 129));
        row("frmWinner", "imgWin", picture, QRect(16, 16, 80, 80));
        row("frmWinner", "Label1", label, QRect(112, 8, 297, 33));
        row("frmWinner", "Label2", label, QRect(112, 48, 297, 41));
        row("frmWinner", "Command1", button, QRect(344, 88, 81, 33));
        row("frmRules", "Image1", picture, QRect(0, 0, 361, 225));
        row("frmRules", "Label1", label, QRect(8, 8, 337, 185));
        row("frmRules", "cmdOk", button, QRect(264, 184, 81, 33));
        row("frmAcerca", "Image3", picture, QRect(0, 0, 409, 209));
        row("frmAcerca", "Image1", picture, QRect(8, 8, 64, 64));
        row("frmAcerca", "Image2", picture, QRect(8, 80, 64, 64));
        row("frmAcerca", "Label2", label, QRect(80, 80, 321, 17));
        row("frmAcerca", "Label4", label, QRect(80, 104, 321, 17));
        row("frmAcerca", "Label3", label, QRect(8, 152, 265, 25));
        row("frmAcerca", "Label5", label, QRect(8, 184, 265, 17));
        row("frmAcerca", "cmdOk", button, QRect(312, 176, 89, 25));
    }

    void elementGeometry()
    {
        QFETCH(QString, window);
        QFETCH(QString, element);
        QFETCH(QString, className);
        QFETCH(QRect, geometry);

        QWidget *side = showSideWindow(window);
        QVERIFY(side);
        auto *widget = side->findChild<QWidget *>(element);
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget(), side);
        // A label or button may be one of its own kinds (the rules text and
        // the links are), and still is what the design names.
        QVERIFY2(widget->inherits(qPrintable(className)),
                 qPrintable(QStringLiteral("%1 is a %2")
                                .arg(element, QLatin1String(widget->metaObject()->className()))));
        QCOMPARE(widget->geometry(), geometry);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("element");
        QTest::addColumn<int>("kind");

        QTest::newRow("winner felt") << "frmWinner"
                                     << "Image1" << int(art::Kind::Felt);
        QTest::newRow("winner table") << "frmWinner"
                                      << "imgWin" << int(art::Kind::TableIcon);
        QTest::newRow("rules felt") << "frmRules"
                                    << "Image1" << int(art::Kind::Felt);
        QTest::newRow("about felt") << "frmAcerca"
                                    << "Image3" << int(art::Kind::Felt);
        QTest::newRow("about table") << "frmAcerca"
                                     << "Image1" << int(art::Kind::TableIcon);
        QTest::newRow("about logo") << "frmAcerca"
                                    << "Image2" << int(art::Kind::Logo);
    }

    void pictures()
    {
        QFETCH(QString, window);
        QFETCH(QString, element);
        QFETCH(int, kind);

        QWidget *side = showSideWindow(window);
        QVERIFY(side);
        auto *picture = side->findChild<PictureBox *>(element);
        QVERIFY(picture);
        QVERIFY(picture->hasPicture());
        QCOMPARE(int(picture->picture().kind), kind);
    }

    // Which element a player pointing at a spot of the window actually reaches:
    // the felt lies behind everything, the rules' button lies over the text's
    // corner, and the About window's felt leaves a bare strip on the right.
    void stacking_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("element");

        QTest::newRow("winner felt") << "frmWinner" << QPoint(4, 120) << "Image1";
        QTest::newRow("winner caption") << "frmWinner" << QPoint(250, 20) << "Label1";
        QTest::newRow("winner button") << "frmWinner" << QPoint(380, 100) << "Command1";
        QTest::newRow("rules text") << "frmRules" << QPoint(100, 100) << "Label1";
        QTest::newRow("rules felt") << "frmRules" << QPoint(4, 4) << "Image1";
        QTest::newRow("rules button over text") << "frmRules" << QPoint(300, 190) << "cmdOk";
        QTest::newRow("about felt") << "frmAcerca" << QPoint(405, 100) << "Image3";
        QTest::newRow("about web link") << "frmAcerca" << QPoint(240, 88) << "Label2";
        QTest::newRow("about bare strip") << "frmAcerca" << QPoint(410, 100) << QString();
    }

    void stacking()
    {
        QFETCH(QString, window);
        QFETCH(QPoint, point);
        QFETCH(QString, element);

        QWidget *side = showSideWindow(window);
        QVERIFY(side);
        const QWidget *hit = side->childAt(point);
        QCOMPARE(hit ? hit->objectName() : QString(), element);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("text");

        QTest::newRow("winner Label1") << "frmWinner"
                                       << "Label1"
                                       << "Venciste a Dealer";
        QTest::newRow("winner Label2") << "frmWinner"
                                       << "Label2"
                                       << "¡Gracias por jugar!";
        QTest::newRow("winner Command1") << "frmWinner"
                                         << "Command1"
                                         << "Aceptar";
        QTest::newRow("rules cmdOk") << "frmRules"
                                     << "cmdOk"
                                     << "Aceptar";
        QTest::newRow("about Label3") << "frmAcerca"
                                      << "Label3"
                                      << "Versión 1.0.7";
        QTest::newRow("about Label5") << "frmAcerca"
                                      << "Label5"
                                      << "Domingo, 21 de Diciembre del 2003";
        QTest::newRow("about cmdOk") << "frmAcerca"
                                     << "cmdOk"
                                     << "Aceptar";
    }

    void texts()
    {
        QFETCH(QString, window);
        QFETCH(QString, element);
        QFETCH(QString, text);

        QWidget *side = showSideWindow(window);
        QVERIFY(side);
        QObject *widget = side->findChild<QWidget *>(element);
        QVERIFY(widget);
        QCOMPARE(widget->property("text").toString(), text);
    }

    // The font each caption asks for, and that the caption then fits its box
    // with the font this machine actually draws it in.
    void fonts_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("pointSize");
        QTest::addColumn<bool>("bold");

        const QString sansSerif = QStringLiteral("MS Sans Serif");
        const QString arial = QStringLiteral("Arial");
        QTest::newRow("winner Label1") << "frmWinner"
                                       << "Label1" << sansSerif << 24.0 << true;
        QTest::newRow("winner Label2") << "frmWinner"
                                       << "Label2" << sansSerif << 24.0 << true;
        QTest::newRow("winner Command1") << "frmWinner"
                                         << "Command1" << sansSerif << 8.25 << true;
        QTest::newRow("rules Label1") << "frmRules"
                                      << "Label1" << sansSerif << 9.75 << true;
        QTest::newRow("rules cmdOk") << "frmRules"
                                     << "cmdOk" << sansSerif << 8.25 << true;
        QTest::newRow("about Label2") << "frmAcerca"
                                      << "Label2" << arial << 9.75 << true;
        QTest::newRow("about Label4") << "frmAcerca"
                                      << "Label4" << arial << 9.75 << true;
        QTest::newRow("about Label3") << "frmAcerca"
                                      << "Label3" << arial << 12.0 << true;
        QTest::newRow("about Label5") << "frmAcerca"
                                      << "Label5" << sansSerif << 9.75 << true;
        QTest::newRow("about cmdOk") << "frmAcerca"
                                     << "cmdOk" << sansSerif << 8.25 << false;
    }

    void fonts()
    {
        QFETCH(QString, window);
        QFETCH(QString, element);
        QFETCH(QString, family);
        QFETCH(double, pointSize);
        QFETCH(bool, bold);

        QWidget *side = showSideWindow(window);
        QVERIFY(side);
        auto *widget = side->findChild<QWidget *>(element);
        QVERIFY(widget);
        const QFont font = widget->font();
        // As this system asks for it: Windows takes "MS Sans Serif" as its
        // outline successor.
        QCOMPARE(font.family(), platform::fontFamilies(family).constFirst());
        QCOMPARE(font.pointSizeF(), pointSize);
        QCOMPARE(font.bold(), bold);

        auto *label = qobject_cast<QLabel *>(widget);
        if (label && label->wordWrap())
            return; // the rules text has a test of its own
        const QString text = widget->property("text").toString();
        const QFontMetrics metrics(font);
        int room = widget->width();
        if (qobject_cast<QPushButton *>(widget))
            room -= 2 * widget->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget);
        QVERIFY2(metrics.horizontalAdvance(text) <= room,
                 qPrintable(QStringLiteral("\"%1\" needs %2 px in %3 px drawn in %4")
                                .arg(text)
                                .arg(metrics.horizontalAdvance(text))
                                .arg(room)
                                .arg(QFontInfo(font).family())));
        if (label) {
            // Drawn from the top: the ink must end inside the box.
            const int inkBottom = metrics.ascent() + metrics.tightBoundingRect(text).bottom();
            QVERIFY2(inkBottom < label->height(),
                     qPrintable(QStringLiteral("ink reaches %1 px in a %2 px box")
                                    .arg(inkBottom)
                                    .arg(label->height())));
        }
    }

    void fontSubstitutesRegisterOnce()
    {
        registerFontSubstitutes();
        registerFontSubstitutes();
        for (const char *family : {"MS Sans Serif", "Arial"}) {
            const QStringList standIns = QFont::substitutes(QString::fromLatin1(family));
            QVERIFY2(!standIns.isEmpty(), family);
            // Qt keeps family names in lower case.
            QCOMPARE(standIns.first().toLower(), QStringLiteral("liberation sans"));
            QCOMPARE(standIns.filter(QStringLiteral("liberation sans"), Qt::CaseInsensitive).size(),
                     1);
        }
    }

    void oneAtATime_data()
    {
        QTest::addColumn<QString>("name");
        addRowForEachWindow();
    }

    void oneAtATime()
    {
        QFETCH(QString, name);
        QVERIFY(!openSideWindow(name));
        QWidget *first = showSideWindow(name);
        QVERIFY(first);
        QCOMPARE(openSideWindow(name), first);
        QCOMPARE(showSideWindow(name), first);
        QCOMPARE(topLevelsNamed(name), 1);
    }

    // Showing an open window again restores and raises it where the player
    // left it.
    void bringsForward_data()
    {
        QTest::addColumn<QString>("name");
        addRowForEachWindow();
    }

    void bringsForward()
    {
        QFETCH(QString, name);
        QWidget *window = showSideWindow(name);
        QVERIFY(window);
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);

        window->move(window->pos() + QPoint(30, 20));
        const QPoint leftAt = window->pos();
        window->showMinimized();
        QCOMPARE(showSideWindow(name), window);
        QVERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QCOMPARE(window->pos(), leftAt);
    }

    void closesAndDeletes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("button");

        QTest::newRow("winner Aceptar") << "frmWinner"
                                        << "Command1";
        QTest::newRow("winner close box") << "frmWinner" << QString();
        QTest::newRow("rules Aceptar") << "frmRules"
                                       << "cmdOk";
        QTest::newRow("rules close box") << "frmRules" << QString();
        QTest::newRow("about Aceptar") << "frmAcerca"
                                       << "cmdOk";
    }

    void closesAndDeletes()
    {
        QFETCH(QString, name);
        QFETCH(QString, button);

        QPointer<QWidget> window = showSideWindow(name);
        QVERIFY(window);
        window->setProperty("closedByTest", true);
        if (button.isEmpty()) {
            QVERIFY(window->close());
        } else {
            auto *aceptar = window->findChild<QPushButton *>(button);
            QVERIFY(aceptar);
            QTest::mouseClick(aceptar, Qt::LeftButton);
        }
        QVERIFY(!window->isVisible());
        offscreen::deletePendingWindows();
        QVERIFY(window.isNull());
        QVERIFY(!openSideWindow(name));

        // The next show builds it afresh.
        QWidget *again = showSideWindow(name);
        QVERIFY(again);
        QVERIFY(again->isVisible());
        QVERIFY(!again->property("closedByTest").isValid());
    }

    // "Salir" closes only the table; the program goes on while a side window
    // is open and ends when that one is closed. Run inside the application's
    // own event loop, which is what ends.
    void keepsProgramAlive_data()
    {
        QTest::addColumn<QString>("name");
        addRowForEachWindow();
    }

    void keepsProgramAlive()
    {
        QFETCH(QString, name);
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());

        auto *table = new QWidget;
        table->setAttribute(Qt::WA_DeleteOnClose);
        table->setWindowTitle(QStringLiteral("Black Jack"));
        table->show();
        table->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(table));
        QPointer<QWidget> side = showSideWindow(name);
        QVERIFY(side);

        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
        int closedAfterTable = -1;
        bool sideOpenAfterTable = false;
        QTimer::singleShot(0, table, &QWidget::close);
        QTimer::singleShot(0, side, [&] {
            closedAfterTable = int(lastClosed.count());
            sideOpenAfterTable = side->isVisible();
            side->close();
        });
        // Only a safety net so that a fault cannot hang the run.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, qApp, &QCoreApplication::quit);
        watchdog.start(std::chrono::seconds(20));
        QApplication::exec();

        QCOMPARE(closedAfterTable, 0);
        QVERIFY(sideOpenAfterTable);
        QVERIFY2(watchdog.isActive(), "the program did not end with its last window");
        QCOMPARE(lastClosed.count(), 1);
    }

    void winnerBlinks()
    {
        QWidget *window = frmWinner::showWindow();
        auto *timer1 = window->findChild<QTimer *>(QStringLiteral("Timer1"));
        QVERIFY(timer1);
        QVERIFY(timer1->isActive());
        QCOMPARE(timer1->interval(), 500);
        QVERIFY(!timer1->isSingleShot());

        auto *imgWin = window->findChild<PictureBox *>(QStringLiteral("imgWin"));
        QVERIFY(imgWin);
        QVERIFY(!imgWin->isHidden());
        QTRY_VERIFY(imgWin->isHidden());
        QTRY_VERIFY(!imgWin->isHidden());
        QTRY_VERIFY(imgWin->isHidden());
    }

    void rulesText()
    {
        QWidget *window = frmRules::showWindow();
        auto *label1 = window->findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(label1);

        const QString text = label1->text();
        QCOMPARE(text.size(), 500);
        QCOMPARE(text,
                 QStringLiteral(
                     "Primero se hace una apuesta y luego se presiona el bóton \"Repartir\".Se "
                     "reparten dos cartas a cada jugador, una de las cartas del dealer se encuntra "
                     "cubierta.                                 El  objetivo del juego es llegar a "
                     "21, lo cual se logra sumando las cartas que se tienen (10,11,12 y 13, valen "
                     "10. A si está primera vale 11, sino, vale 1). Si se tiene A y una carta que "
                     "vale 10, se tiene Black Jack y se gana 2 y 1/2 veces lo que se apostó, en "
                     "caso contrario, se gana dos veces los que apostó."));
        QVERIFY(text.contains(QStringLiteral("cubierta.") + QString(33, u' ') +
                              QStringLiteral("El  objetivo")));

        // Shown as plain text, so the runs of spaces are not folded away.
        QCOMPARE(label1->textFormat(), Qt::PlainText);
        QVERIFY(label1->wordWrap());
        QCOMPARE(label1->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QVERIFY(label1->autoFillBackground());
        QCOMPARE(label1->palette().color(QPalette::Window), tableGreen);
        QCOMPARE(label1->palette().color(QPalette::WindowText), QColor(Qt::black));
    }

    // The whole text must be readable at any font the game may be drawn in:
    // wrapped within the label, the sentence after the run of spaces on a line
    // of its own, and no line hidden under the button over the label's
    // lower-right corner. An empty family is the font the game asks for.
    void rulesTextLines_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("the game's font") << QString();
        QTest::newRow("Liberation Sans") << QStringLiteral("Liberation Sans");
        QTest::newRow("DejaVu Sans") << QStringLiteral("DejaVu Sans");
    }

    void rulesTextLines()
    {
        QFETCH(QString, family);
        QWidget *window = frmRules::showWindow();
        auto *label1 = window->findChild<WrappedLabel *>(QStringLiteral("Label1"));
        auto *cmdOk = window->findChild<QPushButton *>(QStringLiteral("cmdOk"));
        QVERIFY(label1);
        QVERIFY(cmdOk);
        if (!family.isEmpty()) {
            QFont font = label1->font();
            font.setFamilies({family});
            if (QFontInfo(font).family() != family)
                QSKIP("this font is not installed here");
            label1->setFont(font);
        }

        const QString text = label1->text();
        const QList<WrappedLabel::Line> lines = label1->lines();
        QVERIFY(lines.size() > 1);
        int next = 0;
        for (const WrappedLabel::Line &line : lines) {
            QCOMPARE(line.start, next);
            next += line.length;
        }
        QCOMPARE(next, int(text.size()));

        const int sentence = int(text.indexOf(QStringLiteral("El  objetivo")));
        QVERIFY(sentence > 0);
        const auto at = std::find_if(lines.cbegin(), lines.cend(), [&](const auto &line) {
            return line.start <= sentence && sentence < line.start + line.length;
        });
        QVERIFY(at != lines.cbegin() && at != lines.cend());
        const QString before = text.mid(std::prev(at)->start, std::prev(at)->length);
        const QString starting = text.mid(at->start, at->length);
        QVERIFY2(starting.startsWith(QStringLiteral("El  objetivo del")),
                 qPrintable(QStringLiteral("line \"%1\"").arg(starting)));
        QVERIFY2(before.endsWith(QStringLiteral("cubierta.") + QString(33, u' ')),
                 qPrintable(QStringLiteral("line \"%1\"").arg(before)));

        const QRect covered = cmdOk->geometry().translated(-label1->pos()) & label1->rect();
        QVERIFY(!covered.isEmpty());
        for (const WrappedLabel::Line &line : lines) {
            QVERIFY2(line.box.left() >= 0 && line.box.right() <= label1->width(),
                     qPrintable(QStringLiteral("\"%1\" spans %2 to %3 px in %4 px")
                                    .arg(text.mid(line.start, line.length))
                                    .arg(line.box.left())
                                    .arg(line.box.right())
                                    .arg(label1->width())));
        }
        QVERIFY2(lines.constLast().box.bottom() <= covered.top(),
                 qPrintable(QStringLiteral("text ends at %1 px, button starts at %2 px")
                                .arg(lines.constLast().box.bottom())
                                .arg(covered.top())));
    }

    // The label draws the lines it reports: after "cubierta." its line stays
    // bare green, and "El  objetivo" is inked from the left edge of the next.
    void rulesTextDrawnAsLaidOut()
    {
        QWidget *window = frmRules::showWindow();
        auto *label1 = window->findChild<WrappedLabel *>(QStringLiteral("Label1"));
        QVERIFY(label1);
        const QList<WrappedLabel::Line> lines = label1->lines();
        const int sentence = int(label1->text().indexOf(QStringLiteral("El  objetivo")));
        const auto at = std::find_if(lines.cbegin(), lines.cend(),
                                     [&](const auto &line) { return line.start == sentence; });
        QVERIFY(at != lines.cbegin() && at != lines.cend());

        const QImage image = label1->grab().toImage();
        auto inked = [&](const QRectF &area) {
            const QRect pixels = area.toAlignedRect() & image.rect();
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                for (int x = pixels.left(); x <= pixels.right(); ++x)
                    if (image.pixelColor(x, y) != tableGreen)
                        return true;
            return false;
        };
        const QRectF cubierta = std::prev(at)->box;
        QVERIFY(inked(cubierta));
        QVERIFY(!inked(QRectF(QPointF(cubierta.right() + 1, cubierta.top()),
                              QPointF(image.width(), cubierta.bottom()))));
        QVERIFY(inked(QRectF(at->box.topLeft(), QSizeF(6, at->box.height()))));
    }

    // The label tells the height its text takes at any width, wrapped as it
    // wraps it (the run of spaces after "cubierta." ending its line), so that
    // the rules can be laid out narrower (a phone's page).
    void rulesTextHeightForWidth()
    {
        QWidget *window = frmRules::showWindow();
        auto *label1 = window->findChild<WrappedLabel *>(QStringLiteral("Label1"));
        QVERIFY(label1);
        int previous = 0;
        for (int width = label1->width(); width >= 150; width -= 5) {
            label1->resize(width, 1000);
            const QList<WrappedLabel::Line> lines = label1->lines();
            QVERIFY(lines.size() > 1);
            const int height = label1->heightForWidth(width);
            const double textBottom = lines.constLast().box.bottom();
            QVERIFY2(height >= textBottom && height < textBottom + 1,
                     qPrintable(QStringLiteral("%1 px told at a width of %2 px for text ending "
                                               "at %3 px")
                                    .arg(height)
                                    .arg(width)
                                    .arg(textBottom)));
            QVERIFY(height >= previous);
            previous = height;
        }
    }

    // A screen reader reads a dialog's unrelated labels as the dialog opens
    // (Orca does): the window is a dialog, and the rules are a plain label in
    // it, tied to nothing, holding the text exactly.
    void rulesReadOnOpen()
    {
        QWidget *window = frmRules::showWindow();
        auto *label1 = window->findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(label1);

        QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(window);
        QVERIFY(dialog);
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Reglas"));

        QAccessibleInterface *rules = QAccessible::queryAccessibleInterface(label1);
        QVERIFY(rules);
        QCOMPARE(rules->parent(), dialog);
        QCOMPARE(rules->role(), QAccessible::StaticText);
        QCOMPARE(rules->text(QAccessible::Name), label1->text());
        QVERIFY(rules->relations().isEmpty());
        QVERIFY(!rules->state().invisible);
    }

    // The lines of text in a side window are read, never pressed nor given
    // the focus: they offer a reader no action (the About window's links,
    // which are followed when pressed, are the exception).
    void textsOfferNoAction_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("Rules") << "frmRules";
        QTest::newRow("winner") << "frmWinner";
        QTest::newRow("About") << "frmAcerca";
    }

    void textsOfferNoAction()
    {
        QFETCH(QString, window);
        QWidget *shown = nullptr;
        if (window == QLatin1String("frmRules"))
            shown = frmRules::showWindow();
        else if (window == QLatin1String("frmWinner"))
            shown = frmWinner::showWindow();
        else
            shown = frmAcerca::showWindow();
        QVERIFY(shown);
        int texts = 0;
        for (QLabel *label : shown->findChildren<QLabel *>()) {
            if (label->inherits("LinkLabel") || label->text().isEmpty())
                continue;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
            QVERIFY(iface);
            QVERIFY2(!iface->actionInterface(), qPrintable(label->objectName()));
            ++texts;
        }
        QVERIFY(texts > 0);
        shown->close();
        offscreen::deletePendingWindows();
    }

    // Each time the window is created it writes the version line; bringing an
    // open window forward does not write it again.
    void aboutVersionWrittenOnCreation()
    {
        QPointer<frmAcerca> window = frmAcerca::showWindow();
        auto *label3 = window->findChild<QLabel *>(QStringLiteral("Label3"));
        QVERIFY(label3);
        QCOMPARE(label3->text(), QStringLiteral("Versión 1.0.7"));

        label3->setText(QStringLiteral("left by the player"));
        QCOMPARE(frmAcerca::showWindow(), window.data());
        QCOMPARE(label3->text(), QStringLiteral("left by the player"));

        window->close();
        offscreen::deletePendingWindows();
        QVERIFY(window.isNull());
        window = frmAcerca::showWindow();
        label3 = window->findChild<QLabel *>(QStringLiteral("Label3"));
        QVERIFY(label3);
        QCOMPARE(label3->text(), QStringLiteral("Versión 1.0.7"));
    }

    void aboutAddresses()
    {
        QWidget *window = frmAcerca::showWindow();
        auto *label2 = window->findChild<QLabel *>(QStringLiteral("Label2"));
        auto *label4 = window->findChild<QLabel *>(QStringLiteral("Label4"));
        QVERIFY(label2);
        QVERIFY(label4);

        const QUrl web(label2->text(), QUrl::StrictMode);
        QVERIFY(web.isValid());
        QVERIFY(web.scheme() == QLatin1String("https") || web.scheme() == QLatin1String("http"));
        QCOMPARE(label2->toolTip(), label2->text());
        QCOMPARE(label2->palette().color(QPalette::WindowText), linkBlue);

        QVERIFY(label4->text().startsWith(u' '));
        QVERIFY(!label4->text().at(1).isSpace());
        QVERIFY(label4->text().contains(u'@'));
        QCOMPARE(label4->toolTip(), QStringLiteral("E-Mail"));
    }

    // Each link is followed the same way whether it is clicked, its key is
    // pressed while it has the focus, or a screen reader presses it.
    void aboutLinks_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<bool>("mail");
        QTest::addColumn<QColor>("webLinkAfter");
        QTest::addColumn<int>("follow");

        const std::pair<Follow, const char *> ways[] = {{Click, "click"},
                                                        {ReturnKey, "Return"},
                                                        {KeypadEnter, "keypad Enter"},
                                                        {SpaceKey, "Space"},
                                                        {ScreenReader, "screen reader"}};
        for (const auto &[follow, way] : ways) {
            QTest::addRow("web address, %s", way)
                << "Label2" << false << followedRed << int(follow);
            QTest::addRow("mail address, %s", way) << "Label4" << true << linkBlue << int(follow);
        }
    }

    void aboutLinks()
    {
        QFETCH(QString, element);
        QFETCH(bool, mail);
        QFETCH(QColor, webLinkAfter);
        QFETCH(int, follow);

        QWidget *window = frmAcerca::showWindow();
        auto *link = window->findChild<QLabel *>(element);
        auto *label2 = window->findChild<QLabel *>(QStringLiteral("Label2"));
        QVERIFY(link);
        QVERIFY(label2);

        const int windowsBefore = int(QApplication::topLevelWidgets().size());
        switch (follow) {
        case Click:
            QTest::mouseClick(link, Qt::LeftButton);
            break;
        case ReturnKey:
        case KeypadEnter:
        case SpaceKey:
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            link->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), link);
            if (follow == ReturnKey)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else if (follow == KeypadEnter)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            break;
        case ScreenReader: {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(link);
            QVERIFY(iface);
            QAccessibleActionInterface *actions = iface->actionInterface();
            QVERIFY(actions);
            QVERIFY(!actions->actionNames().isEmpty());
            // Its first action is the one a reader offers by default.
            QCOMPARE(actions->actionNames().constFirst(),
                     QAccessibleActionInterface::pressAction());
            actions->doAction(actions->actionNames().constFirst());
            break;
        }
        }
        QCOMPARE(m_requests.size(), 1);
        const QUrl request = m_requests.constFirst();
        if (mail) {
            QCOMPARE(request.scheme(), QStringLiteral("mailto"));
            QCOMPARE(request.path(), link->text().mid(1));
            QVERIFY(request.query().isEmpty());
        } else {
            QCOMPARE(request, QUrl(link->text()));
        }
        QCOMPARE(label2->palette().color(QPalette::WindowText), webLinkAfter);
        // Nothing else appears: no message, no second window.
        QCOMPARE(int(QApplication::topLevelWidgets().size()), windowsBefore);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(window->isVisible());
    }

    // To a screen reader the addresses are links named by the address alone
    // (the space that centres the mail address on screen is not read),
    // described by their tooltip, reachable by Tab.
    void aboutLinksAccessible_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<bool>("leadingSpace");
        QTest::addColumn<QString>("description");

        // The web link's tooltip repeats its address, so it describes nothing.
        QTest::newRow("web address") << "Label2" << false << QString();
        QTest::newRow("mail address") << "Label4" << true << QStringLiteral("E-Mail");
    }

    void aboutLinksAccessible()
    {
        QFETCH(QString, element);
        QFETCH(bool, leadingSpace);
        QFETCH(QString, description);

        QWidget *window = frmAcerca::showWindow();
        auto *link = window->findChild<QLabel *>(element);
        QVERIFY(link);
        const QString onScreen = link->text();
        QCOMPARE(onScreen.startsWith(u' '), leadingSpace);

        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(link);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Link);
        QCOMPARE(iface->text(QAccessible::Name), leadingSpace ? onScreen.mid(1) : onScreen);
        QCOMPARE(iface->text(QAccessible::Description), description);
        QVERIFY(iface->state().focusable);
        QCOMPARE(iface->parent(), QAccessible::queryAccessibleInterface(window));
    }

    // Without a mouse: "Aceptar" has the focus when the window opens, Tab
    // goes on to the web link, then the mail link, then back; the focused
    // link is marked (focusMarks has how). A click on a link leaves the focus
    // where it was.
    void aboutLinksByKeyboard()
    {
        QWidget *window = frmAcerca::showWindow();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *label2 = window->findChild<QLabel *>(QStringLiteral("Label2"));
        auto *label4 = window->findChild<QLabel *>(QStringLiteral("Label4"));
        auto *cmdOk = window->findChild<QPushButton *>(QStringLiteral("cmdOk"));
        QVERIFY(label2);
        QVERIFY(label4);
        QVERIFY(cmdOk);
        QCOMPARE(QApplication::focusWidget(), cmdOk);

        const QImage label4Unfocused = label4->grab().toImage();
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), label2);
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), label4);

        const QImage label4Focused = label4->grab().toImage();
        QCOMPARE(label4Focused.size(), label4Unfocused.size());
        QVERIFY(label4Focused != label4Unfocused);
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), cmdOk);
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), label4);
        QCOMPARE(label4->grab().toImage(), label4Focused);

        QTest::mouseClick(label2, Qt::LeftButton);
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(QApplication::focusWidget(), label4);
    }

    // A click is a left press and release on the same link; anything else
    // opens nothing.
    void aboutLinkNeedsWholeClick_data()
    {
        QTest::addColumn<QString>("pressOn");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("releaseOn");
        QTest::addColumn<QPoint>("releaseAt");

        QTest::newRow("web, released outside")
            << "Label2" << int(Qt::LeftButton) << "Label2" << QPoint(-4, -4);
        QTest::newRow("mail, released outside")
            << "Label4" << int(Qt::LeftButton) << "Label4" << QPoint(400, 8);
        QTest::newRow("web, right button")
            << "Label2" << int(Qt::RightButton) << "Label2" << QPoint(160, 8);
        QTest::newRow("pressed on mail, released on web")
            << "Label4" << int(Qt::LeftButton) << "Label2" << QPoint(160, 8);
    }

    void aboutLinkNeedsWholeClick()
    {
        QFETCH(QString, pressOn);
        QFETCH(int, button);
        QFETCH(QString, releaseOn);
        QFETCH(QPoint, releaseAt);

        QWidget *window = frmAcerca::showWindow();
        auto *pressed = window->findChild<QLabel *>(pressOn);
        auto *released = window->findChild<QLabel *>(releaseOn);
        auto *label2 = window->findChild<QLabel *>(QStringLiteral("Label2"));
        QVERIFY(pressed);
        QVERIFY(released);
        QVERIFY(label2);

        QTest::mousePress(pressed, Qt::MouseButton(button));
        QTest::mouseRelease(released, Qt::MouseButton(button), {}, releaseAt);
        QVERIFY(m_requests.isEmpty());
        QCOMPARE(label2->palette().color(QPalette::WindowText), linkBlue);

        // The next whole click still works.
        QTest::mouseClick(released, Qt::LeftButton);
        QCOMPARE(m_requests.size(), 1);
    }

    // The mouse travels as a player's would, through the window: over the web
    // link it turns red, over the bare strip beside the felt blue again, and
    // over anything else it keeps its colour.
    void aboutWebLinkColourFollowsMouse_data()
    {
        QTest::addColumn<QPoint>("first");
        QTest::addColumn<QPoint>("then");
        QTest::addColumn<QColor>("colour");

        const QPoint webLink(240, 88);
        const QPoint strip(410, 100);
        QTest::newRow("onto the web link") << strip << webLink << followedRed;
        QTest::newRow("onto the bare strip") << webLink << strip << linkBlue;
        QTest::newRow("onto the felt") << webLink << QPoint(300, 40) << followedRed;
        QTest::newRow("onto the mail link") << webLink << QPoint(240, 112) << followedRed;
        QTest::newRow("onto the version line") << webLink << QPoint(140, 164) << followedRed;
        QTest::newRow("onto the button") << webLink << QPoint(356, 188) << followedRed;
        QTest::newRow("onto the logo") << strip << QPoint(40, 110) << linkBlue;
    }

    void aboutWebLinkColourFollowsMouse()
    {
        QFETCH(QPoint, first);
        QFETCH(QPoint, then);
        QFETCH(QColor, colour);

        QWidget *window = frmAcerca::showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *label2 = window->findChild<QLabel *>(QStringLiteral("Label2"));
        QVERIFY(label2);

        QTest::mouseMove(window->windowHandle(), first);
        QTest::mouseMove(window->windowHandle(), then);
        QCOMPARE(label2->palette().color(QPalette::WindowText), colour);
        QVERIFY(m_requests.isEmpty());
    }

    // --- By keys and for screen readers ---------------------------------------

    // "Aceptar" holds the focus when a window opens, and Enter, keypad Enter
    // or Space on it closes the window, as a click does.
    void keysPressAceptar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        for (const char *name : {"frmWinner", "frmRules", "frmAcerca"}) {
            QTest::addRow("%s, Return", name)
                << QString::fromLatin1(name) << int(Qt::Key_Return) << int(Qt::NoModifier);
            QTest::addRow("%s, keypad Enter", name)
                << QString::fromLatin1(name) << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
            QTest::addRow("%s, Space", name)
                << QString::fromLatin1(name) << int(Qt::Key_Space) << int(Qt::NoModifier);
        }
    }
    void keysPressAceptar()
    {
        QFETCH(QString, name);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QPointer<QWidget> window = showActive(name);
        QVERIFY(window);
        QPushButton *button = aceptar(window);
        QVERIFY(button);
        QCOMPARE(QApplication::focusWidget(), button);
        QVERIFY(!button->isDefault());

        QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!window->isVisible());
        offscreen::deletePendingWindows();
        QVERIFY(window.isNull());
    }

    // A reader's press of "Aceptar" comes up a moment after it is asked for
    // and closes the window; one that comes up after the window has been put
    // away does nothing.
    void readerPressesAceptar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("putAway");
        for (const char *name : {"frmWinner", "frmRules", "frmAcerca"}) {
            QTest::addRow("%s", name) << QString::fromLatin1(name) << false;
            QTest::addRow("%s, put away first", name) << QString::fromLatin1(name) << true;
        }
    }
    void readerPressesAceptar()
    {
        QFETCH(QString, name);
        QFETCH(bool, putAway);
        QPointer<QWidget> window = showActive(name);
        QVERIFY(window);
        QPushButton *button = aceptar(window);
        QVERIFY(button);

        ReaderPresses reader;
        QVERIFY(reader.press(button));
        QVERIFY(button->isDown());
        QVERIFY(window->isVisible());
        if (putAway)
            window->hide();
        QTRY_VERIFY(reader.allLanded());
        offscreen::deletePendingWindows();
        QCOMPARE(window.isNull(), !putAway);
    }

    // Escape closes a window that has a close box, as the box does, wherever
    // the focus is in it; the About window has none and stays open.
    void escapeClosesWhereThereIsACloseBox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("closes");
        QTest::newRow("winner") << "frmWinner"
                                << "Command1" << true;
        QTest::newRow("rules") << "frmRules"
                               << "cmdOk" << true;
        QTest::newRow("about, on Aceptar") << "frmAcerca"
                                           << "cmdOk" << false;
        QTest::newRow("about, on a link") << "frmAcerca"
                                          << "Label2" << false;
    }
    void escapeClosesWhereThereIsACloseBox()
    {
        QFETCH(QString, name);
        QFETCH(QString, focus);
        QFETCH(bool, closes);
        QPointer<QWidget> window = showActive(name);
        QVERIFY(window);
        auto *target = window->findChild<QWidget *>(focus);
        QVERIFY(target);
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);

        QTest::keyClick(target, Qt::Key_Escape);
        QCOMPARE(window->isVisible(), !closes);
        offscreen::deletePendingWindows();
        QCOMPARE(window.isNull(), closes);
    }

    // Each window is a dialog that a reader reads as it opens: its title,
    // then its text, in full. The About window's lines are short, so they
    // are its description, in the order they stand.
    void readOutAsTheyOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("winner") << "frmWinner"
                                << "Felicitaciones!!!"
                                << QStringList{QStringLiteral("Venciste a Dealer"),
                                               QStringLiteral("¡Gracias por jugar!")};
        QTest::newRow("rules") << "frmRules"
                               << "Reglas" << QStringList{QStringLiteral("rules")};
        QTest::newRow("about") << "frmAcerca"
                               << "Black Jack" << QStringList{QStringLiteral("about")};
    }
    void readOutAsTheyOpen()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QStringList, read);
        QWidget *window = showActive(name);
        QVERIFY(window);
        if (read == QStringList{QStringLiteral("rules")}) {
            read = {window->findChild<QLabel *>(QStringLiteral("Label1"))->text()};
        } else if (read == QStringList{QStringLiteral("about")}) {
            QStringList lines;
            for (const char *label : {"Label2", "Label4", "Label3", "Label5"})
                lines.append(window->findChild<QLabel *>(QLatin1String(label))->text().trimmed());
            read = {lines.join(QStringLiteral(". "))};
            QVERIFY(read.constFirst().contains(QStringLiteral("Versión 1.0.7")));
            QVERIFY(
                read.constFirst().endsWith(QStringLiteral(". Domingo, 21 de Diciembre del 2003")));
        }

        QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(window);
        QVERIFY(dialog);
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QCOMPARE(dialog->text(QAccessible::Name), title);
        // Orca reads it so; where the About window's lines are plain text
        // (Windows), they would stand for its description to such a reader,
        // and the game tells its readers the description itself (below).
        if (platform::textLineRole() == QAccessible::Paragraph)
            QCOMPARE(readOnOpen(dialog), read);
        // The button is the dialog's own, and holds the focus.
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(aceptar(window));
        QCOMPARE(button->parent(), dialog);
        QVERIFY(button->state().focused);
        // Nothing in it is nameless: its pictures, decoration that the text
        // says all about, are left out of the tree.
        for (int i = 0; i < dialog->childCount(); ++i) {
            QAccessibleInterface *child = dialog->child(i);
            QVERIFY(child && child->object());
            const QString element = child->object()->objectName();
            QVERIFY2(!qobject_cast<PictureBox *>(child->object()), qPrintable(element));
            QVERIFY2(!child->text(QAccessible::Name).isEmpty(), qPrintable(element));
            QCOMPARE(dialog->indexOfChild(child), i);
        }
        // Readers told the window's text as it opens (Windows') get these words.
        QCOMPARE(sidewindow::spokenContent(window), read.join(QLatin1Char(' ')));
    }

    // Every element that takes the focus wears the game's focus mark while it
    // has it: the buttons the table's frame (light outside, dark inside), the
    // links a plate of the mark's light colour behind the whole address, the
    // address staying in its own colour. Gone with the focus.
    void focusMarks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("element");
        QTest::newRow("winner Aceptar") << "frmWinner"
                                        << "Command1";
        QTest::newRow("rules Aceptar") << "frmRules"
                                       << "cmdOk";
        QTest::newRow("about Aceptar") << "frmAcerca"
                                       << "cmdOk";
        QTest::newRow("about web link") << "frmAcerca"
                                        << "Label2";
        QTest::newRow("about mail link") << "frmAcerca"
                                         << "Label4";
    }
    void focusMarks()
    {
        QFETCH(QString, name);
        QFETCH(QString, element);
        QWidget *window = showActive(name);
        QVERIFY(window);
        auto *target = window->findChild<QWidget *>(element);
        QVERIFY(target);
        QWidget *elsewhere = element == QLatin1String("cmdOk") && name == QLatin1String("frmAcerca")
                                 ? window->findChild<QWidget *>(QStringLiteral("Label2"))
                                 : nullptr;
        if (elsewhere)
            elsewhere->setFocus();
        else
            target->clearFocus();
        QVERIFY(!target->hasFocus());
        const QImage before = target->grab().toImage().convertToFormat(QImage::Format_RGB32);
        target->setFocus();
        QVERIFY(target->hasFocus());
        const QImage focused = target->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(focused.size(), before.size());
        const QColor light = art::focusMarkLight();
        const QColor dark = art::focusMarkDark();

        if (auto *link = qobject_cast<QLabel *>(target)) {
            // The plate: the whole height of the label beside the address.
            // (The mail address is centred with the space before it.)
            const QFontMetrics metrics = link->fontMetrics();
            const QString words = link->text().trimmed();
            const int wordsWidth = metrics.horizontalAdvance(words);
            const int left =
                (focused.width() - metrics.horizontalAdvance(link->text())) / 2 +
                metrics.horizontalAdvance(link->text().left(link->text().indexOf(words)));
            for (int y = 0; y < focused.height(); ++y) {
                QCOMPARE(focused.pixelColor(left - 2, y), light);
                QCOMPARE(focused.pixelColor(left + wordsWidth + 1, y), light);
            }
            QVERIFY(countOf(focused, light) >= wordsWidth * focused.height() / 2);
            QCOMPARE(countOf(before, light), 0);
            // The letters keep their colour: as many pixels of it as before.
            const QColor ink = link->palette().color(QPalette::WindowText);
            QVERIFY(countOf(before, ink) > 0);
            QCOMPARE(countOf(focused, ink), countOf(before, ink));
        } else {
            const int middle = focused.height() / 2;
            for (const QPoint &edge :
                 {QPoint(0, middle), QPoint(focused.width() - 1, middle),
                  QPoint(focused.width() / 2, 0), QPoint(focused.width() / 2, focused.height() - 1),
                  QPoint(1, middle)})
                QCOMPARE(focused.pixelColor(edge), light);
            QCOMPARE(focused.pixelColor(2, middle), dark);
            QCOMPARE(focused.pixelColor(focused.width() / 2, focused.height() - 3), dark);
            QVERIFY(before.pixelColor(0, middle) != light || before.pixelColor(2, middle) != dark);
        }

        if (elsewhere)
            elsewhere->setFocus();
        else
            target->clearFocus();
        QCOMPARE(target->grab().toImage().convertToFormat(QImage::Format_RGB32), before);
    }

private:
    QList<QUrl> m_requests;
};

QTEST_MAIN(TestSideWindows)
#include "tst_side_windows.moc"
