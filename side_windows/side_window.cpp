// SPDX-License-Identifier: GPL-3.0-or-later

#include "side_windows/side_window.hpp"

#include "assets/game_button.hpp"
#include "assets/picture_box.hpp"
#include "side_windows/side_accessibility.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace sidewindow {

void setUpWindow(QWidget *window, const char *name, const QString &caption, art::Kind icon,
                 QSize clientTwips)
{
    installAccessibility();
    tellWhenOpened(window);
    window->setObjectName(QLatin1String(name));
    window->setWindowTitle(caption);
    window->setWindowIcon(art::windowIcon(icon));
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Set after the window flags: Qt clears it for tool windows.
    window->setAttribute(Qt::WA_QuitOnClose, true);
    window->resize(clientTwips / twipsPerPixel);

    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, tableGreen());
    palette.setColor(QPalette::WindowText, Qt::black);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

PictureBox *addPicture(QWidget *window, const char *name, art::Kind kind, const QRect &geometry)
{
    auto *picture = new PictureBox(window);
    picture->setObjectName(QLatin1String(name));
    picture->setGeometry(geometry);
    picture->setPicture(art::Picture{kind});
    return picture;
}

void setUpLabel(QLabel *label, const char *name, const QString &text, const QRect &geometry,
                const QFont &font, Qt::Alignment alignment)
{
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setFont(font);
    label->setAlignment(alignment);
    // Plain text keeps every space the game's texts hold.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QPushButton *addButton(QWidget *window, const char *name, const QString &text,
                       const QRect &geometry, const QFont &font)
{
    auto *button = new GameButton(text, window);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setFont(font);
    return button;
}

bool isCloseKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Escape &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void centreOnScreen(QWidget *window)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (const QWidget *active = QApplication::activeWindow())
        screen = active->screen();
    if (!screen)
        return;
    QRect client(QPoint(), window->size());
    client.moveCenter(screen->availableGeometry().center());
    window->setGeometry(client);
}

void bringForward(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace sidewindow
