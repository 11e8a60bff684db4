// The OSD Setting dialog: zone and summer time of every time shown, what the
// on-screen text shows, where, how big, and its colours. The values are
// OsdSettingDlgLogic's; OK stores them into the player, Cancel drops them.
#pragma once

#include <QDialog>
#include <QPointer>

#include "player/windows/OsdSettingDlgLogic.h"

class CPlayerApp;
class QCheckBox;
class QColorDialog;
class QComboBox;
class QFrame;
class QPushButton;
class QRadioButton;

class COsdSettingDlg : public QDialog {
    Q_OBJECT
public:
    explicit COsdSettingDlg(CPlayerApp& app, QWidget* parent = nullptr);

    OsdSettingDlgLogic& Logic() { return m_logic; }
    // Change (text colour) and Change (background colour): the colour dialog
    // opens on black; its choice becomes the working colour.
    void ChangeTextColour();
    void ChangeBackgroundColour();
    void Default();

    QComboBox* ZoneList() const { return m_zone; }
    QCheckBox* SummerBox() const { return m_summer; }
    QComboBox* SizeList() const { return m_size; }
    QRadioButton* AutoSize() const { return m_auto; }
    QRadioButton* CustomSize() const { return m_customSize; }
    QRadioButton* Transparent() const { return m_transparent; }
    QRadioButton* CustomBackground() const { return m_customBackground; }
    QPushButton* BackgroundChange() const { return m_backgroundChange; }
    QColorDialog* ColourDialog() const;
    QFrame* TextSwatch() const { return m_textSwatch; }

signals:
    // OK stored new settings.
    void SettingsStored();

private:
    void Read();
    void Show();
    void Store();
    void PickColour(uint32_t* target);

    CPlayerApp& m_app;
    OsdSettingDlgLogic m_logic;
    QComboBox* m_zone = nullptr;
    QCheckBox* m_summer = nullptr;
    QCheckBox* m_showTime = nullptr;
    QCheckBox* m_showResolution = nullptr;
    QComboBox* m_position = nullptr;
    QRadioButton* m_auto = nullptr;
    QRadioButton* m_customSize = nullptr;
    QComboBox* m_size = nullptr;
    QFrame* m_textSwatch = nullptr;
    QRadioButton* m_transparent = nullptr;
    QRadioButton* m_customBackground = nullptr;
    QFrame* m_backgroundSwatch = nullptr;
    QPushButton* m_backgroundChange = nullptr;
    // Clears itself when the colour dialog goes, also while this window's
    // children are deleted after its own destructor ran.
    QPointer<QColorDialog> m_colour;
};
