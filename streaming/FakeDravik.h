// A stand-in for the streaming control that host tests link instead of the
// real one: it keeps a log of every call by dispatch id with its arguments,
// answers with scripted results, plays scripted events and writes small
// stub bitmaps where the real control writes snapshots and event pictures.
// It opens no network connection and decodes nothing.
//
// What it does of the real control's contract, so hosts see what they rely
// on: a connected tile's lCurrentChannel is set to the key and given its
// earlier value back when the binding ends; a connect queues the scripted
// statuses to the tile (3 then 1 by default); a snapshot burst writes
// <folder>/<base>_<i>.bmp and fires OnGetSnapshot(key, i, path) for each,
// in order; RequestEventPicture writes <folder>/<name>_1.bmp and fires
// OnGetSnapshot(request id, 1, path); GetEventSnapshot writes
// <folder>/<name>.bmp and fires OnGetEventPictureResult(channel, path, 1,
// event time) (with SetResult(25, 0): "" and 0, as the real control on any
// failure); ConnectRemoteHost hands out ids from 1 (-1 for an empty address
// or a port outside 1..65535), and a test plays the recorder's events
// (OnRemoteHostEvent) itself; UTCToLocalTime and IsSummerTime answer from
// the recorders' zone rules, and MotionColumns and MotionRows the motion
// grid of the picture size, as the real control does. Every event is queued
// to the UI thread, never fired inside the call; after Shutdown every member
// is logged and does nothing.
#pragma once

#include <QPointer>
#include <QSize>
#include <QVariant>

#include <functional>
#include <map>
#include <vector>

#include "streaming/DravikControl.h"
#include "streaming/ZoneTime.h"

namespace dravik {

class FakeDravik final : public DravikControl {
    Q_OBJECT

public:
    // One logged call: the member's dispatch id, its canonical name and its
    // arguments in order (tiles as QObject*, by-reference values as passed).
    struct Call {
        int id;
        QString name;
        QVariantList args;
    };

    explicit FakeDravik(QObject* parent = nullptr);
    ~FakeDravik() override;

    // ---- the log
    const std::vector<Call>& Calls() const { return m_calls; }
    std::vector<Call> CallsOf(int id) const;
    // The dispatch ids in call order.
    std::vector<int> CallIds() const;
    void ClearCalls() { m_calls.clear(); }

    // ---- the script
    // The value members of that id return from now on (integer results;
    // ids 11 and 12 give the source size, 13 the playback time, 55 busy).
    void SetResult(int id, int value) { m_results[id] = value; }
    // The statuses a tile is sent after each accepted connect (id 3 of the
    // tile's notifications); {} sends none.
    void SetConnectStatuses(std::vector<int> statuses) { m_connectStatuses = std::move(statuses); }
    // Size of the stub pictures written (default 16 × 12).
    void SetPictureSize(QSize size) { m_pictureSize = size; }
    // Runs `play` on the UI thread after each later call of member `id`
    // (queued, like the real control's events).
    void OnCall(int id, std::function<void(FakeDravik&)> play) { m_onCall[id].push_back(std::move(play)); }
    // Queues `play` to the UI thread now.
    void Play(std::function<void(FakeDravik&)> play);
    // A tile notification, queued (for scripted statuses and video loss).
    void NotifyTile(pellion::CPellionCtrl* tile, int eventId, int param);
    // The tiles bound now, in connect order.
    std::vector<pellion::CPellionCtrl*> Tiles() const;

    // ---- the members
    int ConnectVideo(int key, pellion::CPellionCtrl* tile, const QString& address, int httpPort,
                     int videoPort, const QString& user, const QString& password, int channelId, int mode,
                     int playbackId) override;
    void DisconnectVideo(pellion::CPellionCtrl* tile) override;
    void StopAllVideo() override;
    void Shutdown() override;
    int PlaybackTime(pellion::CPellionCtrl* tile) const override;
    int VideoWidth(pellion::CPellionCtrl* tile) const override;
    int VideoHeight(pellion::CPellionCtrl* tile) const override;
    int DrawVideoImage(pellion::CPellionCtrl* tile, QPaintDevice* target, int width, int height) override;
    int IsBusy() const override;
    int TimeOutMSec() const override;
    void SetTimeOutMSec(int ms) override;
    void SetDatabasePath(const QString& path, const QString& sizes) override;
    QString DatabasePath() const override;
    void PlayAudio(pellion::CPellionCtrl* tile, bool on) override;
    void PlayAudio2(pellion::CPellionCtrl* tile, bool on) override;
    int AudioStatus() const override;
    void TakeSnapshot(int key, pellion::CPellionCtrl* tile, const QString& folder, QString& baseName,
                      int format, int count, int spacing) override;
    bool RequestEventPicture(int requestId, int globalChannel, const QString& folder, const QString& fileName,
                             int format, int count, int spacing) override;
    int GetEventSnapshot(int globalChannel, const QString& address, int videoPort, const QString& user,
                         const QString& password, int channelId, int eventTime, const QString& folder,
                         const QString& fileName, int reserved) override;
    void SetMotionDetect(int globalChannel, int reserved, int step, int threshold, int sensitivity,
                         int minCells, int holdOff, int maxInterval) override;
    void SetMotionCell(int& globalChannel, int row, int column, int value) override;
    int MotionCell(int& globalChannel, int row, int column) const override;
    void StartMotionDetect(int globalChannel) override;
    int OpenChannelStream(int& intelligentId, int globalChannel, const QString& address, int httpPort,
                          int videoPort, const QString& user, QString& password, int channelId, int reserved1,
                          int reserved2, int detectionMode) override;
    int ResetEvent(int globalChannel, int kind, std::array<int32_t, 3>& triggerId) override;
    void SetMotionDisplay(pellion::CPellionCtrl* tile, int show) override;
    int MotionDisplay(pellion::CPellionCtrl* tile) const override;
    int MotionColumns(int& width, int& height) const override;
    int MotionRows(int& width, int& height) const override;
    int ConnectRemoteHost(const QString& address, int videoPort, const QString& user,
                          QString& password) override;
    int UTCToLocalTime(int utcSeconds, int& zone, int& summer, int reserved) const override;
    int IsSummerTime(int utcSeconds, int& zone) const override;
    void SetPTZChannel(int32_t globalChannel) override;
    int32_t PTZChannel() const override;
    void SetLensViewEnable(int on) override;
    void SetPTZPanTiltRange(const QString& range) override;
    void SetPTZContinuousMove(int on) override;
    void SetLensViewMode(int mode) override;
    QString SetLensLayout(const QString& size, QString& lensText) override;
    void SetLensView(const QString& modeName, int viewIndex, int flag0, int flag1, int flag2) override;
    void SetPtzCommandSink(IPtzCommandSink* sink) override { m_ptzSink = sink; }
    IPtzCommandSink* PtzCommandSink() const { return m_ptzSink; }
    // 1 (accepted) unless scripted; a scripted refusal gives the reason
    // "refused by the test".
    int StartRecordAVI(pellion::CPellionCtrl* tile, const QString& folder, const QString& name, int megabytes,
                       QString* refusal = nullptr) override;
    int StopRecordAVI(pellion::CPellionCtrl* tile) override;
    int StartConvertToAVI(const std::array<QString, 13>& values) override;
    int StopConvertToAVI(int id) override;

private:
    struct Binding {
        QPointer<QObject> guard;
        pellion::CPellionCtrl* tile;
        int savedChannel;
    };
    // Logs the call (const members too) and queues the scripted plays of its id.
    void Log(int id, QVariantList args) const;
    int Result(int id, int fallback) const;
    // Writes a stub picture; the path written, or "" when it failed.
    QString WriteStub(const QString& folder, const QString& fileName) const;
    void Unbind(pellion::CPellionCtrl* tile);

    mutable std::vector<Call> m_calls;
    std::map<int, int> m_results;
    std::map<int, std::vector<std::function<void(FakeDravik&)>>> m_onCall;
    std::vector<int> m_connectStatuses{3, 1};
    QSize m_pictureSize{16, 12};
    std::vector<Binding> m_bindings;
    int m_timeOutMs = 2500;
    QString m_databasePath;
    int32_t m_ptzChannel = -1;
    IPtzCommandSink* m_ptzSink = nullptr;
    int m_nextRemoteHost = 1;
    bool m_shut = false;
    ZoneTime m_zoneTime;
};

}  // namespace dravik
