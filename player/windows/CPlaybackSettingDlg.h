// The Playback Setting dialog of database playback, on a copied media
// database folder. Its checks (mount, password, channels, time range, start)
// are not built yet: it shows the folder and offers Cancel only.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

class CPlaybackSettingDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPlaybackSettingDlg(const QString& folder, QWidget* parent = nullptr);
    QString Folder() const;

private:
    QLineEdit* m_folder = nullptr;
};
