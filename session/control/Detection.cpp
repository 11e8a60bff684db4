#include "session/control/Detection.h"

#include <algorithm>

#include "session/control/XmlRead.h"

namespace {

constexpr DetectionRow DetectionEventTable[] = {
    {2001, 256, 0, 0, 333},  {2002, 512, 3, -1, 0},    {2003, 1024, 5, -1, 0},  {2004, 2048, 1, 1, 8000},
    {2101, 0, 6, -1, 0},     {2007, 8192, 6, 3, 8000}, {2008, 16384, 7, -1, 0}, {2010, 32768, 8, 2, 1500},
    {1, 65536, -1, 4, 8000}, {2, 65536, -1, 4, 8000},  {3, 65536, -1, 4, 8000}, {2011, 131072, 11, -1, 0},
    {2102, 0, 11, -1, 0},
};

constexpr int kPollObjects = 4, kPollDirections = 5;

// A value of the 0..`size` picture scale on the 0..10000 scale; unscaled
// when the recorder gave no picture size.
int16_t Scale(int v, int size) {
    if (size == 0) return static_cast<int16_t>(v);
    const long long s = static_cast<long long>(static_cast<int16_t>(v)) * 10000 / size;
    return static_cast<int16_t>(std::clamp<long long>(s, INT16_MIN, INT16_MAX));
}

void ReadRect(pugi::xml_node item, DetectionRegion& r, int width, int height) {
    const bool scale = width != 0 && height != 0;
    r.left = Scale(AttrInt(item, "LeftTopX", 0), scale ? width : 0);
    r.top = Scale(AttrInt(item, "LeftTopY", 0), scale ? height : 0);
    r.right = Scale(AttrInt(item, "RightBottomX", 0), scale ? width : 0);
    r.bottom = Scale(AttrInt(item, "RightBottomY", 0), scale ? height : 0);
}

// The rectangle of an event region, from elements.
void ReadRectElements(pugi::xml_node item, DetectionRegion& r) {
    r.left = static_cast<int16_t>(ElemInt(item, "LeftTopX", 0));
    r.top = static_cast<int16_t>(ElemInt(item, "LeftTopY", 0));
    r.right = static_cast<int16_t>(ElemInt(item, "RightBottomX", 0));
    r.bottom = static_cast<int16_t>(ElemInt(item, "RightBottomY", 0));
}

template <std::size_t N>
DetectionRegion* FreeEntry(DetectionRegion (&entries)[N]) {
    for (DetectionRegion& e : entries)
        if (e.id == 0) return &e;
    return nullptr;
}

// Copies the region whose id is `index` into the event entry at the same place.
template <std::size_t N>
bool CopyById(const DetectionRegion (&from)[N], DetectionRegion (&to)[N], int index) {
    for (std::size_t i = 0; i < N; ++i)
        if (from[i].id != 0 && from[i].id == index) {
            to[i] = from[i];
            return true;
        }
    return false;
}

void MergeRegion(DetectionRecord& rec, const DetectionRegion& r) {
    if (DetectionRegion* e = FreeEntry(rec.regionEvents)) *e = r;
}

CountingValues ReadCounting(pugi::xml_node n) {
    return {ElemInt(n, "CurInCout", 0), ElemInt(n, "CurOutCout", 0), ElemInt(n, "AvgInCout", 0),
            ElemInt(n, "AvgOutCout", 0)};
}

}  // namespace

const DetectionRow* FindDetectionRow(int type) {
    for (const DetectionRow& r : DetectionEventTable)
        if (r.type == type) return &r;
    return nullptr;
}

void pcc_ParseDetectEnables(ServiceInfo& info, XmluParser& parser) {
    const pugi::xml_node root(parser.top);
    auto each = [&](const char* item, auto set) {
        ForListItems(root, item, kInfoChannels, [&](pugi::xml_node i) {
            const int ch = AttrInt(i, "CH", 0);
            if (ValidInfoChannel(ch)) set(info.channels[ch].detection, i, AttrInt(i, "Enable", 0));
        });
    };
    each("ObjectCounting", [](DetectionRecord& d, pugi::xml_node, int e) { d.objectCounting = e; });
    each("Tripwire", [](DetectionRecord& d, pugi::xml_node i, int e) {
        d.direction = e;
        d.directionType = AttrInt(i, "ROIType", 0);
    });
    each("ObjectLoss", [](DetectionRecord& d, pugi::xml_node, int e) { d.objectLoss = e; });
    each("FaceCounting", [](DetectionRecord& d, pugi::xml_node i, int e) {
        d.faceCounting = e;
        d.faceX = static_cast<int16_t>(AttrInt(i, "InDisplayLeftTopX", 0));
        d.faceY = static_cast<int16_t>(AttrInt(i, "InDisplayLeftTopY", 0));
    });
}

void pcc_ParseROIList(ServiceInfo& info, XmluParser& parser, int kind, int simulation) {
    int list;  // 0 objects, 1 directions, 2 line
    pugi::xml_node parent(parser.top);
    if (simulation == 0 && kind >= kRoiObjects && kind <= kRoiLine) {
        list = kind - kRoiObjects;
    } else if (simulation >= 1 && simulation <= kSimulations &&
               (kind == kSimObjects || kind == kSimDirections || kind == kSimLine)) {
        list = kind == kSimObjects ? 0 : kind == kSimDirections ? 1 : 2;
        parent = parent.child("Param");
    } else {
        return;
    }
    // Items beyond what the lists can hold are never looked at.
    ForListItems(parent, "ROI", kInfoChannels * 4, [&](pugi::xml_node item) {
        DetectionRecord* rec = nullptr;
        if (simulation == 0) {
            const int ch = AttrInt(item, "CH", 0);
            if (!ValidInfoChannel(ch)) return;
            rec = &info.channels[ch].detection;
        } else {
            rec = &info.simulations[simulation - 1];
        }
        DetectionRegion* entry = list == 0   ? FreeEntry(rec->objects)
                                 : list == 1 ? FreeEntry(rec->directions)
                                             : (rec->line.id == 0 ? &rec->line : nullptr);
        if (!entry) return;
        const int id = AttrInt(item, "ID", 0);
        if (id <= 0) return;
        const int width = AttrInt(item, "Width", 0), height = AttrInt(item, "Height", 0);
        entry->id = static_cast<int16_t>(std::min(id, 32767));
        entry->direction = static_cast<uint8_t>(AttrInt(item, "Direction", 0));
        ReadRect(item, *entry, width, height);
        const bool scale = width != 0 && height != 0;
        auto point = [&](pugi::xml_node n, const char* x, const char* y) {
            return DetectionPoint{Scale(AttrInt(n, x, 0), scale ? width : 0),
                                  Scale(AttrInt(n, y, 0), scale ? height : 0)};
        };
        if (list == 1 && !HasAttr(item, "LeftTopX")) {
            int n = 0;
            ForListItems(item, "Point", kPolygonPoints,
                         [&](pugi::xml_node p) { rec->polygon[n++] = point(p, "X", "Y"); });
            rec->polygonPoints = n;
            if (simulation != 0) rec->polygonState = 2;
        }
        if (list == 2) {
            rec->lineIn = point(item, "InDisplayLeftTopX", "InDisplayLeftTopY");
            rec->lineOut = point(item, "OutDisplayLeftTopX", "OutDisplayLeftTopY");
        }
    });
}

void pcc_ParseCurrentEvents(DetectionContext& c, XmluParser& parser) {
    const pugi::xml_node root(parser.top);
    if (AttrInt(root, "RET", -1) != 0) return;
    ForListItems(root, "Event", kInfoChannels * kRegionEvents, [&](pugi::xml_node item) {
        const int ch = AttrInt(item, "CH", 0);
        if (!ValidInfoChannel(ch)) return;
        DetectionRecord& rec = c.info.channels[ch].detection;
        switch (AttrInt(item, "Type", 0)) {
            case 2002:
                rec.singleFlag = 1;
                c.seams.ShowEventItem(c.service, ch, 3, 0, rec);
                break;
            case 2003:
                CopyById(rec.objects, rec.objectEvents, AttrInt(item, "Index", 0));
                c.seams.ShowEventItem(c.service, ch, 5, 0, rec);
                break;
            case 2008: {
                DetectionRegion r;
                r.id = static_cast<int16_t>(AttrInt(item, "Index", 0));
                ReadRect(item, r, 0, 0);
                if (r.id != 0) MergeRegion(rec, r);
                c.seams.ShowEventItem(c.service, ch, 7, 0, rec);
                break;
            }
            default:
                break;
        }
    });
}

StatusReport pcc_OnDetectionEvent(DetectionContext& c, const char* text, std::size_t length) {
    ParsedXml xml(text, length);
    if (!xml.ok()) return {};
    const pugi::xml_node root = xml.root();
    const int ch = AttrInt(root, "CH", 0), type = AttrInt(root, "Type", 0), index = AttrInt(root, "Index", 0);
    const int simulatorId = AttrInt(root, "SimulatorID", -1);
    int simulation = 0;
    for (int i = 0; i < kSimulations && simulatorId >= 0; ++i)
        if (c.info.simulatorIds[static_cast<std::size_t>(i)] == simulatorId) {
            simulation = i + 1;
            break;
        }
    if (!ValidInfoChannel(ch)) return {};
    ChannelInfo& channel = c.info.channels[ch];
    DetectionRecord& rec = simulation ? c.info.simulations[simulation - 1] : channel.detection;

    // Events that refer to a region list wait for that list.
    bool read = true;
    if (!simulation) {
        if (type == 2003 || type == 2007 || type == 2101)
            read = c.info.poll[kPollObjects].state == kPollAnswered;
        if (type == 2004) read = c.info.poll[kPollDirections].state == kPollAnswered;
    }
    bool polygon = false;
    if (read) {
        switch (type) {
            case 2001:
                rec.eventBlock = ElemText(root, "EventBlock", kEventBlockText);
                rec.blockRow = ElemInt(root, "Row", 0);
                rec.blockColumn = ElemInt(root, "Column", 0);
                rec.blockExtX = ElemInt(root, "ExtX", 0);
                rec.blockExtY = ElemInt(root, "ExtY", 0);
                break;
            case 2002:
                rec.singleFlag = 1;
                break;
            case 2003:
                CopyById(rec.objects, rec.objectEvents, index);
                break;
            case 2004:
                if (rec.directionType == 2) {
                    polygon = true;
                    rec.polygonState = 3;
                } else {
                    CopyById(rec.directions, rec.directionEvents, index);
                }
                break;
            case 2007:
            case 2101:
                rec.counting[0] = ReadCounting(root);
                break;
            case 2008:
            case 2010: {
                DetectionRegion got[kRegionEvents];
                int n = 0;
                ForListItems(root, "EventROI", kRegionEvents, [&](pugi::xml_node i) {
                    got[n].id = static_cast<int16_t>(AttrInt(i, "ID", 0));
                    ReadRectElements(i, got[n]);
                    ++n;
                });
                if (type == 2008) {
                    for (int k = 0; k < n; ++k) MergeRegion(rec, got[k]);
                } else {
                    std::copy(got, got + n, rec.regionEvents);
                    rec.regionEventCount = n;
                }
                break;
            }
            case 2011:
            case 2102:
                rec.counting[1] = ReadCounting(root);
                break;
            case 2103: {
                FaceItem faces[kFaceItems];
                int n = 0;
                static const char* const kNames[7] = {"I1", "I2", "I3", "I4", "I5", "I6", "I7"};
                ForListItems(root, "EventROI", kFaceItems, [&](pugi::xml_node i) {
                    for (int k = 0; k < 7; ++k)
                        faces[n].v[k] = static_cast<int32_t>(ElemInt(i, kNames[k], 0));
                    ++n;
                });
                c.seams.SetFaceList(c.service, ch, simulation ? simulatorId : 0, faces, n);
                break;
            }
            default:
                break;
        }
    }

    const DetectionRow* row = FindDetectionRow(type);
    // A type the table does not list changes nothing and reports nothing.
    if (!row) return {};
    if (!simulation) channel.status |= row->bit;
    if (row->timer >= 0) rec.expiry[static_cast<std::size_t>(row->timer)] = c.nowMs + row->delayMs;
    const int kind = polygon ? 10 : row->kind;
    if (read && kind >= 0) c.seams.ShowEventItem(c.service, ch, kind, simulation, rec);
    return {ch, channel.status};
}

StatusReport pcc_OnDetectionEventEnd(DetectionContext& c, const char* text, std::size_t length) {
    ParsedXml xml(text, length);
    if (!xml.ok()) return {};
    const pugi::xml_node root = xml.root();
    const int ch = AttrInt(root, "CH", 0), type = AttrInt(root, "Type", 0), index = AttrInt(root, "Index", 0);
    if (!ValidInfoChannel(ch)) return {};
    ChannelInfo& channel = c.info.channels[ch];
    DetectionRecord& rec = channel.detection;
    auto clear = [&](auto& entries) {
        for (DetectionRegion& e : entries)
            if (e.id == index) e = {};
    };
    uint32_t bit;
    int kind;
    switch (type) {
        case 2002:
            rec.singleFlag = 0;
            bit = 512, kind = 3;
            break;
        case 2003:
            clear(rec.objectEvents);
            bit = 1024, kind = 5;
            break;
        case 2008:
            clear(rec.regionEvents);
            bit = 16384, kind = 7;
            break;
        default:
            return {};
    }
    const uint32_t before = channel.status;
    channel.status &= ~bit;
    c.seams.ShowEventItem(c.service, ch, kind, 0, rec);
    if (channel.status == before) return {};
    return {ch, channel.status};
}
