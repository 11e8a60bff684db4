// The page tree's dispatch on fakes: every seam writes one line of a shared
// log, so a case reads what a click did and in which order.
#include "setup/shell/PageNavigator.h"

#include "common/runtime/AppGlobals.h"
#include "tests/support/TempAppPath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

class PageNavigatorTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        // The flag is global: a value left by another test would make the navigator ignore each
        // click.
        g_bClosing = 0;
        PageNavigator::Seams seams;
        seams.LoadFrame = [this](int16_t page) { log.push_back("frame " + std::to_string(page)); };
        seams.Hourglass = [this](bool busy) {
            // Adds the page that is current at that moment, which shows on which side of the page
            // change the cursor is switched. The navigator is looked up when the seam runs, by
            // which time it exists.
            log.push_back(std::string(busy ? "hourglass" : "pointer") + " current " +
                          std::to_string(navigator->iCurrentPage()));
        };
        seams.ResetSearchMode = [this] { log.push_back("mode 1"); };
        seams.Save = [this] { log.push_back("Save"); };
        seams.MainViewer = [this] { log.push_back("MainViewer"); };
        seams.Exit = [this] { log.push_back("Exit"); };
        navigator = std::make_unique<PageNavigator>(seams);
        navigator->AddClickStop([this] { log.push_back("stop"); });
        // Code 9 is left out on purpose of the cases: a click that leads there takes the path for
        // a page without an opener.
        for (const int16_t code : {0, 1, 2, 5, 6, 600, 601, 602, 13, 14, 15}) {
            navigator->SetOpener(code, [this, code] {
                // The suffix catches the flag while the opener runs; after the click it is down
                // again and could not be seen.
                log.push_back("open " + std::to_string(code) +
                              (navigator->bDefaultStartLoading ? " loading" : ""));
            });
        }
    }
    void TearDown() override { g_bClosing = 0; }
    // Empties the log first, so the result holds the lines of this click alone.
    std::vector<std::string> Click(const char* key) {
        log.clear();
        navigator->NodeClick(key);
        return log;
    }

    // Declared before the navigator, whose callbacks write to it, and so destroyed after it.
    std::vector<std::string> log;
    std::unique_ptr<PageNavigator> navigator;
};

}  // namespace

TEST_F(PageNavigatorTest, EachNodeOpensItsCodeOnceAndAClickOnTheCurrentPageOnlyStopsAndResets) {
    struct Row {
        const char* key;
        std::vector<std::string> did;
        int16_t currentAfter;
    };
    // The rows run in order on one navigator, and each starts from the page the row before left.
    // The second "FTP Config" finds 600 current and opens nothing, while the second "Mail Config"
    // opens 6 again because other pages came between. Moving a row changes what the next ones
    // should do.
    const std::vector<Row> rows = {
        // The start left page 0 in front.
        {"System & Control", {"mode 1", "stop"}, 0},
        {"Mail Config", {"mode 1", "stop", "open 6"}, 6},
        {"FTP Config", {"mode 1", "stop", "open 600"}, 600},
        {"FTP Config", {"mode 1", "stop"}, 600},
        {"Message Config", {"mode 1", "stop", "open 601"}, 601},
        {"Warning Config", {"mode 1", "stop", "open 602"}, 602},
        {"Mail Config", {"mode 1", "stop", "open 6"}, 6},
        {"Camera Setting", {"mode 1", "stop", "open 1"}, 1},
        {"Manual Control", {"mode 1", "stop", "open 2"}, 2},
        {"Intelligent Config", {"mode 1", "stop", "hourglass current 2", "open 5", "pointer current 5"}, 5},
        {"Default Start Config", {"mode 1", "stop", "open 15 loading"}, 15},
        {"Group/User Config", {"mode 1", "stop", "open 13"}, 13},
        // The actions leave the page where it is.
        {"Save", {"mode 1", "stop", "Save"}, 13},
        {"MainViewer", {"mode 1", "stop", "MainViewer"}, 13},
        {"Exit", {"mode 1", "stop", "Exit"}, 13},
        // Keys compare exactly: a caption or another case is no key.
        {"System & Setting", {"mode 1", "stop"}, 13},
        {"exit", {"mode 1", "stop"}, 13},
        {"General Setting", {"mode 1", "stop", "open 14"}, 14},
        {"System & Control", {"mode 1", "stop", "open 0"}, 0},
    };
    for (const Row& row : rows) {
        EXPECT_THAT(Click(row.key), ElementsAreArray(row.did)) << row.key;
        EXPECT_EQ(navigator->iCurrentPage(), row.currentAfter) << row.key;
        EXPECT_FALSE(navigator->bDefaultStartLoading) << row.key;
    }
}

TEST_F(PageNavigatorTest, APageWithoutItsOpenerShowsItsEmptyFrameAndIsLoggedOnce) {
    // An empty function takes the opener away again, so 600 is treated like a code that was never
    // given one.
    navigator->SetOpener(600, {});
    EXPECT_THAT(Click("FTP Config"), ElementsAre("mode 1", "stop", "frame 6"));
    // The page becomes current although just its frame was shown, so a second click on it would
    // count as a click on the current page.
    EXPECT_EQ(navigator->iCurrentPage(), 600);
    EXPECT_THAT(Click("Export"), ElementsAre("mode 1", "stop", "frame 9"));
    EXPECT_EQ(navigator->iCurrentPage(), 9);
    const std::string text = appPath_.LogText();
    EXPECT_THAT(text, HasSubstr("page 600 is not part of this build"));
    EXPECT_THAT(text, HasSubstr("page 9 is not part of this build"));
    // The first and the last match are at the same place, so the message stands in the log exactly
    // once.
    EXPECT_EQ(text.find("page 9 "), text.rfind("page 9 "));
}

TEST_F(PageNavigatorTest, AFailingOpenerIsLoggedAndItsPageBecomesCurrentAllTheSame) {
    // Logs before it throws, which proves the opener was really entered.
    navigator->SetOpener(13, [this] {
        log.push_back("open 13");
        throw std::runtime_error("the user grid is gone");
    });
    EXPECT_THAT(Click("Group/User Config"), ElementsAre("mode 1", "stop", "open 13"));
    EXPECT_EQ(navigator->iCurrentPage(), 13);
    EXPECT_THAT(appPath_.LogText(), HasSubstr("Form_Initial - Tree_Function_List_NodeClick"));
    EXPECT_THAT(appPath_.LogText(), HasSubstr("the user grid is gone"));
    // The hourglass goes back even when the busy page fails.
    navigator->SetOpener(5, [] { throw std::runtime_error("no detection list"); });
    // No "open 5" line appears, since this opener throws at once. The pointer still comes back,
    // and page 5 is already current by then.
    EXPECT_THAT(Click("Intelligent Config"),
                ElementsAre("mode 1", "stop", "hourglass current 13", "pointer current 5"));
    // A failing stop keeps neither the others nor the dispatch from running.
    navigator->AddClickStop([] { throw std::runtime_error("timer gone"); });
    // Registered behind the stop that throws, so its line in the log shows that the remaining
    // stops still run.
    navigator->AddClickStop([this] { log.push_back("second stop"); });
    EXPECT_THAT(Click("Mail Config"), ElementsAre("mode 1", "stop", "second stop", "open 6"));
}

TEST_F(PageNavigatorTest, WhileTheProgramClosesAClickChangesNothingNotEvenTheTimers) {
    g_bClosing = 1;
    for (const char* key : {"Mail Config", "System & Control", "Save", "Exit"})
        EXPECT_THAT(Click(key), IsEmpty()) << key;
    // Still the page a new navigator begins with; not even the search mode was reset by the four
    // clicks.
    EXPECT_EQ(navigator->iCurrentPage(), 0);
    g_bClosing = 0;
    // The same navigator works again once the flag is cleared: the ignored clicks left nothing
    // behind, and "Mail Config" was not taken as current.
    EXPECT_THAT(Click("Mail Config"), ElementsAre("mode 1", "stop", "open 6"));
}

TEST_F(PageNavigatorTest, TheStartOpensTheStartUpLayoutPageEvenWhenItIsCurrent) {
    // Marks page 15 as current beforehand, the state in which a click would open nothing.
    navigator->SetCurrentPage(15);
    log.clear();
    navigator->OpenPage(15);
    // OpenPage skips the check for the current page. It is no click either, so neither the search
    // mode nor the stops are touched.
    EXPECT_THAT(log, ElementsAre("open 15 loading"));
    EXPECT_FALSE(navigator->bDefaultStartLoading);
}
