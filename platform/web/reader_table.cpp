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
#include <QWidget>
#include <QWindow>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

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
    QString role;
    QString label;
    QString text;
    QString value;
    QString description;
    bool disabled = false;
    bool readOnly = false;
    bool modal = false;
    bool hasMenu = false;
    // A menu's title: whether its menu is open.
    bool expanded = false;
    int tabIndex = noTabIndex;
    // A window: takes the pointer over its whole frame, so that a finger on
    // it finds it rather than what lies beneath.
    bool window = false;
    // An open menu: over every window.
    bool onTop = false;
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
    bool seen = false;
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
// a reader of the page knows, its name, its words and its state.
Look lookOf(QAccessibleInterface *iface, QAccessible::State state)
{
    Look look;
    const QString name = iface->text(QAccessible::Name);
    switch (iface->role()) {
    case QAccessible::Button:
        look.role = QStringLiteral("button");
        look.label = name;
        look.disabled = state.disabled;
        break;
    case QAccessible::Graphic:
        look.role = QStringLiteral("img");
        look.label = name;
        break;
    case QAccessible::EditableText:
        look.tag = QStringLiteral("input");
        look.label = name;
        look.value = iface->text(QAccessible::Value);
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
        look.role = QStringLiteral("menubar");
        look.label = name;
        break;
    case QAccessible::PopupMenu:
        look.role = QStringLiteral("menu");
        look.label = name;
        look.onTop = true;
        break;
    case QAccessible::MenuItem:
        look.role = QStringLiteral("menuitem");
        look.label = name;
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

        for (Element &element : m_elements)
            element.seen = false;
        std::vector<Node> windows;
        for (QWidget *window : stackedWindows()) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window);
            walk(iface, window->frameGeometry(), QPointF(), 0, windows);
        }
        place(root, windows);
        for (auto it = m_elements.begin(); it != m_elements.end();) {
            if (it->seen) {
                ++it;
                continue;
            }
            it->element.call<void>("remove");
            it = m_elements.erase(it);
        }

        // The page's focus follows the player's keys as they move, and only
        // then: a reader browsing the page is left where it is.
        if (m_focusId != m_focused) {
            const auto found = m_elements.constFind(m_focusId);
            if (found != m_elements.constEnd()) {
                val options = val::object();
                options.set("preventScroll", true);
                found->element.call<void>("focus", options);
                m_focused = m_focusId;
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
        if (QObject *object = iface->object(); object && object->isWidgetType())
            node.look.modal = static_cast<QWidget *>(object)->isModal();
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), QRect(), box.topLeft(), depth + 1, node.children);
        into.push_back(std::move(node));
    }

    // Writes the nodes as the children of `parent`, in order, each the same
    // page element as before while its interface lives.
    void place(val parent, const std::vector<Node> &nodes)
    {
        val children = parent["children"];
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const Node &node = nodes[i];
            Element &element = elementFor(node);
            const val current = children[static_cast<unsigned>(i)];
            if (!current.strictlyEquals(element.element))
                parent.call<void>("insertBefore", element.element,
                                  exists(current) ? current : val::null());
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
            // Before it joins the page, so that readers find it can be acted on.
            listenToReader(made.element);
            made.shown = Look();
            made.shown.tag = node.look.tag;
            found = m_elements.insert(node.id, made);
            write(*found, node.look, true);
        } else {
            write(*found, node.look, false);
        }
        found->seen = true;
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
        if (made || shown.text != look.text) {
            e.set("textContent", val(look.text.toStdString()));
            // Words in the page's own type may need more room than Qt's: they
            // stay in the element's box, where a finger finds them.
            e["style"].set("overflow", val(look.text.isEmpty() ? "visible" : "hidden"));
        }
        if (look.tag == QLatin1String("input") && (made || shown.value != look.value))
            e.set("value", val(look.value.toStdString()));
        if (made || shown.description != look.description)
            setOrRemove(e, "aria-description", look.description);
        if (made || shown.disabled != look.disabled)
            setOrRemove(e, "aria-disabled", look.disabled ? QStringLiteral("true") : QString());
        if (look.tag == QLatin1String("input") && (made || shown.readOnly != look.readOnly)) {
            e.set("readOnly", val(look.readOnly));
            setOrRemove(e, "aria-readonly", look.readOnly ? QStringLiteral("true") : QString());
        }
        if (made || shown.modal != look.modal)
            setOrRemove(e, "aria-modal", look.modal ? QStringLiteral("true") : QString());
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
};

ReaderTable *readerTable = nullptr;

} // namespace

void startReaderTable()
{
    if (!readerTable)
        readerTable = new ReaderTable;
}

void readerTableChanged()
{
    if (readerTable)
        readerTable->changed();
}

QAccessibleInterface *readerElementInterface(const val &element)
{
    return readerTable ? readerTable->interfaceOf(element) : nullptr;
}

} // namespace platform::web
