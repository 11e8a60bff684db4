// The add-recorder dialog: a free recorder number, the recorder's name,
// address, HTTP port and account, Add and Cancel. Its rules are
// AddZelmLogic's (checks, keys) and AddZelmProbe's (login, type, channels,
// registration); the window only shows the boxes and forwards the input.
// While a request of the add is out the dialog takes no input and its busy
// indicator names what is asked; the indicator's Cancel ends the add.
//
// The recorder page's Add, once it found a free slot, opens it over the
// setup window:
//
//   Form_AddZelm::Open(setupWindow, [page](const Form_AddZelm::Report& r) {
//       if (r.added) page->...;  // the recorder tree again (Treelist_Zelm_Show)
//   });
//
// It edits the setup program's working copies (AddZelmProbe::Copies::Setup())
// unless Options::copies names others, which must outlive the dialog. It
// opens with open(), modal to the setup window, and nothing waits; `closed`
// runs once after it has closed, by Cancel, its frame, Escape or a
// successful add ({true, slot}: slot 0..15 holds the recorder, marked
// changed; nothing is stored before the operator saves). It deletes itself
// once closed.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "setup/recorders/AddZelmLogic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RequestScope;
class DeviceRequestRunner;

// What a caller may hand in instead of the program's own.
struct AddZelmOptions {
    // The working copies the add writes; empty: the setup program's.
    std::optional<AddZelmProbe::Copies> copies;
    // The runner of the dialog's requests; nullptr: the component host's.
    DeviceRequestRunner* runner = nullptr;
    // How a host name is resolved; empty: the system's resolver, without waiting.
    AddZelmLogic::Resolver resolve;
    // The default device account; empty: the installation's.
    std::function<DeviceCredentialsSetting::Credentials()> defaultAccount;
};

class Form_AddZelm : public QDialog {
    Q_OBJECT

public:
    using Options = AddZelmOptions;
    struct Report {
        bool added = false;
        int16_t slot = -1;  // 0..15 when added
    };
    using Closed = std::function<void(const Report&)>;

    // The load step: the free numbers listed, the captions set.
    explicit Form_AddZelm(QWidget* owner, Options options = {});
    ~Form_AddZelm() override;

    static Form_AddZelm* Open(QWidget* setupWindow, Closed closed, Options options = {});
    // The system's resolver, without waiting (any IPv4 address counts);
    // its answers stop once `context` is gone.
    static AddZelmLogic::Resolver SystemResolver(QObject* context);

    void ChangeLanguage();

    AddZelmLogic& Logic() { return *m_logic; }
    const Report& Result() const { return m_report; }
    RequestScope& Scope() const { return *m_scope; }
    QComboBox* cmbZelmNo() const { return m_number; }
    QLineEdit* Text1(int index) const { return m_text[static_cast<std::size_t>(index)]; }
    QLabel* lbZelm(int index) const { return m_labels[static_cast<std::size_t>(index)]; }
    // 0 Add, 1 Cancel.
    QPushButton* AddZelm(int index) const { return m_buttons[static_cast<std::size_t>(index)]; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AddZelmLogic::Entries Entries() const;
    void Refresh();

    AddZelmProbe::Copies m_copies;
    std::unique_ptr<RequestScope> m_scope;
    std::unique_ptr<AddZelmLogic> m_logic;
    Report m_report;
    QComboBox* m_number = nullptr;
    std::array<QLineEdit*, AddZelmLogic::kBoxes> m_text{};
    std::array<QLabel*, 6> m_labels{};
    std::array<QPushButton*, 2> m_buttons{};
    bool m_ended = false;  // the add done or the dialog closed
    bool m_resolving = false;
};
