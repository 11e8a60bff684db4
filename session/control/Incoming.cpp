/*
 * Applies a service's poll replies and detection notices to its ServiceInfo and passes changes on
 * as posted records and calls on the seams. Poll sends each due command with tag 256 plus its
 * slot; OnReply gets the slot back from the tag, stores the reply and sets the slot's state, which
 * decides whether Poll asks again. A channel's status word is shared: the status list sets its
 * base value, and ExpireDetectionItems takes detection bits out of it. No lock is taken here; the
 * caller holds it.
 */
#include "session/control/Incoming.h"

#include <cstring>

#include "session/control/CommandIds.h"
#include "session/control/Detection.h"
#include "session/control/XmlRead.h"

namespace {

// The information commands, in poll slot order.
constexpr int kPollCommands[kPollSlots] = {
    24578, CONFIG_GETCHANNELLIST, SYSTEM_GETSERVICEINFO, 32787, 32792, 32796, 32811, 32783, 16391};
constexpr int kSlotStatus = 0, kSlotObjects = 4, kSlotEvents = 8;
// Both are seconds counted from the last send and compared strictly: a command sent at 100 and
// left unanswered is due again at 131, the answered status list at 105.
constexpr int kAskAgainSec = 30, kStatusAgainSec = 4;

}  // namespace

// The word goes to the seams before the record is posted, so it is set there even when a full
// channel drops the record. ChannelInfo is not touched: ChannelStatusList and ExpireDetectionItems
// store the word in ch.status before they call.
void InfoHandler::PostStatus(int service, int channel, uint32_t status) {
    const int32_t p[3] = {service, channel, static_cast<int32_t>(status)};
    m_seams->SetChannelStatusWord(service, channel, status);
    m_port.Post(kRecChannelStatusWord, p, sizeof p);
}

bool InfoHandler::OnReply(int service, ServiceInfo& info, bool shutdown, uint32_t tag, const char* text,
                          std::size_t length, int64_t nowMs) {
    if (tag != kTagTypeListReply && (tag < kTagPollFirst || tag >= kTagPollFirst + kPollSlots)) return false;
    ParsedXml xml(text, length);
    const int slot = static_cast<int>(tag - kTagPollFirst);
    ControlSeams& seams = *m_seams;
    auto redraw = [&](void (ControlSeams::*f)(int, int)) {
        for (int ch = 1; ch <= kInfoChannels; ++ch) (seams.*f)(service, ch);
    };
    if (tag == kTagTypeListReply) {
        if (xml.ok()) TypeList(service, info, xml.parser());
        return true;
    }
    // An unparsable reply changes nothing, not even the poll's schedule:
    // the command is asked again.
    if (!xml.ok()) return true;
    XmluParser& p = xml.parser();
    switch (slot) {
        case 0:
            // During a shutdown the list is left unread, yet the slot is still set to ask again,
            // so the status poll keeps its rhythm.
            if (!shutdown) ChannelStatusList(service, info, p);
            info.poll[0].state = kPollAgain;
            return true;
        case 1:
            ChannelNames(service, info, p);
            break;
        case 2:
            info.timeZone = static_cast<int16_t>(ElemInt(xml.root(), "TimeZone", 0));
            break;
        case 3:
            pcc_ParseDetectEnables(info, p);
            info.poll[3].state = kPollAnswered;
            redraw(&ControlSeams::RedrawFaceCountText);
            return true;
        case 4:
        case 5:
        case 6:
            pcc_ParseROIList(info, p, kRoiObjects + slot - 4, 0);
            info.poll[static_cast<std::size_t>(slot)].state = kPollAnswered;
            if (slot == 5) redraw(&ControlSeams::RedrawDirectionRegions);
            if (slot == 6) redraw(&ControlSeams::RedrawObjectRegions);
            return true;
        case 7:
            PostAlarmLengths(service, info, p);
            break;
        case 8: {
            // pcc_ResetChannels may have set the object slot back to unasked after this request
            // went out. The reply is then dropped and the slot stays asked, so Poll can repeat it
            // after 30 seconds.
            if (info.poll[kSlotObjects].state != kPollAnswered) return true;
            DetectionContext c{service, info, seams, nowMs};
            pcc_ParseCurrentEvents(c, p);
            break;
        }
        default:
            return true;
    }
    info.poll[static_cast<std::size_t>(slot)].state = kPollAnswered;
    return true;
}

void InfoHandler::ChannelStatusList(int service, ServiceInfo& info, XmluParser& parser) {
    ForListItems(pugi::xml_node(parser.top), "CH", kInfoChannels, [&](pugi::xml_node item) {
        const int no = AttrInt(item, "No", -1);
        if (!ValidInfoChannel(no)) return;
        ChannelInfo& ch = info.channels[static_cast<std::size_t>(no)];
        const int connected = ElemInt(item, "Connected", 0), mode = ElemInt(item, "RecordMode", -1);
        // Not connected gives 0, connected without a RecordMode gives 1, and a RecordMode from 0
        // up gives 8. A missing mode reads as -1, which keeps it apart from mode 0.
        const uint32_t word = connected == 0 ? 0u : mode < 0 ? 1u : 8u;
        if (word != ch.status) {
            ch.status = word;  // detection bits go with the old word
            PostStatus(service, no, word);
        }
        const uint8_t fps = static_cast<uint8_t>(ElemInt(item, "FPS", 0) & 0xFF);
        if (fps != ch.fps) {
            ch.fps = fps;
            m_seams->SetFrameRate(service, no, fps);
        }
    });
}

void InfoHandler::ChannelNames(int service, ServiceInfo& info, XmluParser& parser) {
    ForListItems(pugi::xml_node(parser.top), "CH", kInfoChannels, [&](pugi::xml_node item) {
        const int no = AttrInt(item, "No", -1);
        if (!ValidInfoChannel(no)) return;
        ChannelInfo& ch = info.channels[static_cast<std::size_t>(no)];
        ch.name = ElemText(item, "Name", 255);
        m_seams->SetChannelName(service, no, ch.name);
        ch.audioOutFormat = ElemText(item, "AudioOutFMT", 15);
        ch.audioOutSampleRate = ElemInt(item, "AudioOutSampleRate", 0);
        ch.audioOutChannels = ElemInt(item, "AudioOutChannel", 0);
        ch.audioOutLength = ElemInt(item, "AudioOutLength", 0);
        // Called last, since it hands over ch with the four audio fields set above.
        m_seams->SetTalkbackFormat(service, no, ch);
    });
}

void InfoHandler::PostAlarmLengths(int service, ServiceInfo& info, XmluParser& parser) {
    const pugi::xml_node root(parser.top);
    // A missing RET reads as -1 and counts as a refusal: each channel then gets 30.
    if (AttrInt(root, "RET", -1) != 0) {
        for (int no = 1; no <= kInfoChannels; ++no) {
            info.channels[static_cast<std::size_t>(no)].postAlarm = 30;
            m_seams->SetPostAlarm(service, no, 30);
        }
        return;
    }
    // The first 64 "CH" elements in document order, wherever they sit.
    int seen = 0;
    for (pugi::xml_node n = root.first_child(); n && seen < kInfoChannels;) {
        if (n.type() == pugi::node_element && std::strcmp(n.name(), "CH") == 0) {
            // Counted before the ID is checked, so an item with an unusable ID also takes one of
            // the 64 places.
            ++seen;
            const int id = AttrInt(n, "ID", 0);
            if (ValidInfoChannel(id)) {
                const int length = ElemInt(n.child("Manual"), "PostAlarmLength", 0);
                info.channels[static_cast<std::size_t>(id)].postAlarm = length;
                m_seams->SetPostAlarm(service, id, length);
            }
        }
        // Depth first, in document order.
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != root && !n.next_sibling()) n = n.parent();
        // The climb above stops at the first ancestor with a following sibling. Reaching the root
        // means the whole tree was walked; without this test the walk would go on to the root's
        // own siblings.
        if (!n || n == root) break;
        n = n.next_sibling();
    }
}

void InfoHandler::TypeList(int service, ServiceInfo& info, XmluParser& parser) {
    const pugi::xml_node item = pugi::xml_node(parser.top).child("TypeList").child("Type");
    const int value = ElemInt(item, "Value", -1);
    // With 0 stored, the replies 5, 5, 7 store 5 silently, do nothing, then post 7. A missing
    // Value reads as -1 and is handled like other values.
    if (value == info.configValue) return;
    // The first value after a connect is only stored.
    if (info.configValue != 0) {
        const int32_t p[2] = {service, value};
        m_port.Post(kRecConfigValue, p, sizeof p);
    }
    info.configValue = value;
}

void InfoHandler::OnDetection(int service, ServiceInfo& info, bool end, const char* text, std::size_t length,
                              int64_t nowMs) {
    DetectionContext c{service, info, *m_seams, nowMs};
    const StatusReport r =
        end ? pcc_OnDetectionEventEnd(c, text, length) : pcc_OnDetectionEvent(c, text, length);
    if (r.channel) PostStatus(service, r.channel, r.status);
}

bool InfoHandler::Poll(int service, int state, ServiceInfo& info, int64_t now) {
    bool unsent = false;
    if (state == 9) {
        for (int i = 0; i < kPollSlots; ++i) {
            PollSlot& s = info.poll[static_cast<std::size_t>(i)];
            const bool due = s.state == kPollNever ||
                             (s.state == kPollAsked && s.time + kAskAgainSec < now) ||
                             (s.state == kPollAgain && s.time + kStatusAgainSec < now);
            if (!due) continue;
            // OnReply drops an events reply while the object regions are unknown, so the command
            // waits for them. Waiting does not count as unsent.
            if (i == kSlotEvents && info.poll[kSlotObjects].state != kPollAnswered) continue;
            const std::string cmd = "<CMD ID=\"" + std::to_string(kPollCommands[i]) + "\"/>";
            // Any result but 1 leaves state and time alone, so the slot is still due on the next
            // pass.
            if (m_port.Send(service, cmd, kTagPollFirst + static_cast<uint32_t>(i)) == 1) {
                s.time = now;
                s.state = kPollAsked;
            } else {
                unsent = true;
            }
        }
    } else if (state == 1) {
        // The link is down: once the status list is stale, the channels are
        // reported as they were last known and asked again from scratch.
        PollSlot& s = info.poll[kSlotStatus];
        // The unasked state set below makes this run once per loss of the link, not on every pass.
        // With the last status request at 200, the reset comes at the first pass from 231 on.
        if (s.state != kPollNever && s.time + kAskAgainSec < now) {
            pcc_ResetChannels(service, info);
            s = {kPollNever, now};
        }
    }
    return unsent;
}

int64_t InfoHandler::ExpireDetectionItems(int service, ServiceInfo& info, int64_t nowMs) {
    // Per expiry time: the status bit it ends.
    static const uint32_t kBits[5] = {256, 2048, 32768, 8192, 65536};
    // Clears the area of an expiry time → the kind to redraw, -1 none.
    auto clear = [](DetectionRecord& d, int t) {
        // Times 3 and 4 own no area: -1 skips the redraw, and just their status bit, 8192 or
        // 65536, is cleared.
        switch (t) {
            case 0:
                d.eventBlock.clear();
                d.blockRow = d.blockColumn = d.blockExtX = d.blockExtY = 0;
                return 0;
            case 1:
                // With type 2 the direction events are kept and only a polygon in state 3 goes
                // back to 0; kind 10 is redrawn in either case.
                if (d.directionType == 2) {
                    if (d.polygonState == 3) d.polygonState = 0;
                    return 10;
                }
                for (DetectionRegion& e : d.directionEvents) e = {};
                return 1;
            case 2:
                for (DetectionRegion& e : d.regionEvents) e = {};
                d.regionEventCount = 0;
                return 8;
            default:
                return -1;
        }
    };
    int64_t next = 0;
    // Tells whether a time has passed and resets it to 0, so it is acted on once; times still
    // ahead feed next instead. At nowMs 5000 a time of 4999 is due, while 5000 is kept and may
    // become the return value.
    auto due = [&](DetectionRecord& d, int t) {
        int64_t& at = d.expiry[static_cast<std::size_t>(t)];
        if (at == 0) return false;
        if (at >= nowMs) {
            if (next == 0 || at < next) next = at;
            return false;
        }
        at = 0;
        return true;
    };
    // Simulations are shown under channel 0 with their own number, counted from 1. No status word
    // is changed or posted for them.
    for (int sim = 1; sim <= kSimulations; ++sim) {
        DetectionRecord& d = info.simulations[static_cast<std::size_t>(sim - 1)];
        for (int t = 0; t < 5; ++t)
            if (due(d, t))
                if (const int kind = clear(d, t); kind >= 0) m_seams->ShowEventItem(service, 0, kind, sim, d);
    }
    for (int no = 1; no <= kInfoChannels; ++no) {
        ChannelInfo& ch = info.channels[static_cast<std::size_t>(no)];
        // The word is compared after all five times, so bits that end together give one record:
        // 2312 (8 + 256 + 2048) becomes 8 in a single post.
        const uint32_t before = ch.status;
        for (int t = 0; t < 5; ++t) {
            if (!due(ch.detection, t)) continue;
            ch.status &= ~kBits[t];
            if (const int kind = clear(ch.detection, t); kind >= 0)
                m_seams->ShowEventItem(service, no, kind, 0, ch.detection);
        }
        if (ch.status != before) PostStatus(service, no, ch.status);
    }
    return next;
}

void InfoHandler::pcc_ResetChannels(int service, ServiceInfo& info) {
    static const int kKinds[] = {2, 1, 4, 5, 6, 0, 3, 7, 8, 10, 9, 11};
    for (int no = 1; no <= kInfoChannels; ++no) {
        ChannelInfo& ch = info.channels[static_cast<std::size_t>(no)];
        ch.fps = 0;
        // The status word is posted as it stands and keeps its value; fps and the detection record
        // are what gets cleared.
        PostStatus(service, no, ch.status);
        m_seams->RefreshStatusText(service, no);
        m_seams->BlankLiveViews(service, no);
        ch.detection = DetectionRecord{};
        for (int kind : kKinds) m_seams->ShowEventItem(service, no, kind, 0, ch.detection);
    }
    // The detection settings and region lists are asked again. As slot 4 is no longer answered,
    // Poll also holds back slot 8 until the object regions return.
    for (int i = 3; i <= 6; ++i) info.poll[static_cast<std::size_t>(i)].state = kPollNever;
}

bool ParseCameraBackupAnswer(const char* text, std::size_t length, CameraBackupAnswer* answer) {
    ParsedXml xml(text, length);
    if (!xml.ok() || !answer) return false;
    const pugi::xml_node root = xml.root();
    // The answer is written only past this check, so a false result leaves the caller's struct as
    // it was.
    if (AttrInt(root, "ID", 0) != 28677) return false;
    *answer = CameraBackupAnswer{};
    answer->ret = AttrInt(root, "RET", -1);
    answer->userData = ElemInt(root, "UserData", 0);
    answer->avi = AttrInt(root.child("CHList").child("CH"), "AVI", 0) != 0;
    // Items are not filtered: a missing ID is stored as 0, a missing EndTime as -1.
    ForListItems(root, "CH", kInfoChannels, [&](pugi::xml_node ch) {
        answer->endTimes.emplace_back(AttrInt(ch, "ID", 0), ElemInt(ch, "EndTime", -1));
    });
    return true;
}
