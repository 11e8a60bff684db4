// The channel selection dialog: the recorder's address and port, its
// channels in a list with check boxes (sorted by number, greyed where they
// cannot be imported), Submit and Cancel. Its rules are SelectCHLogic's;
// the window shows the rows and forwards the clicks. While the dialog asks
// the recorder it takes no input and its busy indicator names the channel
// being read ("channel 3 of 16"); the indicator's Cancel ends the reading.
//
// Callers open it with Open() (or hand a Qt-free flow OpenerOver()): the
// dialog is made over `owner`, starts reading the recorder and opens with
// open(); `closed` runs once after it has closed, with the result record:
//   {-1, 1}  Submit took channels (the request's target records hold them)
//   {-1, 0}  Submit with nothing ticked (the target's channels all reset)
//   {-1, 2}  Cancel (the target as it was)
//   { 0, -1} closed by its frame or Escape (the target as it was)
//
//   Form_SelectCH::Open(this, request, [this](const SelectCHLogic::Result& r) {
//       if (r.bDialogDone && r.iSelectCHResult == SelectCHLogic::kChannelsWritten) ...;
//   });
//
// Slot mode (the add flows): request.zelm and .vorn are the flow's copy of
// slot iZelm, bMode false. Camera-settings mode: the camera settings
// window's g_ZelmInfoTmp and g_VornInfoTmp, bMode true. The dialog deletes
// itself once closed.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

#include "setup/recorders/SelectCHLogic.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class RequestScope;

class Form_SelectCH : public QDialog {
    Q_OBJECT
public:
    // runner: the component host's by default.
    explicit Form_SelectCH(QWidget* owner = nullptr, DeviceRequestRunner* runner = nullptr);
    ~Form_SelectCH() override;

    using Closed = std::function<void(const SelectCHLogic::Result&)>;
    static Form_SelectCH* Open(QWidget* owner, const SelectCHLogic::Request& request, Closed closed,
                               DeviceRequestRunner* runner = nullptr);
    static SelectCHLogic::Opener OpenerOver(QWidget* owner, DeviceRequestRunner* runner = nullptr);

    void FillChanneltoList(const SelectCHLogic::Request& request);
    void ChangeLanguage();

    const SelectCHLogic& logic() const { return *m_logic; }
    const SelectCHLogic::Result& Result() const { return m_result; }
    RequestScope& Scope() const { return *m_scope; }
    QLabel* lbZelm(int index) const { return m_lbZelm[static_cast<std::size_t>(index)]; }
    QTreeWidget* List_Channel() const { return m_list; }
    // 0 Submit, 1 Cancel.
    QPushButton* Cmd_Submit(int index) const { return m_submit[static_cast<std::size_t>(index)]; }

    void done(int result) override;

private:
    void Refresh();
    void FitColumns();

    std::unique_ptr<RequestScope> m_scope;
    std::unique_ptr<SelectCHLogic> m_logic;
    SelectCHLogic::Result m_result;
    std::array<QLabel*, 4> m_lbZelm{};
    QTreeWidget* m_list = nullptr;
    std::array<QPushButton*, 2> m_submit{};
    bool m_refreshing = false;
    bool m_ended = false;  // Submit or Cancel closed it, or it was abandoned
};
