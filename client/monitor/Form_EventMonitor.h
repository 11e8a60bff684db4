// The event monitor: a borderless window over one whole monitor, on a
// nine-piece skin. Its upper band holds one video tile with the channel of
// an event (live, or played back), the "Channel Detail" grid and the
// recorder's map with a blinking device icon; below them the title strip
// of the lower area, the search panel when it is open, and the event
// lists: the live list of incoming events or the search results.
//
// One window per opening: the window and its EventMonitorModel are made at
// each showing after an unload and dropped at each unload (nothing is kept):
//
//   auto* w = new Form_EventMonitor(dravik, shell);
//   w->Form_Load();  // places, dresses, registers the window for events
//   w->show();
//   ... the return button (or Form_Unload and close()) unloads it, and the
//   window deletes itself once it closed.
//
// Each control carries the name of its control array as its object name
// and its element as the dynamic property "Index"; texts come from the
// dynamic property "tag" (ChangeLanguage).
#pragma once

#include "client/monitor/EventListTable.h"
#include "client/monitor/EventMonitorModel.h"
#include "client/monitor/HostMonitorRequests.h"
#include "client/viewer/ViewerPictures.h"
#include "common/runtime/clsEventCtrl.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;
class QTimeEdit;

namespace pellion {
class CPellionCtrl;
}

class Form_EventMonitor final : public QWidget,
                                public IEventReceiver,
                                private eventmonitor::EventMonitorView {
    Q_OBJECT

public:
    Form_EventMonitor(dravik::DravikControl& dravik, eventmonitor::EventMonitorShell& shell,
                      eventmonitor::EventMonitorModel::Seams seams = {}, QWidget* parent = nullptr);
    ~Form_EventMonitor() override;

    void Form_Load();
    // Stops the tile, clears the open flag and unregisters; the window then
    // closes and deletes itself.
    void Form_Unload();
    bool Loaded() const { return m_model.Loaded(); }

    // ---- public members
    void cmdEventLogSearch_Click(int16_t Index) { m_model.cmdEventLogSearch_Click(Index); }
    // A click on the current row of list Index.
    void gridEventList_Click(int16_t Index);
    void EventReceive(const std::string& triggerstr) override { m_model.EventReceive(triggerstr); }
    void CallEventPlay(int16_t Zelm_No, int16_t Zelm_CH, int32_t Zelm_TimeStamp) {
        m_model.CallEventPlay(Zelm_No, Zelm_CH, Zelm_TimeStamp);
    }
    void lbTitle_Click() { m_model.lbTitle_Click(); }
    void ChangeLanguage() { m_model.ChangeLanguage(); }
    bool bSearchPanel() const { return m_model.bSearchPanel; }
    // Fits an option button's or check box's caption (its box kept aside);
    // the tool tip holds the whole text.
    void CutStringforOption(QWidget* window, QWidget* control, const std::string& text, int16_t keepEnd);

    // ---- events
    void imgRetBtn_Click(int16_t Index);
    void imgRetBtn_MouseMove(int16_t Index);
    void ImageSkin_MouseMove(int16_t Index);
    void imgDevice_Click(int16_t) {}
    void Time_Event_Timer() { m_model.Time_Event_Timer(); }

    // ---- the controls
    eventmonitor::EventMonitorModel& Model() { return m_model; }
    pellion::CPellionCtrl* Video() const { return m_Video; }
    QLabel* ImageSkin(int k) const { return m_ImageSkin[size_t(k)]; }
    QLabel* imgRetBtn(int k) const { return m_imgRetBtn[size_t(k)]; }
    QLabel* imgMap() const { return m_imgMap; }
    QLabel* imgDevice() const { return m_imgDevice; }
    QLabel* lbTitle() const { return m_lbTitle; }
    QLabel* Image_Search() const { return m_Image_Search; }
    QGroupBox* frameDetail() const { return m_frameDetail; }
    QTableWidget* ChannelDetailGrid() const { return m_ChannelDetailGrid; }
    QFrame* frameEvent() const { return m_frameEvent; }
    QTableView* gridEventList(int k) const { return m_gridEventList[size_t(k)]; }
    eventmonitor::EventListTable* EventListModel(int k) const { return m_tables[size_t(k)].get(); }
    QCheckBox* chkSearch() const { return m_chkSearch; }
    QComboBox* cmbZelmNo() const { return m_cmbZelmNo; }
    QComboBox* cmb_EventType() const { return m_cmb_EventType; }
    QRadioButton* optEventLogSearch(int k) const { return m_optEventLogSearch[size_t(k)]; }
    QCheckBox* chkEventLogSearch(int k) const { return m_chkEventLogSearch[size_t(k)]; }
    QPushButton* cmdEventLogSearch() const { return m_cmdEventLogSearch; }
    QTimer& Time_Event() { return m_Time_Event; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- EventMonitorView
    void SetRecorderOptionCaption(const std::string& text) override;
    void FillRecorderList(const std::vector<std::string>& items) override;
    void PlaceWindow(int left, int top, int width, int height) override;
    void TakeLogoIcon() override;
    void Skin_Load() override;
    eventmonitor::LayoutInput SkinInput() override;
    void ApplyLayout(const eventmonitor::Layout& layout) override;
    void FillEventTypes(const std::vector<std::string>& items) override;
    void PlaceSearchPicture(float leftTwips) override;
    void SetUpEventLists(int32_t headerTwips,
                         const std::array<int32_t, eventmonitor::kEventColumns>& widthsTwips) override;
    int32_t EventListWidthPx() override;
    eventmonitor::Size DetailGridTwips() override;
    void SetUpDetailGrid(const eventmonitor::DetailGridPlan& plan) override;
    void SetDetailLabel(int row, const std::string& text) override;
    void SetSearchPickersToNow() override;
    void ApplyTagCaptions() override;
    void SetGridCharsets() override;
    void SetCaption(const std::string& text) override;
    void FitOptionCaptions(const std::array<std::string, 3>& texts, int16_t keepEnd) override;
    void SetTitle(const std::string& text) override;
    void SetChkSearch(bool ticked) override;
    void PlaceLists(const eventmonitor::Rect& place) override;
    void SetSearchPicture(int n) override;
    void ShowResultList(bool shown) override;
    void SelectFirstSearchItems() override;
    eventmonitor::SearchInput SearchCriteria() override;
    void EnableSearchCriterion(int index, bool enabled) override;
    void SetSearchPickers(int year, int month, int day, int hour, int minute, int second) override;
    void SetBusy(bool busy) override;
    void ShowInformation(const std::string& text) override;
    pellion::CPellionCtrl* Tile() override { return m_Video; }
    void CleanVideo() override;
    void SetDetailValue(int row, const std::string& text) override;
    bool LoadMapPicture(const std::string& path, std::string& why) override;
    void PaintMap() override;
    void ClearMap() override;
    eventmonitor::Size MapSize() override;
    void ShowDeviceIcon(bool shown) override;
    void PlaceDeviceIcon(float left, float top) override;
    void SetDeviceIconPicture(int n) override;

    void BuildSkin();
    void BuildBand();
    void BuildSearchPanel();
    void BuildLists();
    void LogError(const char* procedure, const std::string& description) const;

    // The recorder requests when the caller gives none: through the host.
    std::unique_ptr<eventmonitor::HostMonitorRequests> m_hostRequests;
    mainviewer::ImageList m_ImageList_Event;
    mainviewer::ImageList m_ImageList;
    mainviewer::ImageList m_ImageList_Search;
    eventmonitor::EventMonitorModel m_model;
    std::array<std::unique_ptr<eventmonitor::EventListTable>, 2> m_tables;
    std::array<eventmonitor::Size, eventmonitor::kSkinPieces> m_pictureSizes{};

    std::array<QLabel*, eventmonitor::kSkinPieces> m_ImageSkin{};
    pellion::CPellionCtrl* m_Video = nullptr;
    QLabel* m_imgMap = nullptr;
    QLabel* m_imgDevice = nullptr;
    QPixmap m_imgMapTmp;
    QGroupBox* m_frameDetail = nullptr;
    QTableWidget* m_ChannelDetailGrid = nullptr;
    QFrame* m_frameEvent = nullptr;
    QLabel* m_lbTitle = nullptr;
    QLabel* m_Image_Search = nullptr;
    QPushButton* m_cmdEventLogSearch = nullptr;
    std::array<QRadioButton*, 2> m_optEventLogSearch{};
    QComboBox* m_cmbZelmNo = nullptr;
    std::array<QCheckBox*, 2> m_chkEventLogSearch{};
    QDateEdit* m_DTPicker1Date = nullptr;  // DTPicker1(0)
    QTimeEdit* m_DTPicker1Time = nullptr;  // DTPicker1(1)
    QComboBox* m_cmb_EventType = nullptr;
    QCheckBox* m_chkSearch = nullptr;
    QLabel* m_frameSearchHistoryEvent = nullptr;
    std::array<QLabel*, 2> m_lbPlaybackTime{};
    std::array<QTableView*, 2> m_gridEventList{};
    std::array<QLabel*, 2> m_imgRetBtn{};

    // In the program's list of windows that take events while loaded.
    std::unique_ptr<ScopedEventReceiver> m_receiver;
    QTimer m_Time_Event;
};
