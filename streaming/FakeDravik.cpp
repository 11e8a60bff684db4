#include "streaming/FakeDravik.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <filesystem>

#include "core/BMP_WriteFile24.h"
#include "display/PellionCtrl.h"
#include "streaming/Dravik.h"
#include "streaming/MotionGrid.h"

namespace dravik {
namespace {

QVariant TileArg(pellion::CPellionCtrl* tile) {
    return QVariant::fromValue(static_cast<QObject*>(tile));
}

bool PortOk(int port) {
    return port >= 1 && port <= 65535;
}

}  // namespace

FakeDravik::FakeDravik(QObject* parent) : DravikControl(parent) {}
FakeDravik::~FakeDravik() = default;

std::vector<FakeDravik::Call> FakeDravik::CallsOf(int id) const {
    std::vector<Call> out;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(out),
                 [id](const Call& c) { return c.id == id; });
    return out;
}

std::vector<int> FakeDravik::CallIds() const {
    std::vector<int> out;
    for (const Call& c : m_calls) out.push_back(c.id);
    return out;
}

void FakeDravik::Play(std::function<void(FakeDravik&)> play) {
    // Queued with this object as the context: dropped if it is gone by then.
    QMetaObject::invokeMethod(
        this, [this, play = std::move(play)] { play(*this); }, Qt::QueuedConnection);
}

void FakeDravik::NotifyTile(pellion::CPellionCtrl* tile, int eventId, int param) {
    QPointer<QObject> guard(tile);
    Play([guard, tile, eventId, param](FakeDravik& self) {
        // A tile whose binding ended meanwhile is not called any more.
        const bool bound = std::any_of(self.m_bindings.begin(), self.m_bindings.end(),
                                       [tile](const Binding& b) { return b.tile == tile && b.guard; });
        if (guard && bound) tile->NotifyEvent(eventId, param);
    });
}

std::vector<pellion::CPellionCtrl*> FakeDravik::Tiles() const {
    std::vector<pellion::CPellionCtrl*> out;
    for (const Binding& b : m_bindings)
        if (b.guard) out.push_back(b.tile);
    return out;
}

void FakeDravik::Log(int id, QVariantList args) const {
    m_calls.push_back({id, QString::fromLatin1(DravikMemberName(id)), std::move(args)});
    auto it = m_onCall.find(id);
    if (it == m_onCall.end()) return;
    auto* self = const_cast<FakeDravik*>(this);
    for (const auto& play : it->second) self->Play(play);
}

int FakeDravik::Result(int id, int fallback) const {
    auto it = m_results.find(id);
    return it == m_results.end() ? fallback : it->second;
}

QString FakeDravik::WriteStub(const QString& folder, const QString& fileName) const {
    const std::filesystem::path path =
        std::filesystem::path(folder.toStdString()) / (fileName.toStdString() + ".bmp");
    const int w = std::max(1, m_pictureSize.width()), h = std::max(1, m_pictureSize.height());
    std::vector<uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    // A gradient, so a reader can tell rows and columns apart.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 3];
            p[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
            p[2] = 128;
        }
    const QString text = QString::fromStdString(path.string());
    return BMP_WriteFile24(w, h, path, pixels.data()) == 0 ? text : QString();
}

void FakeDravik::Unbind(pellion::CPellionCtrl* tile) {
    auto it = std::find_if(m_bindings.begin(), m_bindings.end(),
                           [tile](const Binding& b) { return b.tile == tile; });
    if (it == m_bindings.end()) return;
    if (it->guard) it->tile->SetlCurrentChannel(it->savedChannel);
    m_bindings.erase(it);
}

// ---- video

int FakeDravik::ConnectVideo(int key, pellion::CPellionCtrl* tile, const QString& address, int httpPort,
                             int videoPort, const QString& user, const QString& password, int channelId,
                             int mode, int playbackId) {
    Log(1, {key, TileArg(tile), address, httpPort, videoPort, user, password, channelId, mode, playbackId});
    if (m_shut) return -1;
    const bool ok = tile && !address.isEmpty() && PortOk(videoPort) && (mode == 0 || mode == 1);
    const int result = Result(1, ok ? 1 : -1);
    if (result != 1 || !tile) return result;
    m_bindings.erase(
        std::remove_if(m_bindings.begin(), m_bindings.end(), [](const Binding& b) { return !b.guard; }),
        m_bindings.end());
    auto it = std::find_if(m_bindings.begin(), m_bindings.end(),
                           [tile](const Binding& b) { return b.tile == tile; });
    if (it == m_bindings.end())
        m_bindings.push_back({QPointer<QObject>(tile), tile, tile->lCurrentChannel()});
    tile->SetlCurrentChannel(key);
    for (int status : m_connectStatuses) NotifyTile(tile, 3, status);
    return result;
}

void FakeDravik::DisconnectVideo(pellion::CPellionCtrl* tile) {
    Log(2, {TileArg(tile)});
    Unbind(tile);
}

void FakeDravik::StopAllVideo() {
    Log(23, {});
    while (!m_bindings.empty()) Unbind(m_bindings.front().tile);
}

void FakeDravik::Shutdown() {
    Log(39, {});
    while (!m_bindings.empty()) Unbind(m_bindings.front().tile);
    m_shut = true;
}

int FakeDravik::PlaybackTime(pellion::CPellionCtrl* tile) const {
    Log(13, {TileArg(tile)});
    return Result(13, 0);
}

int FakeDravik::VideoWidth(pellion::CPellionCtrl* tile) const {
    Log(11, {TileArg(tile)});
    return Result(11, 0);
}

int FakeDravik::VideoHeight(pellion::CPellionCtrl* tile) const {
    Log(12, {TileArg(tile)});
    return Result(12, 0);
}

int FakeDravik::DrawVideoImage(pellion::CPellionCtrl* tile, QPaintDevice* target, int width, int height) {
    Log(14, {TileArg(tile), width, height});
    const bool bound = std::any_of(m_bindings.begin(), m_bindings.end(),
                                   [tile](const Binding& b) { return b.tile == tile && b.guard; });
    if (m_shut || !bound || !target || width <= 0 || height <= 0) return 0;
    QPainter p(target);
    p.fillRect(0, 0, width, height, QColor(128, 128, 128));
    return 1;
}

int FakeDravik::IsBusy() const {
    Log(55, {});
    return Result(55, 0);
}

int FakeDravik::TimeOutMSec() const {
    Log(20, {});
    return m_timeOutMs;
}

void FakeDravik::SetTimeOutMSec(int ms) {
    Log(20, {ms});
    m_timeOutMs = ms;
}

void FakeDravik::SetDatabasePath(const QString& path, const QString& sizes) {
    Log(38, {path, sizes});
    m_databasePath = path;
}

QString FakeDravik::DatabasePath() const {
    return m_databasePath;
}

// ---- audio

void FakeDravik::PlayAudio(pellion::CPellionCtrl* tile, bool on) {
    Log(16, {TileArg(tile), on});
}

void FakeDravik::PlayAudio2(pellion::CPellionCtrl* tile, bool on) {
    Log(32, {TileArg(tile), on});
}

int FakeDravik::AudioStatus() const {
    Log(17, {});
    return Result(17, -1);
}

// ---- snapshots and event pictures

void FakeDravik::TakeSnapshot(int key, pellion::CPellionCtrl* tile, const QString& folder, QString& baseName,
                              int format, int count, int spacing) {
    Log(24, {key, TileArg(tile), folder, baseName, format, count, spacing});
    if (m_shut || count <= 0) return;
    const bool bound = std::any_of(m_bindings.begin(), m_bindings.end(),
                                   [tile](const Binding& b) { return b.tile == tile && b.guard; });
    const QString base = baseName;
    if (!bound) {
        // No picture: the burst ends with the last index, its file missing.
        const QString missing =
            QString::fromStdString((std::filesystem::path(folder.toStdString()) /
                                    (base + "_" + QString::number(count) + ".bmp").toStdString())
                                       .string());
        Play([key, count, missing](FakeDravik& self) { emit self.OnGetSnapshot(key, count, missing); });
        return;
    }
    for (int i = 1; i <= count; ++i) {
        const QString path = WriteStub(folder, base + "_" + QString::number(i));
        Play([key, i, path](FakeDravik& self) { emit self.OnGetSnapshot(key, i, path); });
    }
}

bool FakeDravik::RequestEventPicture(int requestId, int globalChannel, const QString& folder,
                                     const QString& fileName, int format, int count, int spacing) {
    Log(30, {requestId, globalChannel, folder, fileName, format, count, spacing});
    if (m_shut || Result(30, 1) == 0) return false;
    const QString path = WriteStub(folder, fileName + "_1");
    if (path.isEmpty()) return false;
    Play([requestId, path](FakeDravik& self) { emit self.OnGetSnapshot(requestId, 1, path); });
    return true;
}

int FakeDravik::GetEventSnapshot(int globalChannel, const QString& address, int videoPort,
                                 const QString& user, const QString& password, int channelId, int eventTime,
                                 const QString& folder, const QString& fileName, int reserved) {
    Log(25, {globalChannel, address, videoPort, user, password, channelId, eventTime, folder, fileName,
             reserved});
    if (m_shut) return 0;
    // The result always follows, success or failure (a host waits for it).
    const QString path = Result(25, 1) != 0 ? WriteStub(folder, fileName) : QString();
    Play([globalChannel, path, eventTime](FakeDravik& self) {
        emit self.OnGetEventPictureResult(globalChannel, path, path.isEmpty() ? 0 : 1, eventTime);
    });
    return 0;
}

// ---- motion detection and analytics

void FakeDravik::SetMotionDetect(int globalChannel, int reserved, int step, int threshold, int sensitivity,
                                 int minCells, int holdOff, int maxInterval) {
    Log(4, {globalChannel, reserved, step, threshold, sensitivity, minCells, holdOff, maxInterval});
}

void FakeDravik::SetMotionCell(int& globalChannel, int row, int column, int value) {
    Log(5, {globalChannel, row, column, value});
}

int FakeDravik::MotionCell(int& globalChannel, int row, int column) const {
    Log(5, {globalChannel, row, column});
    // The last value put there.
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it)
        if (it->id == 5 && it->args.size() == 4 && it->args[0].toInt() == globalChannel &&
            it->args[1].toInt() == row && it->args[2].toInt() == column)
            return it->args[3].toInt();
    return 0;
}

void FakeDravik::StartMotionDetect(int globalChannel) {
    Log(6, {globalChannel});
}

int FakeDravik::OpenChannelStream(int& intelligentId, int globalChannel, const QString& address, int httpPort,
                                  int videoPort, const QString& user, QString& password, int channelId,
                                  int reserved1, int reserved2, int detectionMode) {
    Log(7, {intelligentId, globalChannel, address, httpPort, videoPort, user, password, channelId, reserved1,
            reserved2, detectionMode});
    return Result(7, 0);
}

int FakeDravik::ResetEvent(int globalChannel, int kind, std::array<int32_t, 3>& triggerId) {
    Log(40, {globalChannel, kind, QVariantList{triggerId[0], triggerId[1], triggerId[2]}});
    return Result(40, 0);
}

void FakeDravik::SetMotionDisplay(pellion::CPellionCtrl* tile, int show) {
    Log(18, {TileArg(tile), show});
}

int FakeDravik::MotionDisplay(pellion::CPellionCtrl* tile) const {
    Log(26, {TileArg(tile)});
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it)
        if (it->id == 18 && it->args[0].value<QObject*>() == static_cast<QObject*>(tile))
            return it->args[1].toInt();
    return 0;
}

int FakeDravik::MotionColumns(int& width, int& height) const {
    Log(45, {width, height});
    const MotionGrid grid = MotionGridOf(width, height);
    return Result(45, grid.Valid() ? grid.columns : -1);
}

int FakeDravik::MotionRows(int& width, int& height) const {
    Log(46, {width, height});
    const MotionGrid grid = MotionGridOf(width, height);
    return Result(46, grid.Valid() ? grid.rows : -1);
}

// ---- remote-host events, time zones

int FakeDravik::ConnectRemoteHost(const QString& address, int videoPort, const QString& user,
                                  QString& password) {
    Log(47, {address, videoPort, user, password});
    if (m_shut || address.isEmpty() || !PortOk(videoPort)) return -1;
    return Result(47, m_nextRemoteHost++);
}

int FakeDravik::UTCToLocalTime(int utcSeconds, int& zone, int& summer, int reserved) const {
    Log(36, {utcSeconds, zone, summer, reserved});
    return Result(36, m_zoneTime.UtcToLocal(utcSeconds, zone, summer));
}

int FakeDravik::IsSummerTime(int utcSeconds, int& zone) const {
    Log(37, {utcSeconds, zone});
    return Result(37, m_zoneTime.IsSummerTime(utcSeconds, zone));
}

// ---- PTZ channel, joystick and lens views

void FakeDravik::SetPTZChannel(int32_t globalChannel) {
    Log(41, {globalChannel});
    m_ptzChannel = globalChannel;
}

int32_t FakeDravik::PTZChannel() const {
    Log(41, {});
    return m_ptzChannel;
}

void FakeDravik::SetLensViewEnable(int on) {
    Log(50, {on});
}

void FakeDravik::SetPTZPanTiltRange(const QString& range) {
    Log(51, {range});
}

void FakeDravik::SetPTZContinuousMove(int on) {
    Log(49, {on});
}

void FakeDravik::SetLensViewMode(int mode) {
    Log(53, {mode});
}

QString FakeDravik::SetLensLayout(const QString& size, QString& lensText) {
    Log(52, {size, lensText});
    return lensText;
}

void FakeDravik::SetLensView(const QString& modeName, int viewIndex, int flag0, int flag1, int flag2) {
    Log(48, {modeName, viewIndex, flag0, flag1, flag2});
}

// ---- AVI

int FakeDravik::StartRecordAVI(pellion::CPellionCtrl* tile, const QString& folder, const QString& name,
                               int megabytes, QString* refusal) {
    Log(27, {TileArg(tile), folder, name, megabytes});
    const int result = Result(27, 1);
    if (result != 1 && refusal) *refusal = QStringLiteral("refused by the test");
    return result;
}

int FakeDravik::StopRecordAVI(pellion::CPellionCtrl* tile) {
    Log(28, {TileArg(tile)});
    return Result(28, 0);
}

int FakeDravik::StartConvertToAVI(const std::array<QString, 13>& values) {
    QVariantList list;
    for (const QString& v : values) list.push_back(v);
    Log(33, {list});
    return Result(33, -1);
}

int FakeDravik::StopConvertToAVI(int id) {
    Log(34, {id});
    return Result(34, -1);
}

}  // namespace dravik
