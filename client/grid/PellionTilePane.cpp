#include "client/grid/PellionTilePane.h"

#include "display/PellionCtrl.h"
#include "streaming/DravikControl.h"

namespace livegrid {

int32_t PellionTilePane::lCurrentChannel() const {
    return m_tile->lCurrentChannel();
}

void PellionTilePane::SetlCurrentChannel(int32_t channel) {
    m_tile->SetlCurrentChannel(channel);
}

void PellionTilePane::CleanVideo() {
    m_tile->CleanVideo();
}

void PellionTilePane::SetOsdColor(int32_t textR, int32_t textG, int32_t textB, int32_t backR, int32_t backG,
                                  int32_t backB) {
    m_tile->SetOsdColor(textR, textG, textB, backR, backG, backB);
}

void PellionTilePane::SetsOsdString(const std::string& text) {
    m_tile->SetsOsdString(QString::fromStdString(text));
}

void PellionTilePane::SetlOsdSize(int32_t points) {
    m_tile->SetlOsdSize(points);
}

bool PellionTilePane::bPtzMode() const {
    return m_tile->bPtzMode();
}

void PellionTilePane::SetbPtzMode(bool on) {
    m_tile->SetbPtzMode(on);
}

bool PellionTilePane::bDigiPTZ_On() const {
    return m_tile->bDigiPTZ_On();
}

void PellionTilePane::SetbDigiPTZ_On(bool on) {
    m_tile->SetbDigiPTZ_On(on);
}

bool PellionTilePane::bImageEnhanceOn() const {
    return m_tile->bImageEnhanceOn();
}

void PellionTilePane::SetbImageEnhanceOn(bool on) {
    m_tile->SetbImageEnhanceOn(on);
}

bool PellionTilePane::bImageKeepRatio() const {
    return m_tile->bImageKeepRatio();
}

void PellionTilePane::SetbImageKeepRatio(bool on) {
    m_tile->SetbImageKeepRatio(on);
}

void PellionTilePane::DrawVideoBorder(int32_t r, int32_t g, int32_t b) {
    m_tile->DrawVideoBorder(r, g, b);
}

std::string PellionTilePane::Tag() const {
    return m_tile->property("Tag").toString().toStdString();
}

void PellionTilePane::SetTag(const std::string& tag) {
    m_tile->setProperty("Tag", QString::fromStdString(tag));
}

void DravikLiveStreams::DisconnectVideo(int tile) {
    if (auto* t = m_tileOf(tile)) m_control.DisconnectVideo(t);
}

int32_t DravikLiveStreams::ConnectVideo(int tile, int32_t key, const StreamTarget& to) {
    auto* t = m_tileOf(tile);
    if (!t) return -1;
    return m_control.ConnectVideo(key, t, QString::fromStdString(to.address), to.httpPort, to.videoPort,
                                  QString::fromStdString(to.user), QString::fromStdString(to.password),
                                  to.channelId, 0, 0);
}

void DravikLiveStreams::PlayAudio(int tile, bool on) {
    if (auto* t = m_tileOf(tile)) m_control.PlayAudio(t, on);
}

void DravikLiveStreams::PlayAudio2(int tile, bool on) {
    if (auto* t = m_tileOf(tile)) m_control.PlayAudio2(t, on);
}

int32_t DravikLiveStreams::AudioStatus() const {
    return m_control.AudioStatus();
}

int32_t DravikLiveStreams::MotionDisplay(int tile) const {
    auto* t = m_tileOf(tile);
    return t ? m_control.MotionDisplay(t) : 0;
}

void DravikLiveStreams::SetMotionDisplay(int tile, int32_t show) {
    if (auto* t = m_tileOf(tile)) m_control.SetMotionDisplay(t, show);
}

void DravikLiveStreams::TakeSnapshot(int32_t key, int tile, const std::string& folder, std::string& baseName,
                                     int32_t format, int32_t count, int32_t spacing) {
    auto* t = m_tileOf(tile);
    if (!t) return;
    QString base = QString::fromStdString(baseName);
    m_control.TakeSnapshot(key, t, QString::fromStdString(folder), base, format, count, spacing);
    baseName = base.toStdString();
}

void DravikLiveStreams::SetPTZChannel(int32_t channel) {
    m_control.SetPTZChannel(channel);
}

}  // namespace livegrid
