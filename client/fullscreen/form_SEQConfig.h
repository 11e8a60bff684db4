// The sequence set-up dialog of one full-screen window over SeqConfigLogic:
// 640 x 480, without border or caption, modal while open, centred on the
// window's monitor. A menu at the left (the three pages, Save, Exit) and the
// three pages on top of one another at the right; the widgets carry the
// names the logic's handlers speak of and show its state after every
// handler.
//
// Opened with Open() (shown, never run in a loop of its own); the caller
// continues in `finished` once Exit closed it. The dialog deletes itself.
#pragma once

#include "client/fullscreen/SeqConfigLogic.h"

#include <QDialog>
#include <QPixmap>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

class form_SEQConfig final : public QDialog {
public:
    // Opens the dialog for window FullscreenIndex of the login user, showing
    // StartPage (0 channels, 1 recorders, 2 patterns).
    static form_SEQConfig* Open(QWidget* owner, int16_t FullscreenIndex, int16_t StartPage,
                                std::function<void()> finished);

    explicit form_SEQConfig(QWidget* owner = nullptr);
    ~form_SEQConfig() override;

    fullscreen::SeqConfigLogic& Logic() { return m_logic; }
    void InitSEQConfig(const std::string& UserName, int16_t FullscreenIndex, int16_t StartPage);
    // Captions, tool tips and fonts in the current language.
    void ChangeLanguage();

    QLabel* lbMenu(int i) const { return m_lbMenu[size_t(i)]; }
    QLabel* imgMenu(int i) const { return m_imgMenu[size_t(i)]; }
    QStackedWidget* Pages() const { return m_pages; }
    QComboBox* cmbSEQDuration(int i) const { return m_cmbSEQDuration[size_t(i)]; }
    QToolButton* UpDownSEQDuration(int i, bool up) const { return m_upDown[size_t(i)][up ? 0 : 1]; }
    QCheckBox* chkCHAll(int i) const { return m_chkCHAll[size_t(i)]; }
    QRadioButton* optDisplayMode(int i) const { return m_optDisplayMode[size_t(i)]; }
    QComboBox* cmbNVRList() const { return m_cmbNVRList; }
    QToolButton* cmdCHSelect(int i) const { return m_cmdCHSelect[size_t(i)]; }
    // List i of fullscreen::SeqList.
    QTreeWidget* List(int i) const { return m_lists[size_t(i)]; }
    QGroupBox* frameChannels() const { return m_frameChannels; }
    QGroupBox* frameNVRList(int i) const { return m_frameNVRList[size_t(i)]; }
    bool BuiltInBackground() const { return m_builtInBackground; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void BuildMenu();
    QWidget* BuildPage(int p);
    void BuildChannelPage(QWidget* page);
    void BuildListPage(QWidget* page, int p);
    void InitListColumns();
    void LoadBackground();
    // Mirrors the logic's state in the widgets (signals held back).
    void Show();
    void ShowList(int list);
    // Runs a handler, then shows its outcome.
    void Run(const std::function<void()>& handler);

    fullscreen::SeqConfigLogic m_logic;
    QPixmap m_background;
    bool m_builtInBackground = false;
    bool m_showing = false;
    std::array<QLabel*, 5> m_lbMenu{};
    std::array<QLabel*, 7> m_imgMenu{};
    QLabel* m_lbMenuTitle = nullptr;
    QLabel* m_imgIndicator = nullptr;
    QStackedWidget* m_pages = nullptr;
    std::array<QComboBox*, 3> m_cmbSEQDuration{};
    std::array<std::array<QToolButton*, 2>, 3> m_upDown{};
    std::array<QCheckBox*, 3> m_chkCHAll{};
    std::array<QRadioButton*, 8> m_optDisplayMode{};
    QGroupBox* m_frameDisplayMode = nullptr;
    QGroupBox* m_frameChannels = nullptr;
    std::array<QGroupBox*, 2> m_frameNVRList{};
    QComboBox* m_cmbNVRList = nullptr;
    std::array<QToolButton*, 6> m_cmdCHSelect{};
    std::array<QTreeWidget*, 6> m_lists{};
};
