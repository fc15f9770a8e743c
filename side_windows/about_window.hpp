#pragma once

#include <QWidget>

// The game's name, maker, version and date, with links to the maker's web page
// and mail address. At most one exists; it deletes itself when closed.
class frmAcerca : public QWidget
{
    Q_OBJECT

public:
    static frmAcerca *showWindow();
    static frmAcerca *instance();

private:
    explicit frmAcerca(QWidget *parent = nullptr);
    ~frmAcerca() override;
};
