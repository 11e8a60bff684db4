// Database playback end to end offscreen: the player opened on a copied
// store (-mdb), the Playback Setting dialog checked, channel 02 chosen in a
// zone with summer time, OK; pictures come from the start time, the bar
// shows the gap, a double click seeks, fast play shows key pictures only,
// and the store is left as it was. The same path runs on a store that a
// recording wrote.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "player/app/CPlayerApp.h"
#include "player/engine/MDB.h"
#include "player/engine/MDBINFO.h"
#include "player/windows/CPasswordDlg.h"
#include "player/windows/CPlaybackSettingDlg.h"
#include "player/windows/CPlayerDlg.h"
#include "player/windows/PlayerTimeText.h"
#include "player/windows/PlayerVideoArea.h"
#include "player/windows/RecordBar.h"
#include "player/windows/SkinButton.h"
#include "tests/player/engine/AviTestFiles.h"
#include "tests/player/engine/MdbFixture.h"
#include "tests/player/engine/MdbWriteRig.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kStoreStart = 1700000000;
constexpr uint32_t kAfterGap = kStoreStart + 3600;
// Each stretch is the clip played this many times over: 40 s with a key
// frame every 2 s, enough key pictures to tell fast play from normal play.
constexpr int kStretchPasses = 10;

// A store's folder under the temporary folder, removed at the end.
struct PlaybackStoreFolder {
    explicit PlaybackStoreFolder(const std::string& name)
        : root(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(root);
    }
    ~PlaybackStoreFolder() { fs::remove_all(root); }
    std::string Path() const { return (root / "db").string(); }

    // Every file's size, time and bytes.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(root / "db")) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), {});
            files[e.path().string()] = std::to_string(e.last_write_time().time_since_epoch().count()) + ":" +
                                       std::to_string(bytes.size()) + ":" +
                                       std::to_string(std::hash<std::string>{}(bytes));
        }
        return files;
    }

    // The recorder's name and channel 2's name, as a recorder keeps them.
    static MdbInfoRecord Names(MdbInfoChannel* door) {
        std::snprintf(door->name, sizeof door->name, "Door");
        door->id = 2;
        MdbInfoRecord info;
        std::snprintf(info.server, sizeof info.server, "Lobby");
        info.count = 1;
        info.channels = door;
        return info;
    }

    testclips::Clip clip = avitest::LoadClip(testclips::kClipH264);
    fs::path root;
};

// A copied store: channel 1 once, channel 2 ("Door") twice an hour apart.
struct CopiedStore : PlaybackStoreFolder {
    // `password`: the store is protected by it.
    explicit CopiedStore(const char* password = nullptr) : PlaybackStoreFolder("player-mdb") {
        mdbfix::Store store(root / "db", 3, password != nullptr ? 1 : 0, false);
        auto frames = [&](uint32_t base) {
            std::vector<mdbfix::FrameSpec> video;
            for (int pass = 0; pass < kStretchPasses; ++pass)
                for (const auto& f : clip.frames) {
                    const uint32_t ms = pass * clip.DurationMs() + f.timeMs;
                    video.push_back({ms % 1000, base + ms / 1000, static_cast<uint32_t>(f.data.size()),
                                     static_cast<uint8_t>(f.key ? 1 : 17), &f.data});
                }
            return video;
        };
        store.WriteTree(1, MDB_MEDIA_VIDEO, 4, store.WriteData(frames(kStoreStart)));
        auto two = frames(kStoreStart);
        const auto later = frames(kAfterGap);
        two.insert(two.end(), later.begin(), later.end());
        store.WriteTree(2, MDB_MEDIA_VIDEO, 4, store.WriteData(two));
        store.SaveStart();
        MdbInfoChannel door;
        const MdbInfoRecord info = Names(&door);
        char text[MDBINFO_TEXT_MAX];
        uint32_t length = sizeof text;
        MDB_WriteUserData(text, &length, &info);
        std::ofstream(root / "db" / "USERDATA", std::ios::binary).write(text, length);
        if (password != nullptr) {
            uint8_t digest[16];
            DIGEST(password, digest);
            std::ofstream(root / "db" / "DIGEST", std::ios::binary)
                .write(reinterpret_cast<char*>(digest), 16);
        }
    }
};

// A store a recording wrote: channel 2 recorded from kStoreStart and again
// from kAfterGap through a write session of the manager, the names given
// to it, then the folder copied away as from a recorder's disk.
struct RecordedStore : PlaybackStoreFolder {
    RecordedStore() : PlaybackStoreFolder("player-recorded") {
        mdbtest::Env env;
        {
            mdbwrite::WriteRig rig(env, {1, 0, 1});
            for (const uint32_t base : {kStoreStart, kAfterGap}) {
                EXPECT_EQ(rig.Open(2, 4).result, 0);
                for (int pass = 0; pass < kStretchPasses; ++pass)
                    for (const auto& f : clip.frames) {
                        const int64_t ms = int64_t{base} * 1000 + pass * clip.DurationMs() + f.timeMs;
                        rig.SetMs(ms);
                        rig.Video(ms, f.key, MEDIA_CODEC_H264, f.data);
                    }
                rig.Settle();
                EXPECT_EQ(rig.Stop(2).id, MDB_Ack_StopWrite);
            }
            MdbInfoChannel door;
            EXPECT_EQ(rig.Ask(MDB_Req_WriteInfo, Names(&door)).id, MDB_Ack_WriteInfo);
            rig.Close();
        }
        fs::create_directories(root);
        fs::copy(env.Dir("w"), root / "db", fs::copy_options::recursive);
    }
};

void OmbrelArgs(CPlayerApp& app, const std::string& path) {
    const char* argv[] = {"Ombrel", "-mdb", path.c_str()};
    app.ParseCommandLine(3, argv);
}

bool WaitShownFrom(CPlayerApp& app, PlayerVideoArea* video, uint32_t from, uint32_t to) {
    const uint64_t before = video->PicturesComposed();
    return QTest::qWaitFor(
        [&] {
            const uint32_t t = app.State().shownTime.load();
            return video->PicturesComposed() >= before + 2 && t >= from && t <= to;
        },
        15000);
}

// The player opened on a store (-mdb), its window 800 x 600.
struct OmbrelOnStore {
    explicit OmbrelOnStore(const std::string& path) : window(Parsed(app, path)) {
        window.resize(800, 600);
        window.show();
    }
    static CPlayerApp& Parsed(CPlayerApp& app, const std::string& path) {
        OmbrelArgs(app, path);
        return app;
    }
    CPlayerApp app;
    CPlayerDlg window;
};

// The bar spans channel 2's recordings and shows the hour without any.
void ExpectBarShowsTheGap(CPlayerDlg& window) {
    RecordBar* bar = window.RecordTimeBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->View().start, kStoreStart);
    EXPECT_GE(bar->View().end, kAfterGap);
    const QImage shown = bar->grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, shown.height() / 2), QColor(125, 125, 125));
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::white));
}

// Check lists `channels`, "02 Door" at `row` is chosen in zone 20 with
// summer time and a start after the gap, OK: pictures come from there and
// the bar shows the gap.
void PlayDoorAfterTheGap(OmbrelOnStore& player, const QStringList& channels, int row) {
    CPlayerApp& app = player.app;
    CPlayerDlg& window = player.window;
    const uint32_t start = kAfterGap;
    window.OpenFromCommandLine();
    auto* dialog = qobject_cast<CPlaybackSettingDlg*>(window.OpenDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->OkButton()->isEnabled());

    dialog->Check();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->ChannelList()->count() == channels.size(); }, 10000));
    ASSERT_NE(dialog->Message(), nullptr);
    EXPECT_EQ(dialog->Message()->text(), QStringLiteral("Get Media Database Success!!"));
    dialog->Message()->accept();
    EXPECT_EQ(dialog->ServerText()->text(), QStringLiteral("Lobby"));
    for (int i = 0; i < channels.size(); ++i) EXPECT_EQ(dialog->ChannelList()->itemText(i), channels[i]);

    dialog->ChannelList()->setCurrentIndex(row);
    dialog->ZoneList()->setCurrentIndex(19);
    dialog->SummerBox()->setChecked(true);
    dialog->SelectionChanged();
    const QString first = QString::fromStdString(PlayerTimeText(kStoreStart, 20, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->FirstText()->text() == first; }, 10000));
    EXPECT_TRUE(dialog->OkButton()->isEnabled());

    const QDateTime local = QDateTime::fromSecsSinceEpoch(PlayerLocalSeconds(start, 20, 1), Qt::UTC);
    dialog->StartDate()->setDate(local.date());
    dialog->StartTime()->setTime(local.time());
    dialog->OkButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.OpenDialog() == nullptr; }, 10000))
        << "the dialog closes once the bar's map came";
    // The first labels already read in the chosen zone.
    EXPECT_EQ(window.BeginLabel()->text().toStdString(),
              "Begin Time: " + PlayerTimeText(window.RecordTimeBar()->View().start, 20, 1));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Playing from Server: Lobby, CH02: Door"));
    EXPECT_EQ(app.State().timeZone.load(), 20);
    EXPECT_EQ(app.State().summerTime.load(), 1);
    ASSERT_TRUE(WaitShownFrom(app, window.VideoArea(), start, start + 5));
    ExpectBarShowsTheGap(window);
    // The audio button shows the sound on, and the output plays it.
    EXPECT_TRUE(window.Button(kBtnAudio)->AlternateShown());
    EXPECT_GE(app.Engine().AudioInstance(), 0);
    EXPECT_FALSE(window.Button(kBtnOsd)->DisabledShown()) << "the OSD button takes clicks";
}

TEST(DatabasePlayback, ChooseChannelZoneAndStartThenSeekOnTheBar) {
    CopiedStore store;
    const auto before = store.Snapshot();
    {
        OmbrelOnStore player(store.Path());
        CPlayerApp& app = player.app;
        CPlayerDlg& window = player.window;
        ASSERT_NO_FATAL_FAILURE(PlayDoorAfterTheGap(player, {"01", "02 Door"}, 1));

        RecordBar* bar = window.RecordTimeBar();
        // The window laid out for a database: its labels name the bar's span.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.BeginLabel()->isVisible() && window.BeginLabel()->text().contains("2023"); },
            5000));
        EXPECT_TRUE(window.BeginLabel()->text().startsWith(QStringLiteral("Begin Time: ")));
        EXPECT_TRUE(window.EndLabel()->text().startsWith(QStringLiteral("End Time: ")));
        EXPECT_GE(bar->geometry().top(), window.VideoArea()->geometry().bottom())
            << "the bar lies under the picture";

        // A double click at the left end plays the first stretch.
        QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(0, bar->height() / 2));
        EXPECT_TRUE(WaitShownFrom(app, window.VideoArea(), kStoreStart, kStoreStart + 5));

        // The OSD button writes into the pictures: an opaque red box at the top left.
        app.osd.backgroundColour = 0xFF0000;
        window.Button(kBtnOsd)->click();
        EXPECT_TRUE(app.State().osdOn.load());
        EXPECT_TRUE(window.Button(kBtnOsd)->AlternateShown());
        const uint64_t composed = window.VideoArea()->PicturesComposed();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window.VideoArea()->PicturesComposed() > composed + 1; }, 10000));
        EXPECT_EQ(window.VideoArea()->Surface().pixelColor(0, 0), QColor(255, 0, 0));

        // The audio button and the output agree: off, then on again.
        window.Button(kBtnAudio)->click();
        EXPECT_FALSE(window.Button(kBtnAudio)->AlternateShown());
        EXPECT_EQ(app.Engine().AudioInstance(), -1);
        window.Button(kBtnAudio)->click();
        EXPECT_TRUE(window.Button(kBtnAudio)->AlternateShown());
        EXPECT_GE(app.Engine().AudioInstance(), 0);

        // A selection dragged near the end zooms into the last 1024 s.
        const int w = bar->width(), y = bar->height() / 2;
        const uint32_t last = bar->View().end;
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(w - 40, y));
        QTest::mouseMove(bar, QPoint(w - 2, y));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(w - 2, y));
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->View().start == last - 1024; }, 10000));
        EXPECT_EQ(bar->View().end, last);
        EXPECT_TRUE(WaitShownFrom(app, window.VideoArea(), last - 1024, last))
            << "the play time left the view: playback goes to it";
        EXPECT_EQ(bar->View().start, last - 1024) << "and the view stays";

        // Normal play shows the pictures between key frames too; the window's
        // fast forward pressed up to 8x shows key pictures only, moving on.
        const PlayerState& state = app.State();
        const uint64_t shown = state.picturesShown, keys = state.keyPicturesShown;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (state.picturesShown - shown) - (state.keyPicturesShown - keys) >= 3; }, 10000));
        for (int i = 0; i < 3; ++i) window.Button(kBtnFastForward)->click();
        EXPECT_EQ(state.speed.load(), 8);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return window.SpeedLabel()->text() == QStringLiteral("8x"); }, 5000));
        const uint32_t pressed = state.shownTime;
        // Pictures on their way at the press come first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.shownTime >= pressed + 4; }, 10000));
        const uint64_t fastShown = state.picturesShown, fastKeys = state.keyPicturesShown;
        const uint32_t from = state.shownTime;
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.picturesShown >= fastShown + 4; }, 10000));
        EXPECT_EQ(state.picturesShown - fastShown, state.keyPicturesShown - fastKeys);
        EXPECT_GE(state.shownTime, from + 6) << "the key pictures are two seconds apart";
        window.OnExit();
    }
    EXPECT_EQ(store.Snapshot(), before) << "playback leaves the copied store as it was";
}

TEST(DatabasePlayback, AStoreARecordingWrotePlaysTheSameWay) {
    RecordedStore store;
    const auto before = store.Snapshot();
    {
        OmbrelOnStore player(store.Path());
        ASSERT_NO_FATAL_FAILURE(PlayDoorAfterTheGap(player, {"02 Door"}, 0));
        player.window.OnExit();
    }
    EXPECT_EQ(store.Snapshot(), before);
}

// Channel 1 recorded for 40 s from kStoreStart in blocks of 2 s (the clip's
// ten frames from a key frame), each block in a data file and a level-0
// index file of its own, under one top file; then one kind of damage done
// to block kDamaged.
constexpr uint32_t kBlockSeconds = 2;
constexpr uint32_t kBlocks = 20;
constexpr uint32_t kDamaged = 8;
struct DamagedStore : PlaybackStoreFolder {
    explicit DamagedStore(const std::function<void(mdbfix::Store&, uint32_t)>& damage)
        : PlaybackStoreFolder("player-damaged") {
        mdbfix::Store store(root / "db", 3, 0, false);
        std::vector<mdbfix::FrameSpec> video;
        const uint32_t perBlock = static_cast<uint32_t>(clip.frames.size()) / 2;
        for (uint32_t block = 0; block < kBlocks; ++block)
            for (uint32_t f = 0; f < perBlock; ++f) {
                const auto& frame = clip.frames[(block % 2) * perBlock + f];
                const uint32_t ms = block * kBlockSeconds * 1000 + f * 200;
                video.push_back({ms % 1000, kStoreStart + ms / 1000, static_cast<uint32_t>(frame.data.size()),
                                 static_cast<uint8_t>(frame.key ? 1 : 17), &frame.data});
            }
        // Data files 1 to 20, level-0 files 21 to 40, the top file 41.
        const uint32_t top = store.WriteTree(1, MDB_MEDIA_VIDEO, 4, store.WriteData(video, perBlock),
                                             {perBlock, 1, 1705, 409});
        store.SaveStart();
        damage(store, top);
    }
};

using StoreDamage = std::function<void(mdbfix::Store&, uint32_t top)>;
constexpr uint32_t kDamagedData = 0x10001 + kDamaged;
constexpr uint32_t kDamagedIndex = 0x10001 + kBlocks + kDamaged;

// Plays channel 01 from the block before the damaged one: the user is told,
// in the string table's language, that part of the recording cannot be read,
// and the pictures after the damage still come.
void ExpectToldAndPlayedOn(const StoreDamage& damage) {
    const std::string text = Module_PublicFunction::GetLangText(820);
    ASSERT_NE(text, "-");
    DamagedStore store(damage);
    OmbrelOnStore player(store.Path());
    CPlayerApp& app = player.app;
    CPlayerDlg& window = player.window;
    window.OpenFromCommandLine();
    auto* dialog = qobject_cast<CPlaybackSettingDlg*>(window.OpenDialog());
    ASSERT_NE(dialog, nullptr);
    dialog->Check();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->ChannelList()->count() == 1; }, 10000));
    EXPECT_EQ(dialog->Message()->text(), QStringLiteral("Get Media Database Success!!"));
    dialog->Message()->accept();
    dialog->ZoneList()->setCurrentIndex(19);
    dialog->SummerBox()->setChecked(false);
    dialog->SelectionChanged();
    const QString first = QString::fromStdString(PlayerTimeText(kStoreStart, 20, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->FirstText()->text() == first; }, 10000));
    const uint32_t damaged = kStoreStart + kDamaged * kBlockSeconds;
    const QDateTime local =
        QDateTime::fromSecsSinceEpoch(PlayerLocalSeconds(damaged - kBlockSeconds, 20, 0), Qt::UTC);
    dialog->StartDate()->setDate(local.date());
    dialog->StartTime()->setTime(local.time());
    dialog->OkButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.OpenDialog() == nullptr; }, 10000));
    ASSERT_TRUE(WaitShownFrom(app, window.VideoArea(), damaged - kBlockSeconds, damaged - 1));

    EXPECT_TRUE(QTest::qWaitFor([&] { return window.ReadFailureMessage() != nullptr; }, 5000))
        << "the user is told";
    if (QMessageBox* box = window.ReadFailureMessage()) {
        EXPECT_EQ(box->text().toStdString(), text);
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        box->accept();
    }
    EXPECT_TRUE(WaitShownFrom(app, window.VideoArea(), damaged + kBlockSeconds, damaged + 3 * kBlockSeconds))
        << "what follows plays";
    window.OnExit();
}

TEST(DatabasePlayback, ADataFileCutOrMissingIsToldAndPlaybackGoesOnPastIt) {
    {
        SCOPED_TRACE("cut");
        ExpectToldAndPlayedOn(
            [](mdbfix::Store& s, uint32_t) { fs::resize_file(s.FileOf(kDamagedData), 100); });
    }
    SCOPED_TRACE("missing");
    ExpectToldAndPlayedOn([](mdbfix::Store& s, uint32_t) { fs::remove(s.FileOf(kDamagedData)); });
}

TEST(DatabasePlayback, ADamagedIndexTreeIsToldAndPlaybackGoesOnPastIt) {
    {
        SCOPED_TRACE("a leaf claiming 50,000 used bytes");
        ExpectToldAndPlayedOn([](mdbfix::Store& s, uint32_t) {
            std::vector<uint8_t> v(4);
            mdbfix::Le32(v.data(), 50000);
            mdbfix::Patch(s.FileOf(kDamagedIndex), 8 + 24 + 16, v);
        });
    }
    SCOPED_TRACE("an index node pointing at its own file");
    ExpectToldAndPlayedOn([](mdbfix::Store& s, uint32_t top) {
        std::vector<uint8_t> v(4);
        mdbfix::Le32(v.data(), top);
        mdbfix::Patch(s.FileOf(top), mdbfix::kBlock + 24 + 24 * kDamaged + 16, v);
    });
}

TEST(DatabasePlayback, AProtectedStoreAsksItsPasswordOnceAndAMissingFolderIsNotMade) {
    CopiedStore store("geheim");
    CPlayerApp app;
    OmbrelArgs(app, store.Path());
    CPlayerDlg window(app);
    window.show();
    window.OpenFromCommandLine();
    auto* dialog = qobject_cast<CPlaybackSettingDlg*>(window.OpenDialog());
    ASSERT_NE(dialog, nullptr);
    dialog->Check();
    ASSERT_TRUE(dialog->PasswordDialog()->isVisible());
    EXPECT_TRUE(dialog->PasswordDialog()->Edit()->text().isEmpty());
    dialog->PasswordDialog()->Edit()->setText(QStringLiteral("wrong"));
    dialog->PasswordDialog()->accept();
    ASSERT_NE(dialog->Message(), nullptr);
    EXPECT_EQ(dialog->Message()->text(), QStringLiteral("Incorrect password !!"));
    dialog->Message()->accept();

    dialog->Check();
    ASSERT_TRUE(dialog->PasswordDialog()->isVisible());
    dialog->PasswordDialog()->Edit()->setText(QStringLiteral("geheim"));
    QTest::keyClick(dialog->PasswordDialog()->Edit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->FirstText()->text().isEmpty(); }, 10000));
    EXPECT_FALSE(dialog->PasswordDialog()->isVisible()) << "the selection's mount reused the password";

    const fs::path missing = store.root / "missing";
    dialog->PathEdit()->setText(QString::fromStdString(missing.string()));
    dialog->Check();
    QTest::qWait(100);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(dialog->ChannelList()->count(), 0);
    EXPECT_FALSE(dialog->OkButton()->isEnabled());
    dialog->reject();
}

TEST(DatabasePlayback, EscapeWhileLoadingLeavesThePlayerStopped) {
    CopiedStore store;
    CPlayerApp app;
    OmbrelArgs(app, store.Path());
    CPlayerDlg window(app);
    window.show();
    window.OpenFromCommandLine();
    auto* dialog = qobject_cast<CPlaybackSettingDlg*>(window.OpenDialog());
    ASSERT_NE(dialog, nullptr);
    dialog->Check();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->FirstText()->text().isEmpty(); }, 10000));
    dialog->OkButton()->click();  // the pickers hold the first time
    ASSERT_TRUE(dialog->LoadingDialog()->isVisible());
    QTest::keyClick(dialog->LoadingDialog(), Qt::Key_Escape);
    QTest::qWait(300);  // the bar's map arrives and is ignored
    EXPECT_EQ(window.OpenDialog(), dialog) << "the setting dialog stays usable";
    EXPECT_EQ(app.Engine().Group(), -1) << "nothing started";
    EXPECT_TRUE(dialog->OkButton()->isEnabled());

    // Browse hands back the folder with a separator.
    dialog->Browse();
    auto* chooser = dialog->findChild<QFileDialog*>();
    ASSERT_NE(chooser, nullptr);
    // Only a folder that exists can be chosen.
    auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = chooser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(name && buttons);
    QPushButton* choose = buttons->button(QDialogButtonBox::Open);
    ASSERT_NE(choose, nullptr);
    for (const auto& [path, enabled] : {std::pair{store.root / "db", true},
                                        {store.root / "missing", false},
                                        {store.root / "db" / "USERDATA", false}}) {
        name->setText(QString::fromStdString(path.string()));
        EXPECT_EQ(choose->isEnabled(), enabled) << path;
    }
    emit chooser->fileSelected(QString::fromStdString(store.root.string()));
    EXPECT_EQ(dialog->PathEdit()->text(), QString::fromStdString(store.root.string() + "/"));
    chooser->reject();
    dialog->reject();
}

}  // namespace
