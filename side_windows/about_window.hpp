// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class LinkLabel;
class QLabel;

// The game's name, maker, version and date, with links to the maker's web page
// and mail address. At most one exists; it deletes itself when closed.
class frmAcerca : public QWidget
{
    Q_OBJECT

public:
    static frmAcerca *showWindow();
    static frmAcerca *instance();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Over the bare strip beside the felt: the web link turns blue again.
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    explicit frmAcerca(QWidget *parent = nullptr);
    ~frmAcerca() override;

    // Runs once each time the window is created.
    void Load();
    // Label2 followed (clicked, or by key or screen reader): open the maker's
    // web page, then mark the link as followed (red).
    void Label2Click();
    // Label4 followed: start a mail to the maker.
    void Label4Click();
    void setWebLinkColour(const QColor &colour);

    LinkLabel *m_label2 = nullptr;
    QLabel *m_label3 = nullptr;
    LinkLabel *m_label4 = nullptr;
    // The link a left button went down on, until it comes up again.
    QObject *m_pressedLink = nullptr;
};
