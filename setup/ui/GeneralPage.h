// Page 14 of the setup window, the general overview: five read-only grids
// that sum up the working copies (groups, users, event settings, e-maps,
// screens), each rebuilt from them whenever the page opens, so it shows
// the edits not saved yet. Nothing here writes.
//
// The group and user grids (MSFlex_Group(1), Grid_UserList(1)) are laid out
// and filled by the users page together with its own; it hands that fill
// over with SetUserGrids. Until it does, they stay empty (one log line at
// each opening).
#pragma once

#include <QFrame>

#include <functional>

class Form_Initial;
class QTableWidget;

class GeneralPage final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kPage = 14;

    static GeneralPage& Install(Form_Initial& window);
    // The page of `window`, once installed; null before.
    static GeneralPage* Of(Form_Initial& window);

    void SetUserGrids(std::function<void()> fill) { userGrids_ = std::move(fill); }
    // OpenGeneralConfigFrame: every grid anew, then the page shown.
    void Open();

    QTableWidget* Grid(const char* name) const;

private:
    explicit GeneralPage(Form_Initial& window);

    Form_Initial& window_;
    std::function<void()> userGrids_;
};
