// The overview window's widgets offscreen: the grids take the layout in
// pixels, the detail grid's headers span their rows, a click reaches the
// logic, the timer runs once at once and then every 10 seconds, and closing
// stops it and lets the logic go on without the window.
#include "client/overview/Form_OverView.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/client/service/ServiceTestSupport.h"

namespace {

using namespace overview;

struct NoTransport : mainviewer::StatusTransport {
    int sent = 0;
    std::string SendGeneralCGI(const ModuleCGI::Target&, const std::string&, const std::string&, int32_t&,
                               const std::string&, int32_t, int32_t, bool) override {
        ++sent;
        return {};
    }
    int32_t GetCGITransmitCommand(const ModuleCGI::Target&, int32_t, const std::string&, int32_t,
                                  int32_t) override {
        ++sent;
        return -1;
    }
};

struct NoResolver : NameResolver {
    void Resolve(const std::string&, std::function<void(const std::string&)>) override {}
};

class FormOverViewTest : public servicetest::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        Module_PublicFunction::SetLanguage(1);
    }
    NoTransport transport;
    NoResolver resolver;
    OverViewLogic logic{transport, resolver, Logger()};
};

TEST_F(FormOverViewTest, DrawsTheGridsPollsAndStopsWhenClosed) {
    for (int r : {0, 1, 2, 3}) {
        ZelmInfo& z = Recorder(r, "Zelm", 16);
        for (int c = 0; c < 16; ++c) z.sSub_CH_IP[size_t(c)] = "10.2.0." + std::to_string(c + 1);
    }
    QPointer<Form_OverView> form = new Form_OverView(logic);
    form->Form_Load();
    form->open();
    QTableWidget* info = form->Info(0);
    ASSERT_EQ(info->rowCount(), 4);
    ASSERT_EQ(info->columnCount(), 17);
    EXPECT_EQ(info->columnWidth(0), 615 / 15);
    EXPECT_EQ(info->columnWidth(1), 900 / 15);
    EXPECT_EQ(info->rowHeight(0), 915 / 15);
    EXPECT_EQ(info->font().pointSize(), 10);
    EXPECT_EQ(info->item(1, 0)->background().color(), QColor(200, 200, 200));
    EXPECT_EQ(info->item(2, 16)->text(), "16");

    QTableWidget* detail = form->Info(1);
    EXPECT_EQ(detail->columnSpan(0, 0), 4);
    EXPECT_EQ(detail->columnSpan(4, 0), 4);
    EXPECT_EQ(detail->columnSpan(1, 0), 1);
    EXPECT_EQ(detail->item(0, 0)->text(), "Zelm");

    // The first cycle runs right away, then every 10 s.
    EXPECT_TRUE(form->Timer_GetNVRStatus().isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return transport.sent == 4; }, 1000));
    EXPECT_EQ(form->Timer_GetNVRStatus().interval(), 10000);

    emit info->cellClicked(0, 1);
    EXPECT_EQ(logic.iSelectedZelm, 0);
    EXPECT_EQ(detail->item(6, 1)->text(), "10.2.0.1");

    form->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, 1000)) << "deleted when closed";
    EXPECT_FALSE(logic.Attached());
    EXPECT_FALSE(logic.Timer_GetNVRStatus_Timer());
}

TEST_F(FormOverViewTest, OpensWithoutAnyChannel) {
    Recorder(0, "CaddowVorn", 0);
    Form_OverView form(logic);
    form.Form_Load();
    EXPECT_EQ(form.Info(0)->rowCount(), 1);
    EXPECT_EQ(form.Info(0)->columnCount(), 1);
    EXPECT_EQ(form.Info(0)->item(0, 0)->text(), "1");
}

// The detail grid shows all its rows, the last one whole; the chosen cell
// of the overview grid keeps the colour of the state it shows.
TEST_F(FormOverViewTest, TheDetailShowsEveryRowAndTheChosenCellKeepsItsColour) {
    ZelmInfo& z = Recorder(0, "Zelm", 4);
    for (int c = 0; c < 4; ++c) z.sSub_CH_IP[size_t(c)] = "10.3.0." + std::to_string(c + 1);
    Form_OverView form(logic);
    form.Form_Load();
    form.show();
    QTableWidget* info = form.Info(0);
    const QPoint at = info->visualItemRect(info->item(0, 2)).center();
    QTest::mouseClick(info->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(info->item(0, 2)->isSelected());
    const QColor state = info->item(0, 2)->background().color();
    ASSERT_NE(state, info->palette().color(QPalette::Highlight));
    // Off the cell's text and inside its frame.
    const QPoint inside = info->visualItemRect(info->item(0, 2)).topLeft() + QPoint(6, 6);
    EXPECT_EQ(info->viewport()->grab().toImage().pixelColor(inside), state);

    QTableWidget* detail = form.Info(1);
    const int last = overview::kDetailRows - 1;
    EXPECT_LE(detail->rowViewportPosition(last) + detail->rowHeight(last), detail->viewport()->height());
    EXPECT_LE(QFontMetrics(detail->font()).height(), detail->rowHeight(last));
    EXPECT_EQ(detail->item(6, 1)->text(), "10.3.0.2");
}

}  // namespace
