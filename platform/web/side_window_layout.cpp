// SPDX-License-Identifier: GPL-3.0-or-later
// The side windows and the out-of-money box on the tall layout: as wide as
// the phone lets them be, their elements in a column, their buttons and links
// as tall as a finger. Found by their names; what they show stays the same.
#include "platform/web/layout_parts.hpp"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace platform::web {

namespace {

constexpr int margin = 8;
// A button or link a finger hits.
constexpr QSize fingerButton{96, 44};
constexpr int fingerHeight = 44;

class Column
{
public:
    Column(QWidget *window, int width) : m_window(window), m_width(width) {}

    int width() const { return m_width; }
    int inside() const { return m_width - 2 * margin; }

    void put(const char *name, const QRect &rect) const
    {
        if (QWidget *element = find(name))
            setForTall(element, "geometry", rect);
    }
    QWidget *find(const char *name) const
    {
        return m_window->findChild<QWidget *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    }
    // A line of the column's whole width, `height` tall, at `y`.
    void line(const char *name, int y, int height) const
    {
        put(name, {margin, y, inside(), height});
    }
    // The window's button at the right, under `y`; returns the window's
    // height that takes it in.
    int button(const char *name, int y) const
    {
        put(name, {QPoint(m_width - margin - fingerButton.width(), y), fingerButton});
        return y + fingerButton.height() + margin;
    }
    // The window's size, the felt `felt` under all of it (`strip` pixels
    // short of the right edge, as the window has it on the desktop).
    void finish(const char *felt, int height, int strip = 0) const
    {
        setForTall(m_window, "size", QSize(m_width, height));
        put(felt, {0, 0, m_width - strip, height});
    }

private:
    QWidget *m_window;
    int m_width;
};

// The rules: the text as tall as it takes at this width, "Aceptar" under it.
void layOutRules(const Column &column)
{
    int y = margin;
    if (QWidget *text = column.find("Label1")) {
        const int height = text->heightForWidth(column.inside());
        column.line("Label1", y, height > 0 ? height : text->height());
        y += (height > 0 ? height : text->height()) + margin;
    }
    column.finish("Image1", column.button("cmdOk", y));
}

// The congratulations: the picture above the two lines, "Aceptar" under them.
void layOutWinner(const Column &column)
{
    constexpr int picture = 80;
    column.put("imgWin", {(column.width() - picture) / 2, margin, picture, picture});
    int y = margin + picture + margin;
    column.line("Label1", y, 33);
    y += 33;
    column.line("Label2", y, 41);
    y += 41 + margin;
    column.finish("Image1", column.button("Command1", y));
}

// About: the two pictures side by side, the two links each a finger's
// height, the version and the date, "Aceptar".
void layOutAbout(const Column &column)
{
    constexpr int picture = 64;
    column.put("Image1", {margin, margin, picture, picture});
    column.put("Image2", {2 * margin + picture, margin, picture, picture});
    int y = 2 * margin + picture;
    for (const char *link : {"Label2", "Label4"}) {
        column.line(link, y, fingerHeight);
        if (auto *label = qobject_cast<QLabel *>(column.find(link))) {
            setForTall(label, "alignment",
                       QVariant::fromValue((label->alignment() & Qt::AlignHorizontal_Mask) |
                                           Qt::AlignVCenter));
        }
        y += fingerHeight;
    }
    y += margin;
    column.line("Label3", y, 25);
    y += 25;
    column.line("Label5", y, 17);
    y += 17 + margin;
    column.finish("Image3", column.button("cmdOk", y), 2);
}

// The out-of-money box lays itself out, at a fixed size: its button is made
// a finger's size, and the box taller by as much.
void layOutMessageBox(QWidget *box)
{
    // Laid out already (its place depends on nothing the table's size changes).
    if (usualValue(box, "size") != box->property("size"))
        return;
    int taller = 0;
    const QList<QAbstractButton *> buttons = box->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        taller = std::max(taller, fingerButton.height() - button->height());
        setForTall(button, "minimumSize", fingerButton);
    }
    const QSize size = usualValue(box, "size").toSize() + QSize(0, taller);
    setForTall(box, "minimumSize", size);
    setForTall(box, "maximumSize", size);
    setForTall(box, "size", size);
}

} // namespace

void layOutSideWindow(QWidget *window, Layout layout, int width)
{
    if (layout == Layout::Usual) {
        putBackUsual(window);
        return;
    }
    // The window's own size where the screen is wide enough.
    const Column column(window, std::min(usualValue(window, "size").toSize().width(), width));
    const QString name = window->objectName();
    if (name == QLatin1String("frmRules"))
        layOutRules(column);
    else if (name == QLatin1String("frmWinner"))
        layOutWinner(column);
    else if (name == QLatin1String("frmAcerca"))
        layOutAbout(column);
    else if (window->inherits("QMessageBox"))
        layOutMessageBox(window);
}

} // namespace platform::web
