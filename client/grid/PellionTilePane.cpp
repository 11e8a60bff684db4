#include "client/grid/PellionTilePane.h"

#include "display/PellionCtrl.h"
#include "streaming/DravikControl.h"

#include <utility>

namespace livegrid {

void PellionTilePane::Bind(pellion::CPellionCtrl* tile) {
    m_tile = tile;
    if (!m_tile) return;
    const Kept kept = std::exchange(m_kept, {});
    m_tile->SetlCurrentChannel(kept.channel);
    if (kept.osdPosition) m_tile->SetlOsdPosition(*kept.osdPosition);
    if (kept.osdBkTrans) m_tile->SetbOsdBkTrans(*kept.osdBkTrans);
    if (const auto& c = kept.osdColour)
        m_tile->SetOsdColor((*c)[0], (*c)[1], (*c)[2], (*c)[3], (*c)[4], (*c)[5]);
    if (kept.osdString) SetsOsdString(*kept.osdString);
    if (kept.osdSize) m_tile->SetlOsdSize(*kept.osdSize);
    if (kept.ptzMode) m_tile->SetbPtzMode(*kept.ptzMode);
    if (kept.digiPtz) m_tile->SetbDigiPTZ_On(*kept.digiPtz);
    if (kept.enhance) m_tile->SetbImageEnhanceOn(*kept.enhance);
    if (kept.keepRatio) m_tile->SetbImageKeepRatio(*kept.keepRatio);
    if (const auto& b = kept.border) m_tile->DrawVideoBorder((*b)[0], (*b)[1], (*b)[2]);
    if (kept.tag) SetTag(*kept.tag);
}

int32_t PellionTilePane::lCurrentChannel() const {
    return m_tile ? m_tile->lCurrentChannel() : m_kept.channel;
}

void PellionTilePane::SetlCurrentChannel(int32_t channel) {
    if (!m_tile) {
        m_kept.channel = channel;
        return;
    }
    m_tile->SetlCurrentChannel(channel);
}

void PellionTilePane::CleanVideo() {
    if (m_tile) m_tile->CleanVideo();
}

void PellionTilePane::SetOsdColor(int32_t textR, int32_t textG, int32_t textB, int32_t backR, int32_t backG,
                                  int32_t backB) {
    if (!m_tile) {
        m_kept.osdColour = {textR, textG, textB, backR, backG, backB};
        return;
    }
    m_tile->SetOsdColor(textR, textG, textB, backR, backG, backB);
}

void PellionTilePane::SetsOsdString(const std::string& text) {
    if (!m_tile) {
        m_kept.osdString = text;
        return;
    }
    m_tile->SetsOsdString(QString::fromStdString(text));
}

void PellionTilePane::SetlOsdSize(int32_t points) {
    if (!m_tile) {
        m_kept.osdSize = points;
        return;
    }
    m_tile->SetlOsdSize(points);
}

void PellionTilePane::SetlOsdPosition(int32_t position) {
    if (!m_tile) {
        m_kept.osdPosition = position;
        return;
    }
    m_tile->SetlOsdPosition(position);
}

void PellionTilePane::SetbOsdBkTrans(bool on) {
    if (!m_tile) {
        m_kept.osdBkTrans = on;
        return;
    }
    m_tile->SetbOsdBkTrans(on);
}

bool PellionTilePane::bPtzMode() const {
    return m_tile ? m_tile->bPtzMode() : m_kept.ptzMode.value_or(false);
}

void PellionTilePane::SetbPtzMode(bool on) {
    if (!m_tile) {
        m_kept.ptzMode = on;
        return;
    }
    m_tile->SetbPtzMode(on);
}

bool PellionTilePane::bDigiPTZ_On() const {
    return m_tile ? m_tile->bDigiPTZ_On() : m_kept.digiPtz.value_or(false);
}

void PellionTilePane::SetbDigiPTZ_On(bool on) {
    if (!m_tile) {
        m_kept.digiPtz = on;
        return;
    }
    m_tile->SetbDigiPTZ_On(on);
}

bool PellionTilePane::bImageEnhanceOn() const {
    return m_tile ? m_tile->bImageEnhanceOn() : m_kept.enhance.value_or(false);
}

void PellionTilePane::SetbImageEnhanceOn(bool on) {
    if (!m_tile) {
        m_kept.enhance = on;
        return;
    }
    m_tile->SetbImageEnhanceOn(on);
}

bool PellionTilePane::bImageKeepRatio() const {
    return m_tile ? m_tile->bImageKeepRatio() : m_kept.keepRatio.value_or(false);
}

void PellionTilePane::SetbImageKeepRatio(bool on) {
    if (!m_tile) {
        m_kept.keepRatio = on;
        return;
    }
    m_tile->SetbImageKeepRatio(on);
}

void PellionTilePane::DrawVideoBorder(int32_t r, int32_t g, int32_t b) {
    if (!m_tile) {
        m_kept.border = {r, g, b};
        return;
    }
    m_tile->DrawVideoBorder(r, g, b);
}

std::string PellionTilePane::Tag() const {
    if (!m_tile) return m_kept.tag.value_or(std::string());
    return m_tile->property("Tag").toString().toStdString();
}

void PellionTilePane::SetTag(const std::string& tag) {
    if (!m_tile) {
        m_kept.tag = tag;
        return;
    }
    m_tile->setProperty("Tag", QString::fromStdString(tag));
}

void DravikLiveStreams::DisconnectVideo(int tile) {
    if (auto* t = m_madeTileOf(tile)) m_control.DisconnectVideo(t);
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
    auto* t = m_madeTileOf(tile);
    return t ? m_control.MotionDisplay(t) : 0;
}

void DravikLiveStreams::SetMotionDisplay(int tile, int32_t show) {
    if (auto* t = show ? m_tileOf(tile) : m_madeTileOf(tile)) m_control.SetMotionDisplay(t, show);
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
