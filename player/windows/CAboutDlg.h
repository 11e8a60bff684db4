// The player's About dialog: the program's icon, name and version, a notice
// and OK.
#pragma once

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QLabel* IconLabel() const { return m_icon; }

private:
    QLabel* m_icon = nullptr;
};
