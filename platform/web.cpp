// SPDX-License-Identifier: GPL-3.0-or-later
// The game as a web page (Qt for WebAssembly). Qt draws every window on one
// canvas, which tells a screen reader nothing, so the game puts into the page
// what a reader needs: the news in a live region, and the element that has
// the keyboard focus mirrored inside the canvas as its active descendant.
// The table is scaled to fill the page, keeping its proportions, and painted
// at the screen's own pixel density: the page makes the canvas the table's
// size at that scale (loader.js), and the table fills the canvas. When the
// page changes size (a window resized, a phone turned) or density (the window
// moved to another screen) the page asks for the new scale (blackjackScaleTo)
// and the game is drawn again at it.
#include "platform/platform.hpp"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <QtGui/private/qhighdpiscaling_p.h>

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdio>

using emscripten::val;

namespace {

// How many pieces of news the page keeps for a reader to go back over.
constexpr int newsKept = 30;

val document()
{
    return val::global("document");
}

val byId(const char *id)
{
    return document().call<val>("getElementById", val(id));
}

val newElement(const char *tag)
{
    return document().call<val>("createElement", val(tag));
}

// Out of sight, but read by screen readers.
constexpr char readerOnly[] = "position:absolute;left:0;top:0;width:1px;height:1px;"
                              "overflow:hidden;clip-path:inset(50%);white-space:nowrap;";

void setAttribute(val element, const char *name, const QString &value)
{
    element.call<void>("setAttribute", val(name), val(value.toStdString()));
}

// The canvas Qt draws on: the screen of the first window.
val canvas()
{
    return document().call<val>("querySelector", val("canvas"));
}

// ---- news -------------------------------------------------------------------

val newsLog()
{
    val log = byId("bj-news");
    if (!log.isNull())
        return log;
    log = newElement("div");
    log.set("id", val("bj-news"));
    setAttribute(log, "role", QStringLiteral("log"));
    setAttribute(log, "aria-live", QStringLiteral("polite"));
    setAttribute(log, "aria-label", QStringLiteral("Noticias de la mesa"));
    setAttribute(log, "style", QString::fromLatin1(readerOnly));
    document()["body"].call<void>("appendChild", log);
    return log;
}

// ---- focus ------------------------------------------------------------------

// The ARIA role that says what an element of the game does.
QString ariaRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button: // the same as PushButton
        return QStringLiteral("button");
    case QAccessible::CheckBox:
        return QStringLiteral("checkbox");
    case QAccessible::RadioButton:
        return QStringLiteral("radio");
    case QAccessible::EditableText:
        return QStringLiteral("textbox");
    case QAccessible::Link:
        return QStringLiteral("link");
    case QAccessible::MenuItem:
        return QStringLiteral("menuitem");
    case QAccessible::ComboBox:
        return QStringLiteral("combobox");
    default:
        return QStringLiteral("note");
    }
}

// What a reader is told of the element with the focus: its name, what it is,
// and for a field its value.
struct Spoken
{
    QString name;
    QString role;
    QString value;
};

Spoken spokenFocus(QWidget *widget)
{
    Spoken spoken;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface || !iface->isValid())
        return spoken;
    spoken.name = iface->text(QAccessible::Name);
    spoken.role = ariaRole(iface->role());
    if (spoken.role == QLatin1String("textbox"))
        spoken.value = iface->text(QAccessible::Value);
    return spoken;
}

// Mirrors the element with the focus inside the canvas, which keeps the
// page's own focus (the keys go to it): the canvas names the mirror as its
// active descendant, and readers announce it as they would a focused element.
// The mirror sits in a group named after its window (a dialog for a side
// window), so a reader says where it is when it moves into another window.
// Two mirrors take turns, so every move is a new active descendant.
class FocusMirror : public QObject
{
public:
    FocusMirror()
    {
        connect(qApp, &QApplication::focusChanged, this, [this] { tellFocus(); });
        qApp->installEventFilter(this);
    }

    void tellFocus()
    {
        // An open menu holds the keyboard: its item is told instead.
        if (m_menu)
            return;
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            return;
        // The menu bar under the keyboard (Alt): the title it is on.
        if (auto *bar = qobject_cast<QMenuBar *>(focus)) {
            tellMenuItem(bar->window(), bar->activeAction());
            return;
        }
        tell(focus->window(), spokenFocus(focus));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *menu = qobject_cast<QMenu *>(watched)) {
            if (event->type() == QEvent::Show)
                followMenu(menu);
            else if (event->type() == QEvent::Hide && menu == m_menu)
                leaveMenu();
        } else if (auto *bar = qobject_cast<QMenuBar *>(watched);
                   bar && event->type() == QEvent::Show && !m_bars.contains(bar)) {
            m_bars.append(bar);
            connect(bar, &QMenuBar::hovered, this, [this, bar](QAction *action) {
                // The bar's titles while the player moves along it (F10, Alt).
                if (!m_menu && bar->activeAction() == action)
                    tellMenuItem(bar->window(), action);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void followMenu(QMenu *menu)
    {
        m_menu = menu;
        m_menuConnection = connect(menu, &QMenu::hovered, this, [this, menu](QAction *action) {
            if (menu == m_menu)
                tellMenuItem(menu->window(), action);
        });
        if (QAction *active = menu->activeAction())
            tellMenuItem(menu->window(), active);
    }

    void leaveMenu()
    {
        disconnect(m_menuConnection);
        m_menu = nullptr;
        // Back where the focus is, once the menu's command has done its work.
        QTimer::singleShot(0, this, [this] {
            if (QApplication::activePopupWidget())
                return;
            // Escape leaves the keyboard on the menu bar, on the menu's title.
            for (const QPointer<QMenuBar> &bar : std::as_const(m_bars)) {
                if (bar && bar->isVisible() && bar->activeAction()) {
                    tellMenuItem(bar->window(), bar->activeAction());
                    return;
                }
            }
            tellFocus();
        });
    }

    // A menu's item, or a title of the menu bar.
    void tellMenuItem(QWidget *window, QAction *action)
    {
        if (!action || action->isSeparator())
            return;
        tell(window, {action->text().remove(QLatin1Char('&')), QStringLiteral("menuitem"), {}});
    }

    void tell(QWidget *window, const Spoken &spoken)
    {
        if (spoken.name.isEmpty())
            return;
        val screen = canvas();
        if (screen.isNull() || screen.isUndefined())
            return;
        const bool sideWindow = window && window->isWindow() && !window->inherits("QMainWindow") &&
                                !window->inherits("QMenu");
        const QString place = window ? window->windowTitle() : QString();
        if (spoken.name == m_told.name && spoken.role == m_told.role &&
            spoken.value == m_told.value && place == m_place)
            return;
        m_told = spoken;
        m_place = place;

        // The window's group, made anew each time so that the old mirror goes.
        val group = byId("bj-focus-window");
        if (!group.isNull())
            group.call<void>("remove");
        group = newElement("div");
        group.set("id", val("bj-focus-window"));
        setAttribute(group, "role",
                     sideWindow ? QStringLiteral("dialog") : QStringLiteral("group"));
        setAttribute(group, "aria-label", place);

        m_turn = 1 - m_turn;
        const QString id = QStringLiteral("bj-focus-%1").arg(m_turn + 1);
        val mirror = newElement(spoken.role == QLatin1String("textbox") ? "input" : "div");
        setAttribute(mirror, "id", id);
        setAttribute(mirror, "role", spoken.role);
        setAttribute(mirror, "aria-label", spoken.name);
        if (spoken.role == QLatin1String("textbox")) {
            setAttribute(mirror, "readonly", QString());
            setAttribute(mirror, "aria-readonly", QStringLiteral("true"));
            mirror.set("value", val(spoken.value.toStdString()));
        }
        setAttribute(mirror, "tabindex", QStringLiteral("-1"));
        group.call<void>("appendChild", mirror);
        screen.call<void>("appendChild", group);
        setAttribute(screen, "aria-activedescendant", id);
    }

    QPointer<QMenu> m_menu;
    QMetaObject::Connection m_menuConnection;
    QList<QPointer<QMenuBar>> m_bars;
    Spoken m_told;
    QString m_place;
    int m_turn = 0;
};

// ---- the table on the page ---------------------------------------------------

QPointer<QWidget> fittedTable;
FocusMirror *focusMirror = nullptr;

// Places a window with its middle at `point`.
void centre(QWidget *window, QPoint point)
{
    QRect frame = window->frameGeometry();
    frame.moveCenter(point);
    window->move(frame.topLeft());
}

// Qt for WebAssembly shows every window that is not a dialog over the whole
// canvas, with no frame. The table stays so: the canvas is the table's size
// (loader.js). The other windows keep their own sizes and frames, in the
// middle of the table (the winner window).
class WindowPlacer : public QObject
{
    // A window of its own over the table, not a menu or tooltip.
    static bool overTable(const QWidget *window)
    {
        return window->isWindow() && window->windowType() != Qt::Popup &&
               window->windowType() != Qt::ToolTip;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window closed over the table gives the keyboard back to it: the
        // page has no desktop to hand it to.
        if (event->type() == QEvent::Hide && watched->isWidgetType() && watched != fittedTable &&
            static_cast<QWidget *>(watched)->isWindow()) {
            QTimer::singleShot(0, fittedTable, [] {
                if (fittedTable && !QApplication::activeWindow() &&
                    !QApplication::activePopupWidget())
                    fittedTable->activateWindow();
            });
        }
        // The table fills the canvas: a window it came in front of could
        // never be seen again. The windows over it stay over it when the
        // player goes back to the table (a chip beside the winner window).
        if (event->type() == QEvent::WindowActivate && watched == fittedTable) {
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget *window : windows) {
                if (window != fittedTable && window->isVisible() && overTable(window))
                    window->raise();
            }
        }
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *window = static_cast<QWidget *>(watched);
            if (window->isWindow() && window != fittedTable && overTable(window) && fittedTable) {
                if (window->windowState() & Qt::WindowFullScreen)
                    window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
                centre(window, fittedTable->frameGeometry().center());
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// The game drawn at `scale` times its own size (on a canvas the page has
// just made that size). Qt takes the scale the game started with from
// QT_SCALE_FACTOR, once; a change comes on top of it as the screen's own
// factor, and the screen then takes the canvas's new size, which is the
// table's at the new scale. Every window is painted again, for the new
// number of pixels (and the page's new density, when that changed).
void scaleTo(double scale)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const double started = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    if (!screen || !(scale > 0) || !(started > 0) || !fittedTable)
        return;
    QHighDpiScaling::setScreenFactor(screen, scale / started);
    val resize = val::module_property("qtResizeContainerElement");
    val screenCanvas = canvas();
    if (!resize.isUndefined() && !screenCanvas.isNull() && !screenCanvas.isUndefined())
        resize(screenCanvas);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->isVisible())
            continue;
        // What Qt does when a window moves to another screen: every widget
        // hears of it, and the window is painted again whole into a new
        // picture. (A plain repaint is not enough when the pixel ratio
        // changed: Qt 6.4 then remakes the window's picture at the new
        // ratio without painting it all, and the rest shows what the
        // memory held.)
        QWindow *handle = window->windowHandle();
        if (!handle || !QMetaObject::invokeMethod(handle, "handleScreenChange", Qt::DirectConnection))
            window->update();
    }
}

EMSCRIPTEN_BINDINGS(blackjack_scale)
{
    emscripten::function("blackjackScaleTo", &scaleTo);
}

void tellPage(const char *what)
{
    val page = val::global("window")["blackjackPage"];
    if (!page.isUndefined() && !page.isNull() && !page[what].isUndefined())
        page.call<void>(what);
}

void loadFonts()
{
    static const bool loaded = [] {
        // The page has no fonts for Qt: the game carries the look-alikes it
        // draws with on Linux (Liberation Sans for "MS Sans Serif" and
        // "Arial", DejaVu Sans for the menus and side windows' frames).
        for (const char *file :
             {":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf",
              ":/fonts/DejaVuSans.ttf", ":/fonts/DejaVuSans-Bold.ttf"}) {
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0)
                std::fprintf(stderr, "Black Jack: the font %s is missing\n", file);
        }
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        return true;
    }();
    Q_UNUSED(loaded);
}

} // namespace

namespace platform {

QStringList fontFamilies(const QString &family)
{
    loadFonts();
    return {family};
}

// Readers here read what the page says; nothing is told of visibility.
void tellVisibleChanged(QAccessibleInterface *, bool) {}

QAccessible::Role textLineRole()
{
    return QAccessible::Paragraph;
}

void tellNews(QWidget *, const QString &text)
{
    if (text.isEmpty())
        return;
    val log = newsLog();
    val piece = newElement("p");
    piece.set("textContent", val(text.toStdString()));
    log.call<void>("appendChild", piece);
    while (log["childElementCount"].as<int>() > newsKept)
        log["firstElementChild"].call<void>("remove");
}

void startScreenReaderSupport()
{
    static const bool started = [] {
        newsLog();
        focusMirror = new FocusMirror;
        return true;
    }();
    Q_UNUSED(started);
}

// The window's group in the focus mirror says it has opened.
void tellWindowOpened(QWidget *) {}

// The page is the display.
bool hasDisplay(int, char *[])
{
    return true;
}

// There is no command line on a page: what a program prints goes to the
// browser's console.
void showCommandLineAnswer(const QString &text, bool mistake)
{
    const QByteArray bytes = text.toUtf8();
    std::fprintf(mistake ? stderr : stdout, "%.*s", static_cast<int>(bytes.size()),
                 bytes.constData());
}

// Nothing installs over a page.
void acceptEndRequests(std::function<void()>) {}

void gameShown(QWidget *table)
{
    loadFonts();
    fittedTable = table;
    static WindowPlacer placer;
    qApp->installEventFilter(&placer);
    // The canvas keeps the page's focus, so that the keys reach the game, and
    // tells readers it is the game; Qt makes it editable for the clipboard,
    // which the game does not use, and an editable canvas would take typing.
    val screen = canvas();
    if (!screen.isNull() && !screen.isUndefined()) {
        screen.set("contentEditable", val("false"));
        setAttribute(screen, "tabindex", QStringLiteral("0"));
        setAttribute(screen, "role", QStringLiteral("application"));
        setAttribute(screen, "aria-label", QStringLiteral("Black Jack"));
        screen["style"].set("touch-action", val("none"));
        screen.call<void>("focus");
    }

    // "Salir" closes the table: the whole game ends with it, and the page
    // says so.
    QObject::connect(table, &QObject::destroyed, qApp, [] {
        QApplication::closeAllWindows();
        tellPage("ended");
    });
    tellPage("started");
    // Where the focus is as the game starts.
    QTimer::singleShot(0, qApp, [] {
        if (focusMirror)
            focusMirror->tellFocus();
    });
}

} // namespace platform
