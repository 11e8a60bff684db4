/*
 * Turns an incoming event text into alarm marks and video boxes on the map shown, ages them with
 * two timers and answers clicks. An event runs from EventReceive through CallEventFunc to
 * LiveVideoBox, which fills a box and connects its stream if the user's group may see the channel.
 * A non-zero iAlarmFrame, kept per channel in g_EMapIcon and per map in g_EMapGroup, is the mark;
 * lAlarmTime beside it dates the box for the timers and clicks. Recorder and channel indexes count
 * from 0 here, while map ids, tree keys and CallEventFunc's arguments count from 1. Loops over
 * g_EMapGroup start at 1, and item i belongs to icon i - 1.
 */
#include "client/emap/EMapAlarms.h"

#include "client/emap/EMapMonitorLogic.h"
#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "display/PellionCtrl.h"
#include "platform/rt/Clock.h"
#include "streaming/DravikControl.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

namespace emap {

namespace {

using GC = GroupControl;

constexpr int16_t kAlarmKindGroupMap = 1;
constexpr int16_t kAlarmKindRecorderMap = 2;
constexpr int16_t kAlarmKindSubMap = 3;
constexpr int kAlarmGlobalChannels = Module_DB_Access::kMaxZelm * 64;
// Added to the monotonic seconds so that no alarm time is ever 0 ("never")
// and a first click is never within ten seconds of "never".
constexpr int64_t kAlarmEpoch = 1'000'000;

// A whole decimal number, nothing else; nothing otherwise.
std::optional<int> AlarmNumber(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Comparing ptr with the end rejects trailing characters, so "12a" gives nothing; a number too
    // large for int comes back as an error code and gives nothing too.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The number behind the first character of a key or parent ("S3" → 3).
std::optional<int> AlarmNumberAfterFirst(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return AlarmNumber(std::string_view(text).substr(1));
}

std::vector<std::string> AlarmSplit(const std::string& text, char at) {
    // Starting with one empty part means the result has at least one element, even for empty text,
    // and keeps empty fields: "5,,x" gives "5", "" and "x".
    std::vector<std::string> parts(1);
    for (char ch : text) {
        if (ch == at)
            parts.emplace_back();
        else
            parts.back() += ch;
    }
    return parts;
}

// The node of channel c of recorder r hanging below the map named `map`.
const TreeNode* AlarmChannelNode(const EMapTree& tree, const ZelmInfo& z, int r, int c,
                                 const std::string& map) {
    // An index c outside the name table throws here, so callers run this inside a guarded step.
    const std::string& name = z.sSub_CH_Name.at(size_t(c));
    for (const TreeNode& n : tree.Nodes()) {
        if (n.key.empty() || n.key[0] != 'C' || n.text != name) continue;
        const std::vector<std::string> parts = AlarmSplit(n.key, '_');
        // The key's second and third parts carry the recorder and channel counted from 1: r = 2
        // and c = 4 match a key such as "C_3_5". The size test must come first, as the parts are
        // indexed directly.
        if (parts.size() < 3 || AlarmNumber(parts[1]) != r + 1 || AlarmNumber(parts[2]) != c + 1) continue;
        const TreeNode* parent = tree.Find(n.parent);
        if (parent && parent->text == map) return &n;
    }
    return nullptr;
}

// The first e-map item (from 1) that a map node names: its id and name.
EMapGroupInfo* AlarmItemOfNode(const TreeNode& node, bool byIdToo) {
    // The result points into g_EMapGroup, so callers change the shared item through it. With
    // byIdToo, a key without a number after its first character matches nothing; without it, the
    // first item of that name wins.
    const std::optional<int> id = AlarmNumberAfterFirst(node.key);
    for (size_t i = 1; i < g_EMapGroup.size(); ++i) {
        EMapGroupInfo& item = g_EMapGroup[i];
        if (item.sName == node.text && (!byIdToo || (id && item.iMap_ID == *id))) return &item;
    }
    return nullptr;
}

const ZelmInfo& AlarmRecorder(int r) {
    // The message counts from 1 like the map ids, so r = -1 is reported as recorder 0.
    if (r < 0 || r >= Module_DB_Access::kMaxZelm)
        throw std::out_of_range("recorder number " + std::to_string(r + 1) + " does not exist");
    return g_ZelmInfo[size_t(r)];
}

void AlarmFlashStep(int16_t& frame, EMapControl& picture) {
    // The frame holds the picture to show next. Picture 8 leaves 9 behind, and the following tick
    // turns that into 1. Callers skip frame 0, which would otherwise start a flash on an icon
    // without an alarm.
    if (frame > EMapAlarms::kFlashPictures) frame = 1;
    picture.visible = true;
    picture.picture = frame;
    ++frame;
}

void AlarmCounterStep(int16_t& frame) {
    // Zero means no alarm and has to stay zero, or the tick itself would raise one. Otherwise 1,
    // 2, 3 go round to 1, while a higher value left by the flash, such as 5, becomes 6.
    if (frame == 0) return;
    frame = frame == 3 ? 1 : int16_t(frame + 1);
}

}  // namespace

int32_t EMapAlarms::Now() const {
    // A clock given through the seams takes precedence over the platform's, so time can be driven
    // from outside.
    const rt::Clock& clock = m_logic.m_seams.clock ? *m_logic.m_seams.clock : rt::GetClock();
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(clock.Monotonic()).count();
    return int32_t(s + kAlarmEpoch);
}

// ---------------------------------------------------------------- the reaction

void EMapAlarms::EventReceive(const std::string& triggerstr) {
    // Holds back the view's change notice until the outermost batch ends, so the nested
    // CallEventFunc adds no notice of its own.
    const EMapMonitorLogic::Batch batch(m_logic);
    try {
        const std::vector<std::string> fields = AlarmSplit(triggerstr, ',');
        if (fields.size() < 2)
            throw std::invalid_argument("trigger string \"" + triggerstr + "\" has no event");
        const std::optional<int> gc = AlarmNumber(fields[0]);
        // The range must be checked before the division, because g_ZelmInfo is then indexed
        // without a check.
        if (!gc || *gc < 0 || *gc >= kAlarmGlobalChannels)
            throw std::invalid_argument("trigger string \"" + triggerstr + "\" names no channel");
        // Each recorder owns 64 consecutive global channels: 130 gives r = 2 and c = 2, that is
        // the third recorder's third channel.
        const int r = *gc / 64;
        const int c = *gc % 64;
        const ZelmInfo& z = g_ZelmInfo[size_t(r)];
        // A channel without an address is dropped quietly, with no log entry and no mark.
        if (z.sSub_CH_IP[size_t(c)].empty()) return;
        std::string event = fields[1];
        // The end of an event flashes like its start.
        if (!event.empty() && event[0] == '_') event.erase(0, 1);
        // The numbers come from the recorder's own record rather than from r and c, and
        // CallEventFunc takes one off each to get back to indexes.
        CallEventFunc(z.iZelm_Num, z.iSub_Channel[size_t(c)], event);
    } catch (const std::exception& e) {
        m_logic.Log("EventReceive", e.what());
    }
}

void EMapAlarms::CallEventFunc(int16_t recorder, int16_t channel, const std::string& event) {
    const EMapMonitorLogic::Batch batch(m_logic);
    const LoadGuard step([this](const std::string& d) { m_logic.Log("CallEventFunc", d); });
    const int r = recorder - 1;
    const int c = channel - 1;
    // Everything below indexes the 64 channel slots directly and relies on this check.
    if (r < 0 || r >= Module_DB_Access::kMaxZelm || c < 0 || c >= 64) {
        step.Log("recorder " + std::to_string(recorder) + " channel " + std::to_string(channel) +
                 " does not exist");
        return;
    }
    EMapIconInfo& icons = g_EMapIcon[size_t(r)];
    // Copied by value, so the comparisons after a redraw still use the map name found when the
    // event arrived.
    const std::string map = icons.sParent[size_t(c)];
    // One time serves the whole reaction, so boxes opened by the same event also expire together.
    const int32_t now = Now();
    bool ownShown = false;

    // 1. The automatic switch to the map that holds the channel's icon.
    step([&] {
        if (!m_logic.Chk_AutoSwitch) return;
        for (size_t i = 1; i < g_EMapGroup.size(); ++i) {
            const EMapGroupInfo& item = g_EMapGroup[i];
            if (item.sName != map) continue;
            // The name alone is not enough, since maps may share one. For r = 2 the item must be
            // the recorder map with id 3, or a sub-map whose parent text holds 3 after its first
            // character.
            const bool recorderMap = item.iMap_Type == kAlarmKindRecorderMap && item.iMap_ID == r + 1;
            const bool subMap =
                item.iMap_Type == kAlarmKindSubMap && AlarmNumberAfterFirst(item.sParent) == r + 1;
            if (!recorderMap && !subMap) continue;
            // When the right map is already shown it is not drawn again; the search ends either
            // way.
            if (item.sName != m_logic.sMapName) {
                const EMapGroupInfo shown = item;  // the drawing may touch the items
                if (recorderMap)
                    m_logic.DrawComponentInMap(kAlarmKindRecorderMap, shown.sName, shown.iMap_ID, -1);
                else
                    m_logic.DrawComponentInMap(kAlarmKindSubMap, shown.sName, shown.iMap_ID, int16_t(r + 1));
            }
            // Leaves only this step; the marks and boxes below still follow.
            return;
        }
    });
    // 2. The channel's mark: the flash starts again at its first picture.
    icons.iAlarmFrame[size_t(c)] = 1;
    icons.sAlarmEvent[size_t(c)] = event;

    // 3. The channel's own icon on the map shown.
    if (map == m_logic.sMapName &&
        (m_logic.iMapMode == kAlarmKindRecorderMap || m_logic.iMapMode == kAlarmKindSubMap)) {
        // Set before the step that may fail, so part 5 is skipped whenever the channel's own map
        // is on show.
        ownShown = true;
        bool end = false;
        step([&] {
            // On recorder maps and sub-maps the first set is indexed by channel, hence c serves as
            // the icon number.
            IconGroup& g = m_logic.Group(0, c);
            // A box an alarm opened stays as it is for its ten seconds.
            if (g[GC::lbZelm_No].red && now - icons.lAlarmTime[size_t(c)] < kAlarmSeconds) {
                end = true;
                return;
            }
            icons.lAlarmTime[size_t(c)] = now;
            // Hidden until the next flash tick, which shows it again with picture 1.
            g[GC::Img_Flash].visible = false;
            LiveVideoBox(0, c, r, c, true, "CallEventFunc");
        });
        // A flag is needed because a return inside the step leaves only the lambda. Here the whole
        // reaction ends, before part 4.
        if (end) return;
    }

    // 4. The maps above the channel, the main map excepted.
    step([&] {
        const TreeNode* node = AlarmChannelNode(m_logic.TreeView_Emap, AlarmRecorder(r), r, c, map);
        if (!node) return;
        const std::vector<const TreeNode*> path = m_logic.TreeView_Emap.PathUp(node->key);
        // Index 0 is passed over as the channel itself, and the node with an empty parent ends the
        // climb. On a path of channel, sub-map, recorder map and root, the two maps at 1 and 2 are
        // marked.
        for (size_t p = 1; p < path.size() && !path[p]->parent.empty(); ++p) {
            // Matching id as well as name keeps the alarm off another map that merely has the same
            // name. A node without an item is skipped and the climb goes on.
            if (EMapGroupInfo* item = AlarmItemOfNode(*path[p], true)) {
                item->iAlarmFrame = 1;
                item->sAlarmEvent = event;
            }
        }
    });
    if (ownShown) return;

    // 5. The boxes of the alarmed items on the map shown, in item order.
    const bool recorderMap = m_logic.iMapMode == kAlarmKindRecorderMap;
    // On a recorder's map the first set holds channels and the second holds map items; on the
    // other maps the items sit in the first set.
    const int set = recorderMap ? 1 : 0;
    for (size_t i = 1; i < g_EMapGroup.size(); ++i) {
        EMapGroupInfo& item = g_EMapGroup[i];
        if (item.iAlarmFrame == 0) continue;
        // A recorder's map finds its items by the number in their parent text, the other maps by
        // the parent's name.
        const bool onMap = recorderMap ? AlarmNumberAfterFirst(item.sParent) == m_logic.iMapID
                                       : item.sParent == m_logic.sMapName;
        if (!onMap) continue;
        const int k = int(i) - 1;
        bool end = false;
        step([&] {
            IconGroup& g = m_logic.Group(set, k);
            // The first item whose alarm box is younger than ten seconds ends the loop, so items
            // after it get no box from this event.
            if (g[GC::lbZelm_No].red && now - item.lAlarmTime < kAlarmSeconds) {
                end = true;
                return;
            }
            item.lAlarmTime = now;
            // Kept as indexes from 0, so that a later ItemClick can open the same channel again
            // through LiveVideoBox.
            item.iAlarmRecorder = int16_t(r);
            item.iAlarmChannel = int16_t(c);
            LiveVideoBox(set, k, r, c, true, "CallEventFunc");
        });
        if (end) return;
    }
}

void EMapAlarms::LiveVideoBox(int set, int k, int r, int c, bool alarm, const char* procedure) {
    const LoadGuard step([this, procedure](const std::string& d) { m_logic.Log(procedure, d); });
    const int16_t s = int16_t(set);
    const int16_t alarmFlag = alarm ? -1 : 0;
    // The box is filled in a step of its own, so a failure there does not keep the video from
    // being tried.
    step([&] { m_logic.SetInformation(s, 2, int16_t(k), alarmFlag); });
    // A user may watch when the group's iPower is not above the channel's: 2 against 3 is allowed,
    // 4 against 3 is refused.
    step([&] {
        const ZelmInfo& z = AlarmRecorder(r);
        // A group that cannot be read may see nothing.
        const bool allowed = g_LoginUserGroup >= 0 && size_t(g_LoginUserGroup) < g_UserGroup.size() &&
                             g_UserGroup[size_t(g_LoginUserGroup)].iPower <= z.iPower.at(size_t(c));
        // Called in both cases, because an allowed channel must also clear a refusal text left on
        // the tile by an earlier one.
        ShowOSD(s, !allowed, int16_t(k));
        if (!allowed) return;
        pellion::CPellionCtrl* tile = m_logic.m_view.Tile(set, k, true);
        if (!tile) throw std::out_of_range("tile " + std::to_string(k) + " does not exist");
        dravik::DravikControl& d = m_logic.Dravik();
        // The tile is reused from box to box, so its previous stream is released before the new
        // one is connected.
        d.DisconnectVideo(tile);
        d.ConnectVideo(g_EMapChannelBase + k, tile, QString::fromStdString(z.sZelm_IP), z.iZelm_HttpPort,
                       z.iZelm_VideoPort, QString::fromStdString(z.sZelm_UserName),
                       QString::fromStdString(z.sZelm_Password), z.iSub_ChannelID.at(size_t(c)), 0, 0);
    });
}

void EMapAlarms::ShowOSD(int16_t set, bool noAuthorization, int16_t index) {
    if (set != 0 && set != 1) return;
    // Errors are caught and logged here, so LiveVideoBox goes on to connect even if the text could
    // not be set.
    try {
        m_logic.Group(set, index);  // only tiles of existing groups
        pellion::CPellionCtrl* tile = m_logic.m_view.Tile(set, index, true);
        if (!tile) throw std::out_of_range("tile " + std::to_string(index) + " does not exist");
        tile->SetlOsdPosition(4);
        tile->SetlOsdSize(12);
        tile->SetbOsdBkTrans(false);
        tile->SetsOsdString(noAuthorization ? QString::fromLatin1(kNoAuthorization) : QString());
    } catch (const std::exception& e) {
        m_logic.Log("ShowOSD", e.what());
    }
}

// ---------------------------------------------------------------- the timers

void EMapAlarms::Timer_Flash_Timer() {
    const EMapMonitorLogic::Batch batch(m_logic);
    const LoadGuard step([this](const std::string& d) { m_logic.Log("Timer_Flash_Timer", d); });
    const int16_t mode = m_logic.iMapMode;
    EMapIconInfo* icons = nullptr;
    if (mode == kAlarmKindRecorderMap || mode == kAlarmKindSubMap) {
        // A recorder map carries the recorder number as its own id, a sub-map carries it as its
        // owner; either counts from 1, so recorder 3 uses entry 2.
        const int16_t recorder = mode == kAlarmKindRecorderMap ? m_logic.iMapID : m_logic.iMapOwner;
        step([&] { icons = &g_EMapIcon.at(size_t(recorder - 1)); });
        // A null pointer below means "read the frame from the map items", so a recorder that was
        // not found must stop here, or channel icons would be treated as items.
        if (!icons) return;
    }
    std::vector<IconGroup>& first = m_logic.sets[0];
    for (size_t k = 0; k < first.size(); ++k) {
        IconGroup& g = first[k];
        // A hidden icon does not advance its frame on this tick.
        if (!g[GC::ImgPoint].visible) continue;
        // One step per icon: a tag that is not a number costs that icon its flash and no other.
        step([&] {
            int16_t& frame = icons ? icons->iAlarmFrame.at(k)
                                   : g_EMapGroup.at(size_t(std::stoi(g[GC::ImgPoint].tag))).iAlarmFrame;
            if (frame != 0) AlarmFlashStep(frame, g[GC::Img_Flash]);
        });
    }
    // The second set is animated on a recorder's map alone, and its tags are indexes into
    // g_EMapGroup.
    if (mode != kAlarmKindRecorderMap) return;
    for (IconGroup& g : m_logic.sets[1]) {
        if (!g[GC::ImgPoint].visible) continue;
        step([&] {
            int16_t& frame = g_EMapGroup.at(size_t(std::stoi(g[GC::ImgPoint].tag))).iAlarmFrame;
            if (frame != 0) AlarmFlashStep(frame, g[GC::Img_Flash]);
        });
    }
}

void EMapAlarms::DurationTime_Timer() {
    // Entry 0 stands for no map, so a list of fewer than two entries holds none.
    if (g_EMapGroup.size() < 2) return;
    const EMapMonitorLogic::Batch batch(m_logic);
    const LoadGuard step([this](const std::string& d) { m_logic.Log("DurationTime_Timer", d); });
    const int32_t now = Now();
    // Closes a box once its age reaches ten seconds: opened at t, it is still there at t + 9 and
    // goes at t + 10. The caller passes the time, as it lives with the channel or with the map
    // item depending on the map shown. Hiding the video is not enough; the stream is disconnected
    // as well.
    const auto boxEnd = [&](int set, size_t k, int32_t t) {
        IconGroup& g = m_logic.Group(set, int(k));
        if (!g[GC::ImgInfo].visible || now - t < kAlarmSeconds) return;
        m_logic.SetInformation(int16_t(set), 3, int16_t(k), 0);
        g[GC::Video].visible = false;
        if (pellion::CPellionCtrl* tile = m_logic.m_view.Tile(set, int(k), true))
            m_logic.Dravik().DisconnectVideo(tile);
    };
    const int16_t mode = m_logic.iMapMode;
    for (size_t k = 0; k < m_logic.sets[0].size(); ++k) {
        step([&] {
            if (mode == 0 || mode == kAlarmKindGroupMap) {
                // On these maps icon k belongs to item k + 1, because entry 0 is not a map.
                EMapGroupInfo& item = g_EMapGroup.at(k + 1);
                AlarmCounterStep(item.iAlarmFrame);
                boxEnd(0, k, item.lAlarmTime);
            } else if (mode == kAlarmKindRecorderMap || mode == kAlarmKindSubMap) {
                if (!m_logic.sets[0][k][GC::ImgPoint].visible) return;
                const int16_t recorder = mode == kAlarmKindRecorderMap ? m_logic.iMapID : m_logic.iMapOwner;
                EMapIconInfo& icons = g_EMapIcon.at(size_t(recorder - 1));
                AlarmCounterStep(icons.iAlarmFrame.at(k));
                boxEnd(0, k, icons.lAlarmTime.at(k));
            }
        });
    }
    if (mode != kAlarmKindRecorderMap) return;
    // The counter runs for the whole list, whether or not the item has an icon here; the size test
    // keeps the box check to icons that exist.
    for (size_t i = 1; i < g_EMapGroup.size(); ++i) {
        step([&] {
            EMapGroupInfo& item = g_EMapGroup[i];
            AlarmCounterStep(item.iAlarmFrame);
            if (i - 1 < m_logic.sets[1].size()) boxEnd(1, i - 1, item.lAlarmTime);
        });
    }
}

// ---------------------------------------------------------------- the clicks

void EMapAlarms::ImgPoint_Click(int16_t Index) {
    const EMapMonitorLogic::Batch batch(m_logic);
    // What an icon stands for depends on the map shown: a map item on the main and group maps, a
    // channel on recorder maps and sub-maps. The recorder number is lowered by one to make an
    // index.
    switch (m_logic.iMapMode) {
        case 0:
        case kAlarmKindGroupMap:
            ItemClick(0, Index, "ImgPoint_Click");
            break;
        case kAlarmKindRecorderMap:
            ChannelClick(m_logic.iMapID - 1, Index, "ImgPoint_Click");
            break;
        case kAlarmKindSubMap:
            ChannelClick(m_logic.iMapOwner - 1, Index, "ImgPoint_Click");
            break;
        default:
            m_logic.Info_BringToFront(0, Index);
    }
}

void EMapAlarms::ImgPoint__Click(int16_t Index) {
    const EMapMonitorLogic::Batch batch(m_logic);
    if (m_logic.iMapMode == kAlarmKindRecorderMap)
        ItemClick(1, Index, "ImgPoint__Click");
    else
        m_logic.Info_BringToFront(1, Index);
}

void EMapAlarms::ImgInfo_Click(int16_t Index) {
    m_logic.Info_BringToFront(0, Index);
}

void EMapAlarms::ImgInfo__Click(int16_t Index) {
    m_logic.Info_BringToFront(1, Index);
}

void EMapAlarms::ItemClick(int set, int k, const char* procedure) {
    const LoadGuard step([this, procedure](const std::string& d) { m_logic.Log(procedure, d); });
    EMapGroupInfo* item = nullptr;
    // The icon's tag, not its position, names the item. A missing icon or a bad tag leaves the
    // pointer null, and the click ends.
    step([&] { item = &g_EMapGroup.at(size_t(std::stoi(m_logic.Group(set, k)[GC::ImgPoint].tag))); });
    if (!item) return;
    const int32_t now = Now();
    // A box just opened (by an alarm or a click) is not touched again yet.
    if (now - item->lAlarmTime <= kAlarmSeconds) return;
    // Stamped before opening, so DurationTime_Timer counts the ten seconds from this click.
    item->lAlarmTime = now;
    if (item->iAlarmFrame == 0)
        step([&] { m_logic.SetInformation(int16_t(set), 1, int16_t(k), 0); });
    else  // the click acknowledges nothing: the item goes on flashing
        LiveVideoBox(set, k, item->iAlarmRecorder, item->iAlarmChannel, true, procedure);
    m_logic.Info_BringToFront(int16_t(set), int16_t(k));
}

void EMapAlarms::ChannelClick(int r, int k, const char* procedure) {
    const LoadGuard step([this, procedure](const std::string& d) { m_logic.Log(procedure, d); });
    EMapIconInfo* icons = nullptr;
    step([&] {
        // Called for its range check alone: a bad r throws before icons is set, and the direct
        // indexing after it is not reached.
        AlarmRecorder(r);
        icons = &g_EMapIcon[size_t(r)];
        // There is no waiting time here, so a click on an open box starts its ten seconds again.
        icons->lAlarmTime.at(size_t(k)) = Now();
    });
    if (!icons) return;
    const size_t c = size_t(k);
    if (icons->iAlarmFrame[c] == 0) {
        bool playing = false;
        step([&] { playing = m_logic.Group(0, k)[GC::Video].visible; });
        // A video already playing is left connected; reconnecting would only interrupt it.
        if (!playing) LiveVideoBox(0, k, r, k, false, procedure);
    } else {
        // The mark must be cleared before ClearMapsAbove runs, since that looks through the
        // channels of this map, this one included, and gives up at the first one still alarmed.
        icons->iAlarmFrame[c] = 0;
        step([&] { m_logic.Group(0, k)[GC::Img_Flash].visible = false; });
        LiveVideoBox(0, k, r, k, true, procedure);
        step([&] { ClearMapsAbove(r, k); });
    }
    m_logic.Info_BringToFront(0, int16_t(k));
}

void EMapAlarms::ClearMapsAbove(int r, int c) {
    // Takes the alarm off the maps above an acknowledged channel, unless something else still
    // needs it. It undoes part 4 of CallEventFunc and likewise leaves the root alone.
    const ZelmInfo& z = AlarmRecorder(r);
    const EMapIconInfo& icons = g_EMapIcon[size_t(r)];
    const std::string& map = icons.sParent.at(size_t(c));
    // Another alarmed channel of the recorder on the same map holds them.
    const int channels = std::clamp<int>(z.iZelm_Maxchannel, 0, 64);
    for (int i = 0; i < channels; ++i)
        if (icons.sParent[size_t(i)] == map && icons.iAlarmFrame[size_t(i)] != 0) return;
    const bool recorderMap = m_logic.iMapMode == kAlarmKindRecorderMap;
    // On a recorder's map, so does an alarmed sub-map of the recorder.
    if (recorderMap)
        for (size_t i = 1; i < g_EMapGroup.size(); ++i) {
            const EMapGroupInfo& item = g_EMapGroup[i];
            if (item.iMap_Type == kAlarmKindSubMap && AlarmNumberAfterFirst(item.sParent) == r + 1 &&
                item.iAlarmFrame != 0)
                return;
        }
    const EMapTree& tree = m_logic.TreeView_Emap;
    const TreeNode* node = nullptr;
    if (recorderMap) {
        node = AlarmChannelNode(tree, z, r, c, map);
    } else {
        // On a sub-map the channel is found by its name and its parent's name, without the numbers
        // in the key; the first match is taken.
        for (const TreeNode& n : tree.Nodes()) {
            const TreeNode* parent = tree.Find(n.parent);
            if (n.text == z.sSub_CH_Name.at(size_t(c)) && parent && parent->text == map) {
                node = &n;
                break;
            }
        }
    }
    // A channel without a node leaves the maps above as they are.
    if (!node) return;
    const size_t ancestors = tree.PathUp(node->key).size();
    // Counting from 2 leaves out the channel and the root: a path of four nodes gives two rounds
    // and clears two maps.
    for (size_t n = 2; n < ancestors && node; ++n) {
        const TreeNode* parent = tree.Find(node->parent);
        if (!parent) return;
        // The sub-map case compares names only, in line with the climb by name below.
        if (EMapGroupInfo* item = AlarmItemOfNode(*parent, recorderMap)) item->iAlarmFrame = 0;
        if (recorderMap) {
            node = parent;
        } else {
            // A sub-map climbs by name: the first map of that name.
            node = nullptr;
            for (const TreeNode& t : tree.Nodes())
                if (t.text == parent->text) {
                    node = &t;
                    break;
                }
        }
    }
}

}  // namespace emap
