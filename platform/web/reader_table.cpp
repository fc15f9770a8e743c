// SPDX-License-Identifier: GPL-3.0-or-later
// The page's table for screen readers. Qt draws the game on a canvas, which
// tells a reader nothing, so the page carries one element for each element a
// desktop reader finds: made from the same accessible interfaces that AT-SPI
// and UI Automation read (table/accessibility.cpp, side_windows/), walked
// from each window shown, with its role, name and state, in the reader's
// order, and lying exactly over where Qt draws it, in front of the canvas,
// where a finger exploring the screen finds it. Unseen: the whole table is
// drawn fully transparent. Kept in step with the game: after anything that
// may change what a reader finds, the page's elements are brought up to date
// in place (an element that stays is the same element of the page), and
// those gone are removed. The page's own focus is on the element that holds
// the player's keys, which a reader announces as it moves.
#include "platform/web/reader_table.hpp"

#include "platform/web/dom.hpp"
#include "platform/web/game_focus.hpp"
#include "platform/web/reader_presses.hpp"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <emscripten.h>
#include <emscripten/bind.h>

#include <climits>
#include <vector>

using emscripten::val;

namespace platform::web {

namespace {

constexpr char rootId[] = "bj-reader-table";
// The property of a page element that holds the id of its interface.
constexpr char idProperty[] = "blackjackReaderId";
// The fixed part of every element's style: a box placed by its own numbers.
constexpr char elementStyle[] = "position:absolute;margin:0;padding:0;border:0;"
                                "box-sizing:border-box;outline:none;overflow:visible;";
// Deeper than any window of the game goes.
constexpr int deepest = 16;
constexpr int noTabIndex = INT_MIN;

// What a page element shows a reader.
struct Look
{
    QString tag = QStringLiteral("div");
    // Something a reader can press: a button, a link, a menu's item.
    bool acts = false;
    QString role;
    QString label;
    QString text;
    QString description;
    bool disabled = false;
    bool readOnly = false;
    bool hasMenu = false;
    // A menu's title: whether its menu is open.
    bool expanded = false;
    int tabIndex = noTabIndex;
    // A window: takes the pointer over its whole frame, so that a finger on
    // it finds it rather than what lies beneath.
    bool window = false;
    // An open menu: over every window.
    bool onTop = false;
    // Holds elements of its own.
    bool holds = false;
    // In CSS pixels, from the corner of the element it lies in.
    QRectF box;

    bool operator==(const Look &) const = default;
};

struct Node
{
    QAccessible::Id id = 0;
    Look look;
    std::vector<Node> children;
};

struct Element
{
    val element = val::undefined();
    Look shown;
};

QString cssPixels(qreal value)
{
    return QString::number(value, 'f', 3) + QStringLiteral("px");
}

void setOrRemove(val &element, const char *name, const QString &value)
{
    if (value.isEmpty())
        element.call<void>("removeAttribute", val(name));
    else
        setAttribute(element, name, value);
}

// How an element of the game is written for a reader of the page: the role
// a reader of the page knows, its name, its words and its state. What has a
// name a reader reads as words (a button, a menu's item, a link, a line of
// text) holds them as its text too, so that a reader's browse mode and flat
// review meet them as they meet words on a page.
Look lookOf(QAccessibleInterface *iface, QAccessible::State state)
{
    Look look;
    const QString name = iface->text(QAccessible::Name);
    switch (iface->role()) {
    case QAccessible::Button:
        look.role = QStringLiteral("button");
        look.label = name;
        look.text = name;
        look.disabled = state.disabled;
        look.acts = true;
        break;
    case QAccessible::Graphic:
        look.role = QStringLiteral("img");
        look.label = name;
        break;
    case QAccessible::EditableText:
        // An amount: its words are its value. Not an <input>, whose value a
        // page cannot change without Firefox telling readers that its caret
        // moved, which they take for the focus moving there.
        look.role = QStringLiteral("textbox");
        look.label = name;
        look.text = iface->text(QAccessible::Value);
        look.readOnly = state.readOnly;
        look.disabled = state.disabled;
        break;
    case QAccessible::StaticText:
        look.text = name;
        break;
    case QAccessible::Paragraph:
        look.tag = QStringLiteral("p");
        look.text = name;
        break;
    case QAccessible::Link:
        look.role = QStringLiteral("link");
        look.label = name;
        look.text = name;
        look.acts = true;
        look.description = iface->text(QAccessible::Description);
        look.disabled = state.disabled;
        break;
    case QAccessible::Dialog:
        look.role = QStringLiteral("dialog");
        look.label = name;
        break;
    case QAccessible::AlertMessage:
        look.role = QStringLiteral("alertdialog");
        look.label = name;
        break;
    case QAccessible::MenuBar:
        // Unnamed on the page: Orca's browse mode takes a named menu bar for
        // one object it cannot leave, and reads it again at every line.
        look.role = QStringLiteral("menubar");
        break;
    case QAccessible::PopupMenu:
        look.role = QStringLiteral("menu");
        look.label = name;
        look.onTop = true;
        break;
    case QAccessible::MenuItem:
        look.role = QStringLiteral("menuitem");
        look.label = name;
        look.text = name;
        look.acts = true;
        look.disabled = state.disabled;
        if (QAccessibleInterface *menu = iface->childCount() > 0 ? iface->child(0) : nullptr) {
            look.hasMenu = true;
            look.expanded = !menu->state().invisible;
        }
        break;
    case QAccessible::Separator:
        look.role = QStringLiteral("separator");
        break;
    case QAccessible::Window:
        // The page is the table's window: a plain box, nothing to announce.
        break;
    default:
        // The table ("Mesa") and any other area that holds elements.
        if (!name.isEmpty()) {
            look.role = QStringLiteral("group");
            look.label = name;
        }
        break;
    }
    return look;
}

// Writes an element's own words, before the elements it holds, which stay.
void setText(val &element, const QString &text)
{
    val first = element["firstChild"];
    const bool hasWords = exists(first) && first["nodeType"].as<int>() == 3;
    if (hasWords && text.isEmpty())
        first.call<void>("remove");
    else if (hasWords)
        first.set("data", val(text.toStdString()));
    else if (!text.isEmpty())
        element.call<void>("insertBefore",
                           document().call<val>("createTextNode", val(text.toStdString())),
                           exists(first) ? first : val::null());
}

// What Qt's hit test finds on top where two windows overlap: whether `upper`
// lies over `lower` (or nothing says otherwise).
bool liesOver(QWidget *upper, QWidget *lower)
{
    const QRect both = upper->frameGeometry() & lower->frameGeometry();
    if (both.isEmpty())
        return true;
    QWindow *top = QGuiApplication::topLevelAt(both.center());
    return top != lower->windowHandle();
}

// Whether the page's focus must wait before it first moves into the game:
// the page must have finished loading, and its readers been told so, a
// moment before. A reader takes a page that finishes loading as a new page
// and reads it from its own cursor, in browse mode (Orca's "say all"): a move
// of the focus just before is lost in that reading, and the player is left
// in browse mode, where the game's keys are the reader's. (loader.js has the page load before the
// program downloads, so this is a wait only where the game starts at once.)
// 1 while it waits; the page then calls Module.blackjackReaderTableChanged()
// once the focus may move. (A macro argument: written without arrow
// functions, whose "=>" would not come through, and kept from clang-format,
// which splits it.)
// clang-format off
EM_JS(int, blackjack_focus_waits, (double margin), {
    if (Module.blackjackFocusMayMove)
        return 0;
    const entry = performance.getEntriesByType
        ? performance.getEntriesByType('navigation')[0] : undefined;
    const loaded = document.readyState === 'complete'
        ? (entry && entry.loadEventEnd > 0 ? entry.loadEventEnd : 0) : -1;
    const left = loaded < 0 ? -1 : loaded + margin - performance.now();
    if (loaded >= 0 && left <= 0) {
        Module.blackjackFocusMayMove = true;
        return 0;
    }
    if (!Module.blackjackFocusWaiting) {
        Module.blackjackFocusWaiting = true;
        function then() {
            Module.blackjackFocusMayMove = true;
            Module.blackjackReaderTableChanged();
        }
        if (loaded < 0) {
            window.addEventListener('load', function () {
                requestAnimationFrame(function () { setTimeout(then, margin); });
            }, { once: true });
        } else {
            setTimeout(then, left);
        }
    }
    return 1;
});
// clang-format on

class ReaderTable : public QObject
{
public:
    ReaderTable()
    {
        // Qt tells what changes only while accessibility is active, which on
        // a page no platform bridge makes it: the table is the bridge.
        if (QPlatformIntegration *integration = QGuiApplicationPrivate::platformIntegration()) {
            if (QPlatformAccessibility *accessibility = integration->accessibility())
                accessibility->setActive(true);
        }
        QAccessible::installUpdateHandler([](QAccessibleEvent *) { readerTableChanged(); });
        qApp->installEventFilter(this);
        changed();
    }

    void changed()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, &ReaderTable::update, Qt::QueuedConnection);
    }

    void updateIfWaiting()
    {
        if (m_pending)
            update();
    }

    double focusMoved() const { return m_focusMoved; }

    QAccessibleInterface *interfaceOf(const val &element) const
    {
        if (!exists(element))
            return nullptr;
        const val id = element[idProperty];
        if (!id.isNumber())
            return nullptr;
        const auto number = id.as<QAccessible::Id>();
        if (!m_elements.contains(number))
            return nullptr;
        return QAccessible::accessibleInterface(number);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ZOrderChange:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::EnabledChange:
        case QEvent::FocusIn:
        case QEvent::ScreenChangeInternal:
            if (watched->isWidgetType())
                changed();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void update()
    {
        const double started = emscripten_get_now();
        bringUpToDate();
        // A page that asks (bench/web/reader_table.py) is told how long
        // each bringing up to date took, in milliseconds.
        val times = val::global("blackjackReaderTableTimes");
        if (times.instanceof(val::global("Array")))
            times.call<void>("push", emscripten_get_now() - started);
    }

    void bringUpToDate()
    {
        m_pending = false;
        val root = rootElement();
        if (!exists(root))
            return;
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        coverCanvas(root);
        m_factor = QHighDpiScaling::factor(screen);
        m_screenCorner = screen->geometry().topLeft();

        // Asked first: the menus' items it finds are those the walk finds.
        QAccessibleInterface *focus = gameFocus();
        m_focusId = focus ? QAccessible::uniqueId(focus) : 0;

        std::vector<Node> windows;
        for (QWidget *window : stackedWindows()) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window);
            walk(iface, window->frameGeometry(), QPointF(), 0, windows);
        }
        // What is gone goes first, so that what stays stays where it is.
        QSet<QAccessible::Id> found;
        collectIds(windows, found);
        for (auto it = m_elements.begin(); it != m_elements.end();) {
            if (found.contains(it.key())) {
                ++it;
                continue;
            }
            it->element.call<void>("remove");
            it = m_elements.erase(it);
        }
        place(root, windows);

        // The page's focus follows the player's keys as they move, and only
        // then: a reader browsing the page is left where it is.
        if (m_focusId != m_focused && !blackjack_focus_waits(readerTellingTime)) {
            const auto found = m_elements.constFind(m_focusId);
            if (found != m_elements.constEnd()) {
                val options = val::object();
                options.set("preventScroll", true);
                found->element.call<void>("focus", options);
                m_focused = m_focusId;
                m_focusMoved = emscripten_get_now();
            } else if (m_focusId == 0) {
                m_focused = 0;
            }
        }
    }

    // The layer of the page over the canvas that holds the table.
    val rootElement()
    {
        if (exists(m_root))
            return m_root;
        val screen = canvas();
        if (!exists(screen) || !exists(screen["parentElement"]))
            return val::undefined();
        m_root = newElement("div");
        m_root.set("id", val(rootId));
        // Fully transparent rather than hidden, so that readers find it (a
        // filter reaches what opacity misses on some phones); the pointer
        // goes to its windows only, and through them to the game.
        setAttribute(m_root, "style",
                     QStringLiteral("position:absolute;left:0;top:0;width:0;height:0;"
                                    "margin:0;padding:0;filter:opacity(0%);color:transparent;"
                                    "pointer-events:none;user-select:none;"
                                    "-webkit-user-select:none;"));
        listenToReaderClicks();
        screen["parentElement"].call<void>("appendChild", m_root);
        // Qt's own canvas says nothing a reader needs.
        setAttribute(screen, "aria-hidden", QStringLiteral("true"));
        return m_root;
    }

    // The table's layer lies where the page has put the canvas, which is
    // where Qt draws (the page moves it as it fits the table to the page).
    void coverCanvas(val &root)
    {
        const val screen = canvas();
        const QRectF place(screen["offsetLeft"].as<double>(), screen["offsetTop"].as<double>(),
                           screen["offsetWidth"].as<double>(), screen["offsetHeight"].as<double>());
        if (place == m_canvasPlace)
            return;
        m_canvasPlace = place;
        val style = root["style"];
        style.set("left", val(cssPixels(place.x()).toStdString()));
        style.set("top", val(cssPixels(place.y()).toStdString()));
        style.set("width", val(cssPixels(place.width()).toStdString()));
        style.set("height", val(cssPixels(place.height()).toStdString()));
    }

    // The windows shown, bottom first, in the order Qt stacks them, which
    // is also the order a reader meets them in.
    QList<QWidget *> stackedWindows()
    {
        QList<QWidget *> shown;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = window->windowType();
            if (window->isVisible() && type != Qt::Popup && type != Qt::ToolTip &&
                type != Qt::Desktop)
                shown.append(window);
        }
        // The order known so far, a window just shown on top.
        QList<QWidget *> stack;
        for (const QPointer<QWidget> &window : std::as_const(m_stack)) {
            if (window && shown.contains(window.data()))
                stack.append(window);
        }
        for (QWidget *window : std::as_const(shown)) {
            if (!stack.contains(window))
                stack.append(window);
        }
        // Where two windows overlap, Qt's hit test says which is on top.
        for (qsizetype pass = 0; pass < stack.size(); ++pass) {
            bool moved = false;
            for (qsizetype i = 0; i + 1 < stack.size(); ++i) {
                if (!liesOver(stack.at(i + 1), stack.at(i))) {
                    stack.swapItemsAt(i, i + 1);
                    moved = true;
                }
            }
            if (!moved)
                break;
        }
        m_stack.clear();
        for (QWidget *window : std::as_const(stack))
            m_stack.append(window);
        return stack;
    }

    // A rectangle of Qt's screen in the page's CSS pixels, from the canvas's
    // corner.
    QRectF onPage(const QRect &rect) const
    {
        return QRectF((rect.x() - m_screenCorner.x()) * m_factor,
                      (rect.y() - m_screenCorner.y()) * m_factor, rect.width() * m_factor,
                      rect.height() * m_factor);
    }

    void walk(QAccessibleInterface *iface, const QRect &frame, QPointF corner, int depth,
              std::vector<Node> &into)
    {
        if (!iface || !iface->isValid() || depth > deepest)
            return;
        const QAccessible::State state = iface->state();
        // Hidden, or the news, which the page's log tells (news.cpp).
        if (state.invisible || iface->role() == QAccessible::Notification)
            return;
        Node node;
        node.id = QAccessible::uniqueId(iface);
        node.look = lookOf(iface, state);
        const QRectF box = onPage(frame.isValid() ? frame : iface->rect());
        node.look.box = box.translated(-corner);
        node.look.window = frame.isValid();
        if (node.id == m_focusId)
            node.look.tabIndex = 0;
        else if (state.focusable || iface->role() == QAccessible::MenuItem)
            node.look.tabIndex = -1;
        // A modal window is not marked aria-modal: a browser then hides the
        // rest of the page from readers, news included (WebKit does), where
        // a desktop reader still finds the table behind the box. What it
        // blocks does nothing when pressed (reader_presses.cpp).
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), QRect(), box.topLeft(), depth + 1, node.children);
        node.look.holds = !node.children.empty();
        into.push_back(std::move(node));
    }

    static void collectIds(const std::vector<Node> &nodes, QSet<QAccessible::Id> &into)
    {
        for (const Node &node : nodes) {
            into.insert(node.id);
            collectIds(node.children, into);
        }
    }

    // Writes the nodes as the children of `parent`, in order, each the same
    // page element as before while its interface lives. An element that has
    // to change places is taken out and put back, which a reader takes for
    // an element gone and a new one, and the page's focus in it is lost: the
    // element with the focus stays, and the others move around it.
    void place(val parent, const std::vector<Node> &nodes)
    {
        val children = parent["children"];
        const val focused = document()["activeElement"];
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const Node &node = nodes[i];
            Element &element = elementFor(node);
            const bool holdsFocus =
                exists(focused) && element.element.call<bool>("contains", focused);
            for (std::size_t moves = 0;; ++moves) {
                const val current = children[static_cast<unsigned>(i)];
                if (current.strictlyEquals(element.element))
                    break;
                if (holdsFocus && exists(current) && moves < nodes.size()) {
                    // The one in its way goes to the end, to come back in
                    // its own turn.
                    parent.call<void>("appendChild", current);
                    continue;
                }
                parent.call<void>("insertBefore", element.element,
                                  exists(current) ? current : val::null());
                break;
            }
            place(element.element, node.children);
        }
    }

    Element &elementFor(const Node &node)
    {
        auto found = m_elements.find(node.id);
        if (found != m_elements.end() && found->shown.tag != node.look.tag) {
            found->element.call<void>("remove");
            m_elements.erase(found);
            found = m_elements.end();
        }
        if (found == m_elements.end()) {
            Element made;
            made.element = newElement(node.look.tag.toLatin1().constData());
            made.element.set(idProperty, val(node.id));
            setAttribute(made.element, "style", QString::fromLatin1(elementStyle));
            // Before it joins the page, so that readers find it as it is.
            listenToReader(made.element, node.look.acts);
            made.shown = Look();
            made.shown.tag = node.look.tag;
            found = m_elements.insert(node.id, made);
            write(*found, node.look, true);
        } else {
            write(*found, node.look, false);
        }
        return *found;
    }

    // Writes what changed since the element was last written.
    static void write(Element &element, const Look &look, bool made)
    {
        Look &shown = element.shown;
        val &e = element.element;
        if (!made && shown == look)
            return;
        if (made || shown.role != look.role)
            setOrRemove(e, "role", look.role);
        if (made || shown.label != look.label)
            setOrRemove(e, "aria-label", look.label);
        if (made || shown.text != look.text)
            setText(e, look.text);
        // Words in the page's own type may need more room than Qt's: they
        // stay in the element's box, where a finger finds them (an element
        // that holds others, a menu's title, lets them lie outside it).
        const bool clipped = !look.text.isEmpty() && !look.holds;
        if (made || clipped != (!shown.text.isEmpty() && !shown.holds))
            e["style"].set("overflow", val(clipped ? "hidden" : "visible"));
        if (made || shown.description != look.description)
            setOrRemove(e, "aria-description", look.description);
        if (made || shown.disabled != look.disabled)
            setOrRemove(e, "aria-disabled", look.disabled ? QStringLiteral("true") : QString());
        if (made || shown.readOnly != look.readOnly)
            setOrRemove(e, "aria-readonly", look.readOnly ? QStringLiteral("true") : QString());
        if (made || shown.hasMenu != look.hasMenu || shown.expanded != look.expanded) {
            setOrRemove(e, "aria-haspopup", look.hasMenu ? QStringLiteral("menu") : QString());
            setOrRemove(e, "aria-expanded",
                        look.hasMenu ? QString::fromLatin1(look.expanded ? "true" : "false")
                                     : QString());
        }
        if (made || shown.tabIndex != look.tabIndex)
            setOrRemove(e, "tabindex",
                        look.tabIndex == noTabIndex ? QString() : QString::number(look.tabIndex));
        val style = e["style"];
        if (made || shown.window != look.window)
            style.set("pointerEvents", val(look.window ? "auto" : ""));
        if (made || shown.onTop != look.onTop)
            style.set("zIndex", val(look.onTop ? "1" : ""));
        if (made || shown.box.x() != look.box.x())
            style.set("left", val(cssPixels(look.box.x()).toStdString()));
        if (made || shown.box.y() != look.box.y())
            style.set("top", val(cssPixels(look.box.y()).toStdString()));
        if (made || shown.box.width() != look.box.width())
            style.set("width", val(cssPixels(look.box.width()).toStdString()));
        if (made || shown.box.height() != look.box.height())
            style.set("height", val(cssPixels(look.box.height()).toStdString()));
        shown = look;
    }

    val m_root = val::undefined();
    QRectF m_canvasPlace;
    QHash<QAccessible::Id, Element> m_elements;
    QList<QPointer<QWidget>> m_stack;
    qreal m_factor = 1;
    QPoint m_screenCorner;
    QAccessible::Id m_focusId = 0;
    QAccessible::Id m_focused = 0;
    bool m_pending = false;
    double m_focusMoved = -1;
};

ReaderTable *readerTable = nullptr;

} // namespace

void startReaderTable()
{
    if (readerTable)
        return;
    emscripten::function("blackjackReaderTableChanged", &readerTableChanged);
    readerTable = new ReaderTable;
}

void readerTableChanged()
{
    if (readerTable)
        readerTable->changed();
}

void updateReaderTableNow()
{
    if (readerTable)
        readerTable->updateIfWaiting();
}

double readerFocusMoved()
{
    return readerTable ? readerTable->focusMoved() : -1;
}

QAccessibleInterface *readerElementInterface(const val &element)
{
    return readerTable ? readerTable->interfaceOf(element) : nullptr;
}

} // namespace platform::web
