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

void DravikLiveStreams::DisconnectVideo(int tile) {
    if (auto* t = m_tileOf(tile)) m_control.DisconnectVideo(t);
}

}  // namespace livegrid
