#include "player/windows/CPlaybackSettingDlg.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CPlaybackSettingDlg::CPlaybackSettingDlg(const QString& folder, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Playback Setting"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Media database folder:"), this));
    m_folder = new QLineEdit(this);
    QString path = QDir::toNativeSeparators(folder);
    if (!path.isEmpty() && !path.endsWith(QDir::separator())) path += QDir::separator();
    m_folder->setText(path);
    m_folder->setReadOnly(true);
    layout->addWidget(m_folder);
    layout->addWidget(
        new QLabel(QStringLiteral("Database playback is not available in this version."), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString CPlaybackSettingDlg::Folder() const {
    return m_folder->text();
}
