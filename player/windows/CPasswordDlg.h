// The password prompt of a protected media database: "Please enter
// password", a masked edit that starts empty, OK and Cancel.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

class CPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPasswordDlg(QWidget* parent = nullptr);
    // The text OK took (UTF-8 when handed on).
    QString Password() const { return m_password; }
    QLineEdit* Edit() const { return m_edit; }

private:
    QLineEdit* m_edit = nullptr;
    QString m_password;
};

// "Loading MDB..." while the recorded-time bar's first map is asked; no
// buttons, Escape closes it (the start is then cancelled).
class CLoadingDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLoadingDlg(QWidget* parent = nullptr);
};
