// What a host sees of the streaming control: every member and event, so
// that a host is written once against this interface and runs with the
// real control (Dravik) or with the call-logging stand-in its tests link
// (FakeDravik). Members keep their dispatch ids (DravikIds in Dravik.h);
// the aliases some callers use are inline here.
//
// Every member is called on the UI thread; events are emitted on that
// thread from queued deliveries, never from inside a member.
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

class QPaintDevice;

namespace pellion {
class CPellionCtrl;
}

namespace dravik {

class IPtzCommandSink;

class DravikControl : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~DravikControl() override = default;

    // ---- live and playback video (ids 1, 2, 23, 39, 13, 11, 12, 14, 55, 20, 38)
    virtual int ConnectVideo(int key, pellion::CPellionCtrl* tile, const QString& address, int httpPort,
                             int videoPort, const QString& user, const QString& password, int channelId,
                             int mode, int playbackId) = 0;
    virtual void DisconnectVideo(pellion::CPellionCtrl* tile) = 0;
    virtual void StopAllVideo() = 0;
    virtual void Shutdown() = 0;
    virtual int PlaybackTime(pellion::CPellionCtrl* tile) const = 0;
    virtual int VideoWidth(pellion::CPellionCtrl* tile) const = 0;
    virtual int VideoHeight(pellion::CPellionCtrl* tile) const = 0;
    virtual int DrawVideoImage(pellion::CPellionCtrl* tile, QPaintDevice* target, int width, int height) = 0;
    virtual int IsBusy() const = 0;
    virtual int TimeOutMSec() const = 0;
    virtual void SetTimeOutMSec(int ms) = 0;
    virtual void SetDatabasePath(const QString& path, const QString& sizes) = 0;
    virtual QString DatabasePath() const = 0;

    // ---- audio (ids 16, 32, 17)
    virtual void PlayAudio(pellion::CPellionCtrl* tile, bool on) = 0;
    virtual void PlayAudio2(pellion::CPellionCtrl* tile, bool on) = 0;
    virtual int AudioStatus() const = 0;

    // ---- snapshots and event pictures (ids 24, 30, 25)
    virtual void TakeSnapshot(int key, pellion::CPellionCtrl* tile, const QString& folder, QString& baseName,
                              int format, int count, int spacing) = 0;
    virtual bool RequestEventPicture(int requestId, int globalChannel, const QString& folder,
                                     const QString& fileName, int format, int count, int spacing) = 0;
    virtual int GetEventSnapshot(int globalChannel, const QString& address, int videoPort,
                                 const QString& user, const QString& password, int channelId, int eventTime,
                                 const QString& folder, const QString& fileName, int reserved) = 0;

    // ---- motion detection and analytics (ids 4, 5, 6, 7, 40, 18, 26, 45, 46)
    virtual void SetMotionDetect(int globalChannel, int reserved, int step, int threshold, int sensitivity,
                                 int minCells, int holdOff, int maxInterval) = 0;
    virtual void SetMotionCell(int& globalChannel, int row, int column, int value) = 0;
    virtual int MotionCell(int& globalChannel, int row, int column) const = 0;
    virtual void StartMotionDetect(int globalChannel) = 0;
    virtual int OpenChannelStream(int& intelligentId, int globalChannel, const QString& address, int httpPort,
                                  int videoPort, const QString& user, QString& password, int channelId,
                                  int reserved1, int reserved2, int detectionMode) = 0;
    virtual int ResetEvent(int globalChannel, int kind, std::array<int32_t, 3>& triggerId) = 0;
    virtual void SetMotionDisplay(pellion::CPellionCtrl* tile, int show) = 0;
    virtual int MotionDisplay(pellion::CPellionCtrl* tile) const = 0;
    virtual int MotionColumns(int& width, int& height) const = 0;
    virtual int MotionRows(int& width, int& height) const = 0;

    // ---- remote-host events, time zones (ids 47, 36, 37)
    virtual int ConnectRemoteHost(const QString& address, int videoPort, const QString& user,
                                  QString& password) = 0;
    int GetTimeZone(const QString& address, int videoPort, const QString& user, QString& password) {
        return ConnectRemoteHost(address, videoPort, user, password);
    }
    virtual int UTCToLocalTime(int utcSeconds, int& zone, int& summer, int reserved) const = 0;
    virtual int IsSummerTime(int utcSeconds, int& zone) const = 0;

    // ---- PTZ channel, joystick and lens views (ids 41, 48-53)
    virtual void SetPTZChannel(int32_t globalChannel) = 0;
    virtual int32_t PTZChannel() const = 0;
    virtual void SetLensViewEnable(int on) = 0;
    virtual void SetPTZPanTiltRange(const QString& range) = 0;
    void SetLensModeName(const QString& range) { SetPTZPanTiltRange(range); }
    virtual void SetPTZContinuousMove(int on) = 0;
    void SetLensMountType(int on) { SetPTZContinuousMove(on); }
    virtual void SetLensViewMode(int mode) = 0;
    virtual QString SetLensLayout(const QString& size, QString& lensText) = 0;
    QString SetLensPictureSize(const QString& size, QString& lensText) {
        return SetLensLayout(size, lensText);
    }
    virtual void SetLensView(const QString& modeName, int viewIndex, int flag0, int flag1, int flag2) = 0;
    // Where the joystick's PTZ actions go from now on (the host's PTZ
    // commands); nullptr: nowhere. The sink must outlive its use or be taken
    // back with nullptr.
    virtual void SetPtzCommandSink(IPtzCommandSink* sink) { (void)sink; }

    // ---- AVI (ids 27, 28, 33, 34)
    // 1 accepted, 0 refused; a refusal says why in `refusal`.
    virtual int StartRecordAVI(pellion::CPellionCtrl* tile, const QString& folder, const QString& name,
                               int megabytes, QString* refusal = nullptr) = 0;
    virtual int StopRecordAVI(pellion::CPellionCtrl* tile) = 0;
    virtual int StartConvertToAVI(const std::array<QString, 13>& values) = 0;
    virtual int StopConvertToAVI(int id) = 0;

signals:
    void OnIMDetect(int lChannelIndex, int lMode, int lAlarmPeakValue, int lAlarmPeakTimeInSec,
                    int lAlarmCntInInterval, int lIntervalStartTime);
    void OnIMDetectStart(int lChannelIndex, int lMode, int lTimeInSec, int lTriggerID);
    void OnGetEventPictureResult(int lID, const QString& szFullFilePath, int lResult, int lTimestamp);
    void OnGetSnapshot(int lID, int lIndex, const QString& szFullFilePath);
    void OnConvertToAVIResult(int lID, int lResult);
    void OnRemoteHostEvent(int lConnectionID, int lTime, int lEvent, int lAction, int lActionChannel,
                           int lActionTriggerID, int lChannel, int lValue);
};

}  // namespace dravik
