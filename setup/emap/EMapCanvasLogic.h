// The map canvas of the e-map editor's second tab, without its widget: the
// current map's picture, the icons of the maps and cameras lying on it with
// their captions and information boxes, and the small picture of the map
// above; the operator's drags of icons, boxes and the small map, stored at
// once into the working copies (g_EMapGroupEdit, g_EMapIconEdit) with their
// bChanged marks; and the double click that chooses the map's picture.
// Everything is in twips on a canvas of 9615 x 7740 (the widget shows it at
// 15 twips to the pixel).
//
//   EMapCanvasLogic canvas(view, editor);
//   canvas.PaintSubCHIcon(2, *editor.nodCurrentMap());   // a recorder map
//   canvas.ImgMapBG_DragOver({CanvasPart::Icon, CanvasSet::First, 1}, 4567.5f, 3630.f);
//   canvas.ImgMapBG_DblClick();                          // the file chooser
//
// An element stands for an entry of the map list (map icons) or for one
// channel of one recorder (camera icons); what was stored as a place is
// drawn again at the next paint. UI thread only; a failing step is one
// system-log line under "Form_Initial - <procedure>" and the next runs.
#pragma once

#include "common/emap/EMapGeometry.h"
#include "common/emap/EMapTree.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class EMapEditorLogic;

// Designed sizes, twips.
inline constexpr emap::TwSize kCanvasMapSize{9615, 7740};
inline constexpr emap::TwSize kCanvasIconSize{480, 480};
inline constexpr emap::TwSize kCanvasLabelSize{720, 225};
inline constexpr emap::TwSize kCanvasBoxSize{1215, 570};
inline constexpr emap::TwRect kCanvasSmallDesign{7680, 6120, 1785, 1500};

// The two element sets: the first (ImgSubCH, lbMap, Img_Info) holds the
// map icons of the main and group maps and the camera icons of recorder
// maps and sub-maps; the second (ImgSubCH_, lbMap_, Img_Info_) the sub-map
// icons of a recorder map.
enum class CanvasSet : uint8_t { First, Second };

// What a drag carries: an icon, its information box or the small map (the
// set and index do not matter for the small map); Other is anything else
// dragged over the canvas, a tree node for instance.
enum class CanvasPart : uint8_t { Icon, Box, SmallMap, Other };
struct CanvasSource {
    CanvasPart part = CanvasPart::Other;
    CanvasSet set = CanvasSet::First;
    int16_t index = 0;
};

// One shown element: its icon, caption label and information box.
struct CanvasElement {
    CanvasSet set = CanvasSet::First;
    int16_t index = 0;
    // What it stands for: a map entry, or channel slot `index` of recorder
    // slot `recorder`; none when it stands for nothing storable.
    std::optional<size_t> entry;
    std::optional<size_t> recorder;
    emap::TwRect icon;
    emap::TwRect label;
    emap::TwRect box;
    std::string tip;      // the icon's tool tip
    std::string caption;  // the label's text
    int16_t picture = 0;  // icon picture, ImageList_EMap(0)
    int16_t boxPicture = 1;
    std::string boxTag;  // the box's place number as text, "1" to "8"
    bool operator==(const CanvasElement&) const = default;
};

struct EMapCanvas {
    int16_t kind = -1;
    // The entry whose map is shown (ImgMapBG's tag) and the entry the small
    // map's place belongs to; none until a map was found.
    std::optional<size_t> mapEntry;
    std::optional<size_t> smallEntry;
    bool smallVisible = false;
    emap::TwRect small = kCanvasSmallDesign;
    std::vector<CanvasElement> elements;  // the first set, then the second, by index
};

class EMapCanvasView {
public:
    virtual ~EMapCanvasView() = default;
    // Shows the canvas as it now stands (elements, small map, tags).
    virtual void ShowCanvas(const EMapCanvas& canvas) = 0;
    // Loads the map's picture stretched to the canvas (an empty path shows
    // none); false, with why, keeps the picture shown before.
    virtual bool LoadBackground(const std::string& path, std::string& why) = 0;
    // The same for the small map.
    virtual bool LoadSmallMap(const std::string& path, std::string& why) = 0;
    // Opens the file chooser with this title on `folder` for `pattern`;
    // `chosen` gets the path picked, or "" for Cancel and the close box.
    virtual void ChooseFile(const std::string& title, const std::string& folder, const std::string& pattern,
                            std::function<void(const std::string& path)> chosen) = 0;
    // An information box with this text.
    virtual void Inform(const std::string& text) = 0;
};

// The box's top-left corner at place `tag` ("1" to "8", exactly) around
// `icon`: 1-3 above (right, centred, left), 4 and 5 beside with the tops
// level, 6-8 below. Any other text places nothing.
std::optional<emap::TwPoint> EMapCanvasBoxPlace(const emap::TwRect& icon, emap::TwSize box,
                                                const std::string& tag);

// A stored place as the canvas reads it: fractions in 0 to 1; none (the
// automatic placement) for both exactly 0, for anything not finite and for
// anything outside 0 to 1, which stays stored until the icon is moved.
std::optional<emap::TwPoint> EMapCanvasStoredPlace(double dX, double dY);

// The automatic placement of unplaced icons over one painting: columns 705
// apart from (200, 200); an icon whose label would reach below the map
// starts a new column 1700 to the right. The left is a 16-bit number: a
// column beyond it stays at the last left (logged by the caller).
class EMapCanvasCursor {
public:
    // The icon's top-left corner; `overflow` set when the column could not
    // move right.
    emap::TwPoint Next(double iconHeight, double labelHeight, double mapHeight, bool& overflow);

private:
    int16_t m_left = 200;
    int16_t m_top = 200;
};

// The icon and its label for a stored place, or for the cursor's place
// when there is none (the label then shares the icon's left edge, else it
// is centred under the icon).
void EMapCanvasPlace(CanvasElement& e, std::optional<emap::TwPoint> stored, emap::TwSize map,
                     EMapCanvasCursor& cursor, bool& overflow);

class EMapCanvasLogic {
public:
    static constexpr int32_t kTextChooserTitle = 643;  // "Select an image file"
    static constexpr int32_t kTextTooLarge = 640;      // "File Size can't more than 10MB"
    static constexpr const char* kPattern = "*.bmp;*.jpg;*.gif;*.png";
    static constexpr int64_t kMaxPictureBytes = 10'000'000;
    // Pictures of ImageList_EMap(0).
    static constexpr int16_t kPictureGroup = 2;
    static constexpr int16_t kPictureRecorder = 3;
    static constexpr int16_t kPictureCamera = 5;
    static constexpr int16_t kPictureSubMap = 8;

    EMapCanvasLogic(EMapCanvasView& view, const EMapEditorLogic& editor) : view_(view), editor_(editor) {}

    // Draws map kind 0 (main map), 1 (group), 2 (recorder map) or 3
    // (sub-map) for its tree node; any other kind only clears the canvas.
    void PaintSubCHIcon(int16_t kind, const emap::TreeNode& node);
    // A drag report at (X, Y) over bare picture: the dragged part moves and
    // its place is stored for the map the editor holds current.
    void ImgMapBG_DragOver(const CanvasSource& source, float X, float Y);
    void ImgMapBG_DblClick();
    // The chooser's answer: "" changes nothing.
    void PictureChosen(const std::string& path);

    const EMapCanvas& Canvas() const { return canvas_; }

private:
    void PaintMapIcons(CanvasSet set, const std::string& on, bool idCaption, EMapCanvasCursor& cursor);
    void PaintChannels(size_t recorder, const std::string& on, EMapCanvasCursor& cursor);
    void FindMap(int16_t type, int16_t id, const std::function<bool(const EMapGroupInfo&)>& parentOf);
    void DragIcon(CanvasElement& e, float X, float Y);
    void DragBox(CanvasElement& e, float X, float Y);
    void DragSmall(float X, float Y);
    void StoreIconPlace(const CanvasElement& e);
    CanvasElement* Element(CanvasSet set, int16_t index);
    std::string CurrentKey() const;

    EMapCanvasView& view_;
    const EMapEditorLogic& editor_;
    EMapCanvas canvas_;
};
