// An e-map editor view that shows nothing: for tests of what stands on the
// editor's rules (the map canvas) and not of the page itself.
#pragma once

#include "setup/emap/EMapEditorLogic.h"

namespace emaptest {

class NullEditorView final : public EMapEditorView {
public:
    void ShowTree(const emap::EMapTree&) override {}
    void MarkNode(const std::string&, bool) override {}
    void ShowPanel(const EMapGroupPanel&, bool) override {}
    void ShowSelector(const std::vector<EMapSelectorItem>&, int) override {}
    void StartSelectorTimer() override {}
    void ShowTab(int) override {}
    void ExpandAll() override {}
    void Refuse(int32_t) override {}
    void Ask(int32_t, std::function<void(bool)>) override {}
    void ShowPage() override {}
    void PaintMap(int16_t, const emap::TreeNode&) override {}
};

}  // namespace emaptest
