// The page tree's dispatch: a click on a node opens its page or runs one of
// the actions Save, MainViewer and Exit. Free of widgets; the setup window
// (Form_Initial) feeds it the clicked node's key.
//
// How a page's owner plugs in (from its Install, see setup/ui/SetupPages):
//
//   navigator.SetOpener(13, [&] {    // one opener per page code: fills the
//       ...                          // page from the working copies and ends
//       window.LoadFrame(13);        // by showing its frame
//   });
//   navigator.AddClickStop([&] {     // a page timer that lives only while
//       timer.Stop();                // its page is the last one opened
//   });
//
// Page codes are the page numbers, except the notification server page (6),
// whose four parts are 6 (mail), 600 (FTP), 601 (alerts) and 602 (warning
// sounds). A code without an opener shows its page's empty frame and writes
// one log line. Form_Initial::SetOpener is the same seam.
//
// A click, unless the program is closing (g_bClosing): the discovery's
// search mode goes back to 1, every click stop runs, then the node's key
// picks its row of the page tree (Module_GridProcess::PageTree); a page row
// whose code is the current one does nothing more, another runs its opener
// and becomes current, even when the opener failed. The action rows leave
// the current page as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class PageNavigator {
public:
    static constexpr const char* kSource = "Form_Initial - Tree_Function_List_NodeClick";
    static constexpr int16_t kIntelligentPage = 5;
    static constexpr int16_t kDefaultStartPage = 15;

    struct Seams {
        // Shows page `page` alone (Form_Initial::LoadFrame).
        std::function<void(int16_t page)> LoadFrame;
        // The window's pointer: the hourglass while true.
        std::function<void(bool busy)> Hourglass;
        // The discovery's search mode back to 1.
        std::function<void()> ResetSearchMode;
        // The actions of the tree (ExitFlow).
        std::function<void()> Save, MainViewer, Exit;
    };

    explicit PageNavigator(Seams seams);

    // The opener of page code `code`; a later one replaces it.
    void SetOpener(int16_t code, std::function<void()> opener);
    bool HasOpener(int16_t code) const;
    // Runs at every click that is not ignored, before the dispatch.
    void AddClickStop(std::function<void()> stop);

    // A click on the node with this key.
    void NodeClick(std::string_view key);
    // Opens page code `code` as its node does, also when it is the current
    // one: the start uses it for the start-up layout page.
    void OpenPage(int16_t code);

    int16_t iCurrentPage() const { return iCurrentPage_; }
    void SetCurrentPage(int16_t code) { iCurrentPage_ = code; }
    // True while the start-up layout page (15) is being opened: its option
    // handlers then mark nothing.
    bool bDefaultStartLoading = false;

    // The frame a page code shows: 6 for 600 to 602, else the code.
    static int16_t PageOfCode(int16_t code);

private:
    void Guarded(const std::function<void()>& work) const;

    Seams seams_;
    std::map<int16_t, std::function<void()>> openers_;
    std::vector<std::function<void()>> clickStops_;
    int16_t iCurrentPage_ = 0;
};
