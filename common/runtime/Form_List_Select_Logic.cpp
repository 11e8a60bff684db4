#include "common/runtime/Form_List_Select_Logic.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Draw.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

constexpr int kRecorderSlots = 16;
constexpr int16_t kMaxSmallSplit = 9;

// Runs one operation of the dialog: a run-time error ends it and is logged
// under the operation's own source, so the log says which step failed.
template <class Operation>
void Guarded(const char* source, Operation&& operation) {
    try {
        operation();
    } catch (const std::exception& e) {
        Module_Log::LogError(source, e.what());
    }
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            return items;
        }
        start = comma + 1;
    }
}

// A list item compared as a number: blanks around it are allowed, anything
// else that is not a number is a type mismatch.
double ItemAsNumber(const std::string& item) {
    const size_t first = item.find_first_not_of(' ');
    const size_t last = item.find_last_not_of(' ');
    if (first == std::string::npos) {
        throw std::invalid_argument("Type mismatch");
    }
    const std::string trimmed = item.substr(first, last - first + 1);
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value)) {
        throw std::invalid_argument("Type mismatch");
    }
    return value;
}

// Length of a text in bytes of a double-byte code page: one per ASCII
// character, two for any other.
int32_t AnsiLength(const std::string& text) {
    int32_t length = 0;
    for (unsigned char c : text) {
        if (c < 0x80) {
            length += 1;
        } else if ((c & 0xC0) != 0x80) {
            length += 2;
        }
    }
    return length;
}

}  // namespace

Form_List_Select_Logic::Form_List_Select_Logic(ListSelectRecorderSource recorders)
    : recorderSource_(std::move(recorders)) {}

std::vector<ListSelectRecorder> Form_List_Select_Logic::Recorders() const {
    std::vector<ListSelectRecorder> table =
        recorderSource_ ? recorderSource_() : std::vector<ListSelectRecorder>{};
    if (table.size() > kRecorderSlots) {
        table.resize(kRecorderSlots);
    }
    return table;
}

void Form_List_Select_Logic::Load() {
    Guarded("Form_List_Select - Form_Load", [&] {
        ok_ = false;
        cancel_ = true;
        arrows_.fill(false);
        closed_ = false;
    });
}

void Form_List_Select_Logic::SetSettingLiveNVR(int16_t mode, const std::string& listText, int16_t sorted) {
    selection_.clear();
    mode_ = mode;
    sorted_ = sorted == -1;
    if (listText.empty()) {
        return;
    }
    try {
        const std::vector<ListSelectRecorder> table = Recorders();
        for (const std::string& item : SplitList(listText)) {
            const double number = ItemAsNumber(item);
            for (const ListSelectRecorder& slot : table) {
                if (slot.iZelm_Num == number) {
                    selection_.push_back(Entry{slot.iZelm_Num, 0, slot.sZelm_Name});
                    break;
                }
            }
        }
    } catch (const std::exception& e) {
        Module_Log::LogError("Form_List_Select - SetSettingLiveNVR", e.what());
    }
}

void Form_List_Select_Logic::SetSettingPattern(int16_t mode, const std::vector<PatternInfo>& patterns,
                                               const std::string& listText, int16_t sorted) {
    Guarded("Form_List_Select - SetSettingPattern", [&] {
        mode_ = mode;
        sorted_ = sorted == -1;
        patterns_ = patterns;
        selection_.clear();
        if (listText.empty()) {
            return;
        }
        for (const std::string& item : SplitList(listText)) {
            for (const PatternInfo& p : patterns_) {
                if (p.sOwner == g_LoginUser && !p.sName.empty() && p.sName == item) {
                    selection_.push_back(Entry{p.iID, p.iSplit, p.sName});
                    break;
                }
            }
        }
    });
}

bool Form_List_Select_Logic::InSelection(const Entry& candidate) const {
    return std::any_of(selection_.begin(), selection_.end(), [&](const Entry& e) {
        return mode_ == kModeRecorders ? e.key == candidate.key : e.name == candidate.name;
    });
}

void Form_List_Select_Logic::Refill() {
    const char* source = mode_ == kModeRecorders ? "Form_List_Select - DisplayNVRList"
                                                 : "Form_List_Select - DisplayPatternList";
    try {
        rows_[kTotal].clear();
        rows_[kSelected].clear();
        if (mode_ == kModeRecorders) {
            const std::vector<ListSelectRecorder> table = Recorders();
            auto channels = [&](int16_t number) {
                for (const ListSelectRecorder& slot : table) {
                    if (slot.iZelm_Num == number) {
                        return slot.iConfiguredChannels;
                    }
                }
                return int16_t{0};
            };
            auto row = [&](const Entry& e) {
                return Row{e, {std::to_string(e.key), std::to_string(channels(e.key)), e.name}};
            };
            for (const ListSelectRecorder& slot : table) {
                const Entry candidate{slot.iZelm_Num, 0, slot.sZelm_Name};
                if (!slot.sZelm_IP.empty() && !InSelection(candidate)) {
                    rows_[kTotal].push_back(row(candidate));
                }
            }
            if (sorted_) {
                for (int16_t number = 1; number <= kRecorderSlots; ++number) {
                    auto it = std::find_if(selection_.begin(), selection_.end(),
                                           [&](const Entry& e) { return e.key == number; });
                    if (it != selection_.end()) {
                        rows_[kSelected].push_back(row(*it));
                    }
                }
            } else {
                for (const Entry& e : selection_) {
                    rows_[kSelected].push_back(row(e));
                }
            }
        } else {
            auto row = [](const Entry& e) {
                return Row{e, {std::to_string(e.key), std::to_string(e.split), e.name}};
            };
            for (const PatternInfo& p : patterns_) {
                const Entry candidate{p.iID, p.iSplit, p.sName};
                if (p.sOwner != g_LoginUser || p.sName.empty() ||
                    (mode_ == kModeSmallPatterns && p.iSplit > kMaxSmallSplit) || InSelection(candidate)) {
                    continue;
                }
                rows_[kTotal].push_back(row(candidate));
            }
            std::vector<Entry> shown = selection_;
            if (sorted_) {
                std::stable_sort(shown.begin(), shown.end(),
                                 [](const Entry& a, const Entry& b) { return a.key < b.key; });
            }
            for (const Entry& e : shown) {
                rows_[kSelected].push_back(row(e));
            }
        }
    } catch (const std::exception& e) {
        Module_Log::LogError(source, e.what());
    }
    rowSelected_[kTotal].assign(rows_[kTotal].size(), false);
    rowSelected_[kSelected].assign(rows_[kSelected].size(), false);
}

void Form_List_Select_Logic::Activate() {
    Refill();
}

void Form_List_Select_Logic::SetRowSelected(List list, size_t row, bool selected) {
    if (row < rowSelected_[list].size()) {
        rowSelected_[list][row] = selected;
    }
}

bool Form_List_Select_Logic::rowSelected(List list, size_t row) const {
    return row < rowSelected_[list].size() && rowSelected_[list][row];
}

size_t Form_List_Select_Logic::selectedRowCount(List list) const {
    return static_cast<size_t>(std::count(rowSelected_[list].begin(), rowSelected_[list].end(), true));
}

void Form_List_Select_Logic::ClearRowSelection(List list) {
    std::fill(rowSelected_[list].begin(), rowSelected_[list].end(), false);
}

void Form_List_Select_Logic::ItemClick(List list) {
    Guarded("Form_List_Select - lstSet_ItemClick", [&] {
        const bool any = selectedRowCount(list) > 0;
        if (list == kTotal) {
            arrows_[kAdd] = any;
            arrows_[kRemove] = arrows_[kMoveDown] = arrows_[kMoveUp] = false;
            ClearRowSelection(kSelected);
        } else {
            arrows_[kAdd] = false;
            arrows_[kRemove] = arrows_[kMoveDown] = arrows_[kMoveUp] = any;
            ClearRowSelection(kTotal);
        }
    });
}

void Form_List_Select_Logic::MouseRelease(List list) {
    Guarded("Form_List_Select - lstSet_Click", [&] {
        ItemClick(list);
        focus_ = list;
    });
}

void Form_List_Select_Logic::HeaderClick() {
    ClearRowSelection(kTotal);
    ClearRowSelection(kSelected);
    arrows_.fill(false);
}

void Form_List_Select_Logic::Direction(Button button) {
    try {
        switch (button) {
            case kAdd: {
                arrows_[kAdd] = arrows_[kMoveDown] = arrows_[kMoveUp] = false;
                if (mode_ == kModeRecorders) {
                    Guarded("Form_List_Select - GetSelectLiveZelmList", [&] { AppendPickedRecorders(); });
                } else {
                    Guarded("Form_List_Select - GetSelectList", [&] { AppendPickedPatterns(); });
                }
                Refill();
                focus_ = kSelected;
                break;
            }
            case kRemove: {
                arrows_[kRemove] = arrows_[kMoveDown] = arrows_[kMoveUp] = false;
                if (mode_ == kModeRecorders) {
                    RemovePickedRows();
                } else {
                    Guarded("Form_List_Select - GetSelectList", [&] { RemovePickedRows(); });
                }
                Refill();
                focus_ = kTotal;
                break;
            }
            case kMoveDown:
            case kMoveUp:
                MoveRows(button == kMoveDown);
                focus_ = kSelected;
                break;
        }
        ok_ = true;
        cancel_ = true;
    } catch (const std::exception& e) {
        Module_Log::LogError("Form_List_Select - cmdDirection_Click", e.what());
    }
}

void Form_List_Select_Logic::AppendPickedRecorders() {
    const std::vector<ListSelectRecorder> table = Recorders();
    for (size_t i = 0; i < rows_[kTotal].size(); ++i) {
        if (!rowSelected_[kTotal][i]) {
            continue;
        }
        const Entry& picked = rows_[kTotal][i].entry;
        for (const ListSelectRecorder& slot : table) {
            if (slot.iZelm_Num == picked.key) {
                selection_.push_back(Entry{slot.iZelm_Num, 0, slot.sZelm_Name});
                break;
            }
        }
    }
}

void Form_List_Select_Logic::AppendPickedPatterns() {
    for (size_t i = 0; i < rows_[kTotal].size(); ++i) {
        if (rowSelected_[kTotal][i]) {
            selection_.push_back(rows_[kTotal][i].entry);
        }
    }
}

void Form_List_Select_Logic::RemovePickedRows() {
    for (size_t i = 0; i < rows_[kSelected].size(); ++i) {
        if (!rowSelected_[kSelected][i]) {
            continue;
        }
        const int16_t key = rows_[kSelected][i].entry.key;
        std::erase_if(selection_, [key](const Entry& e) { return e.key == key; });
    }
}

void Form_List_Select_Logic::MoveRows(bool down) {
    // Positions are those of the selected list, which shows the selection
    // in its own order (the move buttons exist only then).
    const std::vector<bool> picked = rowSelected_[kSelected];
    const size_t n = std::min(picked.size(), selection_.size());
    std::vector<size_t> noted;
    size_t k = 0;
    for (size_t step = 0; step < n; ++step) {
        const size_t c = down ? n - 1 - step : step;  // 0-based position
        if (!picked[c]) {
            continue;
        }
        const bool moves = down ? (n - 1 - c) > k : c > k;
        if (moves) {
            const size_t other = down ? c + 1 : c - 1;
            std::swap(selection_[c], selection_[other]);
            noted.push_back(other);
        } else {
            noted.push_back(c);
        }
        ++k;
    }
    Refill();
    for (size_t position : noted) {
        SetRowSelected(kSelected, position, true);
    }
}

std::string Form_List_Select_Logic::ResultText() const {
    std::string text;
    for (size_t i = 0; i < rows_[kSelected].size(); ++i) {
        const Entry& e = rows_[kSelected][i].entry;
        text += (i == 0 ? "" : ",") + (mode_ == kModeRecorders ? std::to_string(e.key) : e.name);
    }
    return text;
}

Form_List_Select_Logic::OkOutcome Form_List_Select_Logic::Ok() {
    OkOutcome outcome = OkOutcome::Accepted;
    Guarded("Form_List_Select - cmdOK_Click", [&] {
        ok_ = false;
        cancel_ = false;
        if (rows_[kSelected].size() == 1) {
            cancel_ = true;
            focus_ = kSelected;
            outcome = OkOutcome::Refused;
            return;
        }
        Guarded(mode_ == kModeRecorders ? "Form_List_Select - getLiveNVRList"
                                        : "Form_List_Select - getPatternList",
                [&] { result_ = ResultText(); });
        closed_ = true;
    });
    return outcome;
}

void Form_List_Select_Logic::Cancel() {
    Guarded("Form_List_Select - cmdOK_Click", [&] {
        ok_ = false;
        cancel_ = false;
        result_ = "cancel";
        closed_ = true;
    });
}

Form_List_Select_Logic::CloseOutcome Form_List_Select_Logic::Close(const std::function<bool()>& askSave) {
    if (ok_) {
        if (askSave && askSave()) {
            return Ok() == OkOutcome::Accepted ? CloseOutcome::Close : CloseOutcome::Stay;
        }
        Cancel();
        return CloseOutcome::Close;
    }
    if (cancel_) {
        Cancel();
    }
    return CloseOutcome::Close;
}

int32_t Form_List_Select_Logic::captionText() const {
    return mode_ == kModeRecorders ? 558 : 559;
}

std::array<std::string, 3> Form_List_Select_Logic::columnHeaders() const {
    using Module_PublicFunction::GetLangText;
    if (mode_ == kModeRecorders) {
        return {"ID", "CHs", GetLangText(362)};
    }
    return {"ID", GetLangText(105), GetLangText(106)};
}

std::array<int32_t, 3> Form_List_Select_Logic::columnWidths(int32_t listWidthTwips, double fontPoints) const {
    const double perPoint = fontPoints * Module_PublicFunction::kTwipsPerPixel;
    const int32_t second = mode_ == kModeRecorders
                               ? static_cast<int32_t>(std::nearbyint(perPoint * 5))
                               : static_cast<int32_t>(std::nearbyint(
                                     100 + perPoint * AnsiLength(Module_PublicFunction::GetLangText(105))));
    return {450, second, std::max<int32_t>(0, listWidthTwips - 450 - second)};
}
