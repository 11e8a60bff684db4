// The preset page's second tab, the preset tour of a PTZ camera
// (PresetTourLogic): the recorder and camera choice, the camera's presets
// and the tour side by side with the add, remove, up and down buttons, the
// dwell choice, Apply and Cancel. The preset page builds it into its tab:
//
//   m_tour = new Form_PresetTourTab(tabWidget, window, runner);
//   m_tour->Logic().Open(recorders);   // the page opened
//
// The tab's reads and writes run through its own request scope: while one
// is out the tab takes no input, with its busy indicator inside it, and the
// rest of the window goes on.
#pragma once

#include <QObject>

#include <array>
#include <memory>

#include "setup/ptz/PresetTourLogic.h"

class DeviceRequestRunner;
class Form_Initial;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;
class LazyRequestScope;
class RequestScope;

class Form_PresetTourTab : public QObject {
    Q_OBJECT

public:
    // tab: the widget the controls go into; runner: nullptr for the
    // component host's.
    Form_PresetTourTab(QWidget* tab, Form_Initial& window, DeviceRequestRunner* runner);
    ~Form_PresetTourTab() override;

    PresetTourLogic& Logic() { return *m_logic; }
    QWidget* Tab() const { return m_tab; }
    QComboBox* Cmb_SeqZelm() const { return m_recorders; }
    QComboBox* Cmb_SeqCamera() const { return m_cameras; }
    QListWidget* List_Preset() const { return m_presets; }
    QListWidget* List_Seq() const { return m_steps; }
    QComboBox* Cmb_Dwell() const { return m_dwell; }
    // 0 add, 1 remove.
    QPushButton* Cmd_SEQVorn(int index) const;
    // 0 up, 1 down.
    QPushButton* Cmd_SeqSort(int index) const;
    // 0 Apply, 1 Cancel.
    QPushButton* Cmd_SeqSubmit(int index) const;
    RequestScope& Scope();

private:
    void Build();
    void Refresh();

    QWidget* m_tab;
    Form_Initial& m_window;
    QComboBox* m_recorders = nullptr;
    QComboBox* m_cameras = nullptr;
    QGroupBox* m_edit = nullptr;
    QListWidget* m_presets = nullptr;
    QListWidget* m_steps = nullptr;
    QComboBox* m_dwell = nullptr;
    std::array<QPushButton*, 2> m_vorn{};
    std::array<QPushButton*, 2> m_sort{};
    std::array<QPushButton*, 2> m_submit{};
    std::unique_ptr<LazyRequestScope> m_requests;
    std::unique_ptr<PresetTourLogic> m_logic;
    bool m_drawing = false;
};
