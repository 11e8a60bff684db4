// The e-map editor's map canvas (ImgMapBG inside Frame_EmapRange): paints
// what EMapCanvasLogic lays out, at 15 twips to the pixel: the map's
// picture stretched to the canvas, the small map, and every icon with its
// box and caption (later elements above earlier ones; on one element the
// caption above the box, the box above the icon). A press on an icon, a box
// or the small map drags it: each move over bare picture (or off the
// canvas) is a drag report to the logic; over any element, the dragged one
// included, nothing happens. A double click on bare picture chooses the
// map's picture through Form_OpenFile.
#pragma once

#include "common/ui/MapPicture.h"
#include "setup/emap/EMapCanvasLogic.h"

#include <QPixmap>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <tuple>

class Form_EMapCanvas : public QWidget, private EMapCanvasView {
    Q_OBJECT
public:
    Form_EMapCanvas(const EMapEditorLogic& editor, QWidget* parent);
    ~Form_EMapCanvas() override;

    EMapCanvasLogic& logic() { return *logic_; }
    // The canvas point of twips (x, y), and the element part under a point.
    static QPoint PixelOf(double x, double y);
    std::optional<CanvasSource> PartAt(const QPoint& at) const;
    const QImage& Background() const { return background_.Image(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // EMapCanvasView
    void ShowCanvas(const EMapCanvas& canvas) override;
    bool LoadBackground(const std::string& path, std::string& why) override;
    bool LoadSmallMap(const std::string& path, std::string& why) override;
    void ChooseFile(const std::string& title, const std::string& folder, const std::string& pattern,
                    std::function<void(const std::string& path)> chosen) override;
    void Inform(const std::string& text) override;

    std::unique_ptr<EMapCanvasLogic> logic_;
    emap::MapPicture background_;
    emap::MapPicture small_;
    std::optional<CanvasSource> dragging_;
    // The pictures drawn so far: icons by number, boxes by number and size.
    std::map<int16_t, QPixmap> icons_;
    std::map<std::tuple<int, int, int>, QPixmap> boxes_;
};
