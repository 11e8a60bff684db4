#include "setup/shell/PageNavigator.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_Log.h"
#include "setup/grid/Module_GridProcess.h"

#include <algorithm>
#include <utility>

namespace {

void LogNavigation(const std::string& description) {
    Module_Log::LogError(PageNavigator::kSource, description);
}

}  // namespace

PageNavigator::PageNavigator(Seams seams) : seams_(std::move(seams)) {}

void PageNavigator::SetOpener(int16_t code, std::function<void()> opener) {
    if (opener) {
        openers_[code] = std::move(opener);
    } else {
        openers_.erase(code);
    }
}

bool PageNavigator::HasOpener(int16_t code) const {
    return openers_.count(code) != 0;
}

void PageNavigator::AddClickStop(std::function<void()> stop) {
    if (stop) clickStops_.push_back(std::move(stop));
}

int16_t PageNavigator::PageOfCode(int16_t code) {
    return code >= 600 && code <= 602 ? int16_t{6} : code;
}

void PageNavigator::Guarded(const std::function<void()>& work) const {
    LoadGuard{LogNavigation}(work);
}

void PageNavigator::NodeClick(std::string_view key) {
    if (g_bClosing != 0) return;
    Guarded([this] {
        if (seams_.ResetSearchMode) seams_.ResetSearchMode();
    });
    for (const auto& stop : clickStops_) Guarded(stop);

    // Every key of the short tree is also one of the full tree's.
    const auto rows = Module_GridProcess::PageTree(true);
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [key](const Module_GridProcess::PageNode& n) { return n.key == key; });
    if (row == rows.end()) return;
    switch (row->code) {
        case Module_GridProcess::kSaveNode:
            return Guarded(seams_.Save);
        case Module_GridProcess::kMainViewerNode:
            return Guarded(seams_.MainViewer);
        case Module_GridProcess::kExitNode:
            return Guarded(seams_.Exit);
        default:
            break;
    }
    if (row->code == iCurrentPage_) return;
    OpenPage(row->code);
}

void PageNavigator::OpenPage(int16_t code) {
    const bool intelligent = code == kIntelligentPage;
    const bool startLayout = code == kDefaultStartPage;
    if (intelligent && seams_.Hourglass) Guarded([this] { seams_.Hourglass(true); });
    if (startLayout) bDefaultStartLoading = true;

    const auto found = openers_.find(code);
    if (found != openers_.end()) {
        // The opener logs its own failures; one that escapes is logged here
        // and the page still becomes the current one.
        Guarded(found->second);
    } else {
        LogNavigation("page " + std::to_string(code) + " is not part of this build: its frame shows empty");
        Guarded([this, code] {
            if (seams_.LoadFrame) seams_.LoadFrame(PageOfCode(code));
        });
    }

    iCurrentPage_ = code;
    if (intelligent && seams_.Hourglass) Guarded([this] { seams_.Hourglass(false); });
    if (startLayout) bDefaultStartLoading = false;
}
