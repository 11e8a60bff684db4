// The recorder overview window: the overview grid Info(0) of every
// recorder's channels, the detail grid Info(1) below it, and the poll timer
// Timer_GetNVRStatus, wired to OverViewLogic. Opened window-modal over its
// owner with open(), never exec(): the owner takes no input meanwhile, and
// every window's timers keep running. Closing stops the timer, detaches the
// logic (which lives on with the service window) and deletes the window.
//
//   auto* form = new Form_OverView(logic, mainViewer);
//   form->Form_Load();
//   form->open();
#pragma once

#include "client/overview/OverViewLogic.h"

#include <QDialog>
#include <QTimer>

#include <array>

class QFrame;
class QTableWidget;

class Form_OverView final : public QDialog, private overview::OverViewView {
    Q_OBJECT

public:
    Form_OverView(overview::OverViewLogic& logic, QWidget* owner = nullptr);
    ~Form_OverView() override;

    void Form_Load();
    void ChangeLanguage();

    QTableWidget* Info(int index) const { return m_info[size_t(index)]; }
    const QTimer& Timer_GetNVRStatus() const { return m_timer; }
    void Timer_GetNVRStatus_Timer();

protected:
    void done(int result) override;

private:
    // OverViewView
    void LayOut(const overview::OverViewLayout& layout) override;
    void SetRedraw(bool on) override;
    void SetCell(int row, int col, const std::string& text, std::optional<overview::Rgb> background) override;
    void PaintCell(int row, int col, overview::Rgb colour) override;
    void ShowDetail(const overview::DetailGrid& detail) override;

    void Unload();

    overview::OverViewLogic& m_logic;
    std::array<QTableWidget*, 2> m_info{};
    QFrame* m_line = nullptr;
    QTimer m_timer;
    bool m_loaded = false;
};
