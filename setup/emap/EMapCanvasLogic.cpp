/*
 * Lays out the icons, labels, number boxes and small map of a map canvas and writes the operator's
 * drags and picture choice back to the edit lists. PaintSubCHIcon rebuilds canvas_ from those
 * lists and hands it to the view. Painting has to come first, because drags look up the elements
 * it made and use the list entry or recorder noted in them. The key of the editor's current map
 * then decides whether a dragged icon belongs to g_EMapGroupEdit or g_EMapIconEdit. Positions are
 * twips on the canvas but fractions of the map in the lists.
 */
#include "setup/emap/EMapCanvasLogic.h"

#include "common/emap/EMapDrag.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/emap/EMapEditorLogic.h"
#include "setup/shell/WorkingCopies.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>

namespace {

namespace fs = std::filesystem;
using emap::TwPoint;
using emap::TwRect;
using emap::TwSize;

constexpr const char* kCanvasPaint = "PaintSubCHIcon";
constexpr const char* kCanvasDrag = "ImgMapBG_DragOver";
constexpr const char* kCanvasDblClick = "ImgMapBG_DblClick";
// One pixel of the widget, in twips.
constexpr double kCanvasPixel = emap::kTwipsPerPixel;

void CanvasLog(const char* procedure, const std::string& what) {
    Module_Log::LogError(std::string("Form_Initial - ") + procedure, what);
}

// The whole text must be one number that fits an int: -3 passes, while 5x, a leading blank, a plus
// sign or empty text give nullopt.
std::optional<int> CanvasNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The number after a key's first letter, as a 16-bit number; 0, logged,
// when there is none.
int16_t CanvasKeyNumber(const std::string& key) {
    // The first character is cut off unseen, so G12 gives 12, while MainMap leaves ainMap and ends
    // as 0.
    const std::optional<int> n = key.size() > 1 ? CanvasNumber(key.substr(1)) : std::nullopt;
    if (!n || *n < std::numeric_limits<int16_t>::min() || *n > std::numeric_limits<int16_t>::max()) {
        CanvasLog(kCanvasPaint, "the key " + key + " holds no map number");
        return 0;
    }
    return static_cast<int16_t>(*n);
}

char CanvasLetter(const std::string& key) {
    return key.empty() ? '\0' : key.front();
}

// Element 0 of each set as designed: new elements start from it.
CanvasElement CanvasDesign(CanvasSet set, int16_t index) {
    // The second set is designed 2040 twips further right. Painting later overwrites the icon and
    // label positions, but a box whose number has no place around the icon keeps the position set
    // here.
    const double shift = set == CanvasSet::Second ? 2040 : 0;
    CanvasElement e;
    e.set = set;
    e.index = index;
    e.icon = {240 + shift, 240, kCanvasIconSize.width, kCanvasIconSize.height};
    e.label = {240 + shift, 840, kCanvasLabelSize.width, kCanvasLabelSize.height};
    e.box = {720 + shift, 120, kCanvasBoxSize.width, kCanvasBoxSize.height};
    e.caption = "Camera";
    e.boxPicture = 1;
    return e;
}

// The box with its picture and number for `position`, placed around its icon.
void CanvasBox(CanvasElement& e, int16_t position) {
    // Box pictures 1 to 10 exist; any other number keeps the picture.
    if (position >= 1 && position <= 10) e.boxPicture = position;
    // The tag takes the number even when picture or place do not follow: 9 selects picture 9 but
    // has no place, so the box stays put. The icon must have its final position before this runs,
    // since the box is placed relative to it.
    e.boxTag = std::to_string(position);
    if (const auto at = EMapCanvasBoxPlace(e.icon, {e.box.width, e.box.height}, e.boxTag)) {
        e.box.left = at->x;
        e.box.top = at->y;
    }
}

float CanvasClamp(float v, float bound) {
    if (v < 0) return 0;
    if (v > bound) return bound;
    return v;
}

// Tells whether first-set icons under this current map stand for entries of g_EMapGroupEdit. Under
// keys that begin with S or T the same set stands for channels.
bool CanvasMapKey(const std::string& key) {
    return key == "MainMap" || CanvasLetter(key) == 'G';
}

}  // namespace

// Places 1 to 3 lie above the icon and 6 to 8 below it, in the order right, centred, left; 4 and 5
// are right and left, level with its top. An icon at 1000,1000 of 600 by 600 with a 200 by 200 box
// gives 1200,800 for place 2. Another tag gives nullopt, and callers then leave the box where it
// is.
std::optional<TwPoint> EMapCanvasBoxPlace(const TwRect& icon, TwSize box, const std::string& tag) {
    static constexpr const char* kPlaces[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
    int place = 0;
    for (int n = 1; n <= 8 && place == 0; ++n)
        if (tag == kPlaces[n - 1]) place = n;
    if (place == 0) return std::nullopt;
    const auto L = float(icon.left);
    const auto T = float(icon.top);
    const auto W = float(icon.width);
    const auto H = float(icon.height);
    const auto w = float(box.width);
    const auto h = float(box.height);
    const float above = T - h;
    const float below = T + H;
    const float right = L + W;
    const float centred = L - (w / 2 - W / 2);
    const float left = L - w;
    switch (place) {
        case 1:
            return TwPoint{right, above};
        case 2:
            return TwPoint{centred, above};
        case 3:
            return TwPoint{left, above};
        case 4:
            return TwPoint{right, T};
        case 5:
            return TwPoint{left, T};
        case 6:
            return TwPoint{right, below};
        case 7:
            return TwPoint{centred, below};
        default:
            return TwPoint{left, below};
    }
}

// The result goes to EMapCanvasPlace, where nullopt means the icon takes the next free spot from
// the cursor.
std::optional<TwPoint> EMapCanvasStoredPlace(double dX, double dY) {
    const emap::StoredPosition read = emap::ReadStoredPosition(dX, dY);
    // The shared reading takes a place off the map at its edge; the editor
    // lays such an icon out as unplaced, so that the operator sees it and
    // moves it, and keeps the stored value until then.
    if (!read.note.empty()) return std::nullopt;
    return read.fraction;
}

// Hands out spots for unplaced icons in columns, 705 twips apart downwards and 1700 across. With
// icon and label heights of 480 and 255 on a map 6000 high, a top of 5135 still fits, but the
// next, 5840, would reach 6575, so a new column starts at top 200.
TwPoint EMapCanvasCursor::Next(double iconHeight, double labelHeight, double mapHeight, bool& overflow) {
    overflow = false;
    if (float(m_top + iconHeight + labelHeight) > mapHeight) {
        // The left edge is a 16-bit number, so a further column would overflow it. The cursor then
        // starts again at the top of the same column, where icons may cover earlier ones, and the
        // caller logs it.
        if (m_left > std::numeric_limits<int16_t>::max() - 1700)
            overflow = true;
        else
            m_left = int16_t(m_left + 1700);
        m_top = 200;
    }
    const TwPoint at{double(m_left), double(m_top)};
    // The sum is formed as an int and capped before the cast, so the top cannot wrap round to a
    // negative number.
    m_top = int16_t(std::min<int>(m_top + 705, std::numeric_limits<int16_t>::max()));
    return at;
}

void EMapCanvasPlace(CanvasElement& e, std::optional<TwPoint> stored, TwSize map, EMapCanvasCursor& cursor,
                     bool& overflow) {
    overflow = false;
    // Just the unplaced icons use up a cursor spot, and their labels start flush with the icon's
    // left edge. Nothing is written to the lists here, so an icon stays unplaced until it is
    // dragged.
    if (!stored) {
        const TwPoint at = cursor.Next(e.icon.height, e.label.height, map.height, overflow);
        e.icon.left = at.x;
        e.icon.top = at.y;
        e.label.top = e.icon.top + e.icon.height;
        e.label.left = e.icon.left;
        return;
    }
    // The stored fraction marks the icon's centre, matching what StoreIconPlace writes. The label
    // is centred below the icon.
    const TwPoint at = emap::IconCentredAt(*stored, map, {e.icon.width, e.icon.height});
    e.icon.left = float(at.x);
    e.icon.top = float(at.y);
    e.label.top = e.icon.top + e.icon.height;
    e.label.left = float(e.icon.width / 2 + e.icon.left - e.label.width / 2);
}

// ---------------------------------------------------------------- painting

void EMapCanvasLogic::PaintSubCHIcon(int16_t kind, const emap::TreeNode& node) {
    // Clearing the elements ends the life of pointers that Element has returned. The kind must be
    // set before the icons are painted, because PaintMapIcons chooses pictures by it.
    canvas_.elements.clear();
    canvas_.kind = kind;
    std::vector<EMapGroupInfo>& g = g_EMapGroupEdit;
    // Drawn with the installation's picture; no change mark, so it is
    // written only with some other change of the list.
    if (!g.empty() && g[0].sMap_Path.empty())
        g[0].sMap_Path = (fs::path(g_AppPath) / "MAP" / "Main_Map.jpg").string();
    EMapCanvasCursor cursor;
    std::string why;
    switch (kind) {
        case 0:
            if (!g.empty() && !view_.LoadBackground(g[0].sMap_Path, why))
                CanvasLog(kCanvasPaint, g[0].sMap_Path + ": " + why);
            canvas_.smallVisible = false;
            // Entry 0 is the main map, so a picture chosen now goes to it. This is set even for an
            // empty list; PictureChosen checks the range before it writes.
            canvas_.mapEntry = 0;
            PaintMapIcons(CanvasSet::First, node.key, true, cursor);
            break;
        // Maps on a group are matched by the node's text, while the main map and a recorder map
        // look up their child maps by the node's key.
        case 1:
            FindMap(1, CanvasKeyNumber(node.key), {});
            PaintMapIcons(CanvasSet::First, node.text, true, cursor);
            break;
        // Two kinds of icon share this canvas: sub-maps in the second set and channels in the
        // first. The separate sets keep equal indexes apart for Element, and the shared cursor
        // keeps unplaced icons of both kinds from landing on the same spots.
        case 2: {
            const int16_t n = CanvasKeyNumber(node.key);
            FindMap(2, n, {});
            PaintMapIcons(CanvasSet::Second, node.key, false, cursor);
            // The key's number is one-based. If the key held none, n is 0 and n - 1 turns into the
            // largest size_t, which PaintChannels rejects by its range check.
            PaintChannels(size_t(n - 1), node.text, cursor);
            break;
        }
        case 3: {
            // The recorder number comes from the parent's key and the map number from the node's
            // own key. A missing parent is logged and leaves an empty parent text to match
            // against.
            const int16_t n = CanvasKeyNumber(node.parent);
            const emap::TreeNode* parent = editor_.Tree().Find(node.parent);
            if (parent == nullptr) CanvasLog(kCanvasPaint, "the sub-map " + node.key + " hangs under no map");
            const std::string parentText = parent ? parent->text : std::string();
            FindMap(3, CanvasKeyNumber(node.key),
                    [&](const EMapGroupInfo& m) { return m.sName == parentText && m.iMap_ID == n; });
            PaintChannels(size_t(n - 1), node.text, cursor);
            break;
        }
        default:
            break;
    }
    view_.ShowCanvas(canvas_);
}

// Makes the entry with this type and number the shown map: loads its picture, finds the map above
// it for the small picture and positions that. The search starts at 1 because entry 0 is the main
// map.
void EMapCanvasLogic::FindMap(int16_t type, int16_t id,
                              const std::function<bool(const EMapGroupInfo&)>& parentOf) {
    const std::vector<EMapGroupInfo>& g = g_EMapGroupEdit;
    std::string why;
    for (size_t i = 1; i < g.size(); ++i) {
        if (g[i].iMap_Type != type || g[i].iMap_ID != id) continue;
        // When several entries match, the last one wins.
        canvas_.mapEntry = i;
        canvas_.smallEntry = i;
        if (!view_.LoadBackground(g[i].sMap_Path, why)) CanvasLog(kCanvasPaint, g[i].sMap_Path + ": " + why);
        for (size_t k = 0; k < g.size(); ++k) {
            // A group's small map is the main map; a recorder map's the map
            // it lies on; a sub-map's its recorder map.
            const bool above = type == 1 ? k == 0 : parentOf ? parentOf(g[k]) : g[k].sName == g[i].sParent;
            if (above && !view_.LoadSmallMap(g[k].sMap_Path, why))
                CanvasLog(kCanvasPaint, g[k].sMap_Path + ": " + why);
        }
        TwRect& s = canvas_.small;
        s.width = kCanvasSmallDesign.width;
        s.height = kCanvasSmallDesign.height;
        // A pair of exact zeros means the small map was not placed, and it goes to the bottom
        // right corner. Otherwise the fractions give its top left corner: 0.5 on a map 8000 wide
        // puts the left edge at 4000.
        if (g[i].dSMapX == 0 && g[i].dSMapY == 0) {
            s.top = kCanvasMapSize.height - s.height;
            s.left = kCanvasMapSize.width - s.width;
        } else {
            s.left = float(kCanvasMapSize.width * g[i].dSMapX);
            s.top = float(kCanvasMapSize.height * g[i].dSMapY);
        }
    }
    canvas_.smallVisible = true;
}

void EMapCanvasLogic::PaintMapIcons(CanvasSet set, const std::string& on, bool idCaption,
                                    EMapCanvasCursor& cursor) {
    const std::vector<EMapGroupInfo>& g = g_EMapGroupEdit;
    for (size_t i = 1; i < g.size(); ++i) {
        const EMapGroupInfo& m = g[i];
        if (m.sParent != on) continue;
        // The index identifies the element to the view and to Element; the entry is the position
        // in g_EMapGroupEdit that a drag writes to. The two differ by one, as entry 0 gets no
        // icon.
        CanvasElement e = CanvasDesign(set, int16_t(i - 1));
        e.entry = i;
        // The second set takes the sub-map picture and a canvas of kind 1 the recorder picture,
        // whatever the entry's type. The type decides just for the rest.
        e.picture = set == CanvasSet::Second ? kPictureSubMap
                    : canvas_.kind == 1      ? kPictureRecorder
                    : m.iMap_Type == 1       ? kPictureGroup
                    : m.iMap_Type == 2       ? kPictureRecorder
                                             : kPictureCamera;
        e.tip = m.sName;
        e.caption = idCaption ? std::to_string(m.iMap_ID) + ":" + m.sName : m.sName;
        bool overflow = false;
        EMapCanvasPlace(e, EMapCanvasStoredPlace(m.dMapX, m.dMapY), kCanvasMapSize, cursor, overflow);
        if (overflow) CanvasLog(kCanvasPaint, "no room for another column of icons");
        // Must follow EMapCanvasPlace, since the box is set around the icon's final position.
        CanvasBox(e, m.iInfo_Position);
        canvas_.elements.push_back(std::move(e));
    }
}

void EMapCanvasLogic::PaintChannels(size_t recorder, const std::string& on, EMapCanvasCursor& cursor) {
    if (recorder >= g_ZelmInfoEdit.size()) {
        CanvasLog(kCanvasPaint, "recorder " + std::to_string(recorder + 1) + " has no channels to show");
        return;
    }
    const ZelmInfo& z = g_ZelmInfoEdit[recorder];
    const EMapIconInfo& icons = g_EMapIconEdit[recorder];
    // Limits a stored count to the size of the channel arrays, so a wrong number cannot index past
    // their end.
    const size_t channels = size_t(std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel));
    for (size_t c = 0; c < channels; ++c) {
        // Channels without an address or lying on another map are skipped but still counted. The
        // element's index thus stays the channel's array index, which StoreIconPlace and DragBox
        // rely on.
        if (z.sSub_CH_IP[c].empty() || icons.sParent[c] != on) continue;
        CanvasElement e = CanvasDesign(CanvasSet::First, int16_t(c));
        e.recorder = recorder;
        e.picture = kPictureCamera;
        e.tip = z.sSub_CH_Name[c];
        e.caption = std::to_string(z.iSub_Channel[c]) + ":" + z.sSub_CH_Name[c];
        bool overflow = false;
        EMapCanvasPlace(e, EMapCanvasStoredPlace(icons.dMapX[c], icons.dMapY[c]), kCanvasMapSize, cursor,
                        overflow);
        if (overflow) CanvasLog(kCanvasPaint, "no room for another column of icons");
        CanvasBox(e, icons.iInfo_Position[c]);
        canvas_.elements.push_back(std::move(e));
    }
}

// ---------------------------------------------------------------- dragging

std::string EMapCanvasLogic::CurrentKey() const {
    // Without a current map the key is empty. It matches no letter, so a dragged icon or box still
    // moves on the canvas but nothing is stored for it.
    return editor_.nodCurrentMap() ? editor_.nodCurrentMap()->key : std::string();
}

// The pointer leads into canvas_.elements and is good until that vector next changes. nullptr
// means the view named an element that is not on the canvas.
CanvasElement* EMapCanvasLogic::Element(CanvasSet set, int16_t index) {
    for (CanvasElement& e : canvas_.elements)
        if (e.set == set && e.index == index) return &e;
    return nullptr;
}

// Icons and boxes are looked up first, and one that is not found is passed over. The changed
// layout is then shown again as a whole; for another part it returns without showing.
void EMapCanvasLogic::ImgMapBG_DragOver(const CanvasSource& source, float X, float Y) {
    CanvasElement* e = source.part == CanvasPart::Icon || source.part == CanvasPart::Box
                           ? Element(source.set, source.index)
                           : nullptr;
    switch (source.part) {
        case CanvasPart::Icon:
            if (e) DragIcon(*e, X, Y);
            break;
        case CanvasPart::Box:
            if (e) DragBox(*e, X, Y);
            break;
        case CanvasPart::SmallMap:
            DragSmall(X, Y);
            break;
        case CanvasPart::Other:
            return;
    }
    view_.ShowCanvas(canvas_);
}

void EMapCanvasLogic::DragIcon(CanvasElement& e, float X, float Y) {
    // X and Y are the icon's new top left corner, held so that the whole icon stays on the map:
    // with a map 8000 wide and an icon 480 wide, 7900 becomes 7520.
    X = CanvasClamp(X, float(kCanvasMapSize.width) - float(e.icon.width));
    Y = CanvasClamp(Y, float(kCanvasMapSize.height) - float(e.icon.height));
    e.icon.left = X;
    e.icon.top = Y;
    e.label.top = float(e.icon.top + e.icon.height);
    e.label.left = float(e.icon.left + e.icon.width / 2 - e.label.width / 2);
    if (const auto at = EMapCanvasBoxPlace(e.icon, {e.box.width, e.box.height}, e.boxTag)) {
        e.box.left = at->x;
        e.box.top = at->y;
    }
    // Comes last because it derives the stored fractions from the icon's final position.
    StoreIconPlace(e);
}

void EMapCanvasLogic::StoreIconPlace(const CanvasElement& e) {
    const std::string key = CurrentKey();
    // Stores the centre rather than the corner: left 1000 and width 480 on a map 8000 wide give
    // 1240 / 8000 = 0.155. The map's size then drops out of the stored value.
    const double fx = (e.icon.left + e.icon.width / 2) / kCanvasMapSize.width;
    const double fy = (e.icon.top + e.icon.height / 2) / kCanvasMapSize.height;
    // Under a key with S both tests can apply, and the set decides: second-set icons are sub-maps
    // in the map list, first-set icons are channels. DragBox sorts its boxes by the same rule, so
    // the two must change together.
    const bool mapEntry = e.set == CanvasSet::First ? CanvasMapKey(key) : CanvasLetter(key) == 'S';
    const bool channel = e.set == CanvasSet::First && (CanvasLetter(key) == 'S' || CanvasLetter(key) == 'T');
    if (mapEntry) {
        if (!e.entry || *e.entry >= g_EMapGroupEdit.size()) {
            CanvasLog(kCanvasDrag, "the icon stands for no map of the list");
            return;
        }
        EMapGroupInfo& m = g_EMapGroupEdit[*e.entry];
        m.dMapX = fx;
        m.dMapY = fy;
        m.bChanged = kFlagTrue;
    } else if (channel) {
        if (!e.recorder || *e.recorder >= g_EMapIconEdit.size() || e.index < 0 ||
            e.index >= Module_DB_Access::kMaxChannel) {
            CanvasLog(kCanvasDrag, "the icon stands for no channel of a recorder");
            return;
        }
        EMapIconInfo& icons = g_EMapIconEdit[*e.recorder];
        icons.dMapX[size_t(e.index)] = fx;
        icons.dMapY[size_t(e.index)] = fy;
        icons.bChanged[size_t(e.index)] = kFlagTrue;
    }
}

void EMapCanvasLogic::DragBox(CanvasElement& e, float X, float Y) {
    const int16_t place = emap::InfoDragPlace(e.icon, X, Y);
    // A place of 0 means the pointer picks no new place, and the box keeps its position, tag and
    // picture. Otherwise all three change together, as the tag is what later icon drags use to
    // carry the box along.
    if (place != 0) {
        const std::string tag = std::to_string(place);
        if (const auto at = EMapCanvasBoxPlace(e.icon, {e.box.width, e.box.height}, tag)) {
            e.box.top = at->y;
            e.box.left = at->x;
        }
        e.boxTag = tag;
        e.boxPicture = place;
    }
    // Stored at every report, also when the box kept its place.
    const std::optional<int> position = CanvasNumber(e.boxTag);
    if (!position || *position < std::numeric_limits<int16_t>::min() ||
        *position > std::numeric_limits<int16_t>::max()) {
        CanvasLog(kCanvasDrag, "the box's place " + e.boxTag + " is no number");
        return;
    }
    const std::string key = CurrentKey();
    const bool mapEntry = e.set == CanvasSet::First ? CanvasMapKey(key) : CanvasLetter(key) == 'S';
    const bool channel = e.set == CanvasSet::First && (CanvasLetter(key) == 'S' || CanvasLetter(key) == 'T');
    if (mapEntry) {
        if (!e.entry || *e.entry >= g_EMapGroupEdit.size()) {
            CanvasLog(kCanvasDrag, "the box stands for no map of the list");
            return;
        }
        g_EMapGroupEdit[*e.entry].iInfo_Position = int16_t(*position);
        g_EMapGroupEdit[*e.entry].bChanged = kFlagTrue;
    } else if (channel) {
        if (!e.recorder || *e.recorder >= g_EMapIconEdit.size() || e.index < 0 ||
            e.index >= Module_DB_Access::kMaxChannel) {
            CanvasLog(kCanvasDrag, "the box stands for no channel of a recorder");
            return;
        }
        g_EMapIconEdit[*e.recorder].iInfo_Position[size_t(e.index)] = int16_t(*position);
        g_EMapIconEdit[*e.recorder].bChanged[size_t(e.index)] = kFlagTrue;
    }
}

void EMapCanvasLogic::DragSmall(float X, float Y) {
    TwRect& s = canvas_.small;
    // The small map's top left corner is held so that the whole of it stays on the canvas.
    X = CanvasClamp(X, float(kCanvasMapSize.width - s.width));
    Y = CanvasClamp(Y, float(kCanvasMapSize.height - s.height));
    // The very corner would read back as "not placed": one pixel in.
    if (X == 0 && Y == 0) X = Y = float(kCanvasPixel);
    s.left = X;
    s.top = Y;
    // The small map has moved on the canvas by now; without a painted entry there is nowhere to
    // store the place.
    if (!canvas_.smallEntry) return;
    const size_t e = *canvas_.smallEntry;
    if (e >= g_EMapGroupEdit.size()) {
        CanvasLog(kCanvasDrag, "the small map stands for no map of the list");
        return;
    }
    EMapGroupInfo& m = g_EMapGroupEdit[e];
    const char letter = CanvasLetter(CurrentKey());
    if (letter == 'G' || letter == 'S' || letter == 'T') {
        // Unlike icons, the small map is stored by its top left corner, which FindMap multiplies
        // back by the map's size.
        m.dSMapX = s.left / kCanvasMapSize.width;
        m.dSMapY = s.top / kCanvasMapSize.height;
    }
    m.bChanged = kFlagTrue;
}

// ---------------------------------------------------------------- the map's picture

void EMapCanvasLogic::ImgMapBG_DblClick() {
    const std::string folder = (fs::path(g_AppPath) / "MAP").string() + "/";
    // The callback holds this object by pointer, so the object must still exist when the view
    // calls it with the chosen path.
    view_.ChooseFile(Module_PublicFunction::GetLangText(kTextChooserTitle), folder, kPattern,
                     [this](const std::string& path) { PictureChosen(path); });
}

void EMapCanvasLogic::PictureChosen(const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    const auto bytes = fs::file_size(path, ec);
    // When the size cannot be read the limit is skipped, and a file that is missing or unreadable
    // is left for LoadBackground to report.
    if (!ec && bytes > static_cast<uintmax_t>(kMaxPictureBytes)) {
        view_.Inform(Module_PublicFunction::GetLangText(kTextTooLarge));
        return;
    }
    std::string why;
    // A picture that does not load is not stored: the map keeps its own.
    if (!view_.LoadBackground(path, why)) {
        CanvasLog(kCanvasDblClick, path + ": " + why);
        view_.Inform(why.empty() ? Module_PublicFunction::GetLangText(kTextTooLarge) : path + ": " + why);
        return;
    }
    // The picture belongs to the entry noted by the last painting. Without a valid one the new
    // background has been loaded into the view but is not stored.
    if (!canvas_.mapEntry || *canvas_.mapEntry >= g_EMapGroupEdit.size()) {
        CanvasLog(kCanvasDblClick, "the canvas shows no map of the list");
        return;
    }
    EMapGroupInfo& m = g_EMapGroupEdit[*canvas_.mapEntry];
    m.sMap_Path = path;
    m.bChanged = kFlagTrue;
}
