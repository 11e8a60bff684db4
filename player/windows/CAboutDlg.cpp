/*
 * Builds the whole dialog in its constructor: a two-column grid with the icon on the left, the
 * version and a description beside it, and below them an OK button that accepts the dialog.
 */
#include "player/windows/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

#include "player/windows/PlayerProgramIcon.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Ombrel"));
    setWindowIcon(PlayerProgramIcon());
    auto* layout = new QGridLayout(this);
    m_icon = new QLabel(this);
    m_icon->setPixmap(PlayerProgramIcon().pixmap(32, 32));
    // The icon spans both text rows and is pinned to their top, so taller text does not push it to
    // the middle.
    layout->addWidget(m_icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(new QLabel(QStringLiteral("Ombrel ver.1.0.9.1"), this), 0, 1);
    layout->addWidget(
        new QLabel(QStringLiteral("Plays exported video, event images and copied media databases."), this), 1,
        1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons, 2, 0, 1, 2);
}
