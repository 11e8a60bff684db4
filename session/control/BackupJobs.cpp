#include "session/control/BackupJobs.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "session/camera/CAMCTRL.h"
#include "session/control/Incoming.h"
#include "session/control/XmlRead.h"
#include "session/media/BKP.h"

namespace {

constexpr std::size_t kMaxCommand = 384000;
constexpr std::size_t kMaxPathText = 255;

// A channel number 1..64 written as plain decimal digits (blanks around
// them allowed); 0 otherwise.
int ChannelNumber(const char* text) {
    std::string t = text;
    const auto first = t.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return 0;
    t = t.substr(first, t.find_last_not_of(" \t\r\n") - first + 1);
    if (t.empty() || t.size() > 2) return 0;
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    const int n = std::stoi(t);
    return n >= 1 && n <= kBackupMaxChannels ? n : 0;
}

bool ParseDoc(const std::string& command, pugi::xml_document& doc) {
    if (command.size() + 1 > kMaxCommand) return false;
    return doc.load_buffer(command.data(), command.size(), pugi::parse_default, pugi::encoding_utf8) &&
           doc.document_element();
}

}  // namespace

bool ParseBackupRequest(const std::string& command, BackupRequest* request) {
    pugi::xml_document doc;
    if (!request || !ParseDoc(command, doc)) return false;
    const pugi::xml_node param = doc.document_element().child("Param");
    BackupRequest r;
    r.endTime = ElemInt(param, "EndTime", 0);
    r.beginTime = ElemInt(param, "BeginTime", 0);
    r.fileSize = static_cast<uint32_t>(ElemInt(param, "FileSize", 0));
    r.writePath = ElemText(param, "WritePath", kMaxPathText);
    r.fileName = ElemText(param, "FileName", kMaxPathText);
    r.timeZone = static_cast<uint16_t>(std::clamp(ElemInt(param, "TimeZone", 0), 0, 0xFFFF));
    r.summerTime = static_cast<uint16_t>(std::clamp(ElemInt(param, "SummerTime", 0), 0, 0xFFFF));
    bool good = true;
    int items = 0;
    for (pugi::xml_node ch = param.child("CHList").child("CH"); ch; ch = ch.next_sibling("CH")) {
        if (++items > kBackupMaxChannels) return false;
        const int n = ChannelNumber(ch.child_value());
        // A channel named twice would be copied twice into the same output.
        good = good && n > 0 && std::find(r.channels.begin(), r.channels.end(), n) == r.channels.end();
        r.channels.push_back(n);
    }
    if (!good || items == 0 || r.endTime == 0) return false;
    if (r.writePath.empty() || r.writePath.back() != '\\') r.writePath += '\\';
    *request = std::move(r);
    return true;
}

std::string WithUserData(const std::string& command, int slot) {
    pugi::xml_document doc;
    if (!ParseDoc(command, doc)) return {};
    doc.document_element().append_child("UserData").text().set(slot);
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    std::string text = out.str();
    if (text.size() + 2 > kMaxCommand) return {};
    return text + "\n";
}

std::string BackupStopCommand(int group) {
    return "<CMD ID=\"28678\"><Param><GroupID>" + std::to_string(group) + "</GroupID></Param></CMD>";
}

BackupJobDescription BackupJobs::Describe(int type, const ServiceFacts& facts,
                                          const BackupRequest& req) const {
    BackupJobDescription d;
    d.type = type;
    d.address = facts.address;
    d.port = facts.port;
    d.user = m_login.user;
    d.password = m_login.password;
    d.beginTime = req.beginTime;
    d.endTime = req.endTime;
    d.channels = req.channels;
    d.writePath = req.writePath;
    if (type == kBackupAvi) {
        d.fileName = req.fileName;
        d.maxFileSize = req.fileSize;
        d.timeZone = req.timeZone;
        d.summerTime = req.summerTime;
    }
    return d;
}

int BackupJobs::MapAddJob(int result) {
    if (result == kBkpBadPath) return -33;
    if (result == kBkpNoFreeJob) return -2;
    return -5;
}

long BackupJobs::StartBackupDatabase(long service, const std::string& content) {
    {
        std::lock_guard lk(m_lock);
        if (m_db.on) return -30;
    }
    ServiceFacts facts;
    if (service < 0 || !m_port.Service(static_cast<int>(service), &facts) || facts.state != 9) return -1;
    BackupRequest req;
    if (!ParseBackupRequest(content, &req)) return -31;
    BackupEngine* engine = m_engine();
    const int job = BKP_AddJob(Describe(kBackupDatabase, facts, req), engine);
    if (job < 0) return MapAddJob(job);
    {
        // Marked running before the command goes, so that its reply finds it.
        std::lock_guard lk(m_lock);
        m_db = Database{true, static_cast<int>(service), 0, req.beginTime, job};
    }
    const int sent = facts.type == 1 ? m_port.CameraBackupRange(static_cast<int>(service), content, false)
                                     : m_port.Send(static_cast<int>(service), content, kTagBackupDatabase);
    if (sent != 1) {
        {
            std::lock_guard lk(m_lock);
            if (m_db.job == job) m_db = Database{};
        }
        BKP_StopJob(job, engine);
        return -5;
    }
    return 1;
}

int BackupJobs::pcc_EndDatabaseBackup(int service, int status) {
    Database db;
    {
        std::lock_guard lk(m_lock);
        if (!m_db.on) return 1;
        // Another service's stop leaves the backup alone.
        if (m_db.service != service) return -1;
        db = m_db;
        m_db.on = false;
    }
    BackupEngine* engine = m_engine();
    BKP_CancelJob(engine, db.job, false);
    BKP_StopJob(db.job, engine);
    const int32_t record[2] = {db.service, status};
    m_port.Post(kRecBackupDatabaseStatus, record, sizeof record);
    ServiceFacts facts;
    if (m_port.Service(db.service, &facts) && facts.type == 1) return 1;
    return m_port.Send(db.service, BackupStopCommand(db.group), kTagBackupDatabase) == 1 ? 1 : -5;
}

long BackupJobs::StopBackupDatabase(long service) {
    return pcc_EndDatabaseBackup(static_cast<int>(service), 1);
}

long BackupJobs::GetBackupDatabasePercent() {
    int job;
    {
        std::lock_guard lk(m_lock);
        if (!m_db.on) return -5;
        job = m_db.job;
    }
    return BKP_GetPercent(job, m_engine(), nullptr);
}

long BackupJobs::StartBackupToAVI(long service, const std::string& content) {
    ServiceFacts facts;
    if (service < 0 || !m_port.Service(static_cast<int>(service), &facts) || facts.state != 9) return -1;
    int slot = -1;
    {
        std::lock_guard lk(m_lock);
        for (int i = 0; i < kAviSlots && slot < 0; ++i)
            if (!m_avi[i].on) slot = i;
        if (slot < 0) return -2;
        m_avi[slot] = AviBackupSlot{true, static_cast<int>(service), 0, 0, -1};
    }
    auto release = [&](long result) {
        std::lock_guard lk(m_lock);
        m_avi[slot] = AviBackupSlot{};
        return result;
    };
    BackupRequest req;
    if (!ParseBackupRequest(content, &req)) return release(-31);
    const std::string text = WithUserData(content, slot);
    if (text.empty()) return release(-31);
    BackupEngine* engine = m_engine();
    const int job = BKP_AddJob(Describe(kBackupAvi, facts, req), engine);
    if (job < 0) return release(MapAddJob(job));
    {
        std::lock_guard lk(m_lock);
        m_avi[slot].job = job;
        m_avi[slot].beginTime = req.beginTime;
    }
    const int sent = facts.type == 1 ? m_port.CameraBackupRange(static_cast<int>(service), text, true)
                                     : m_port.Send(static_cast<int>(service), text, kTagBackupAvi);
    if (sent != 1) {
        BKP_StopJob(job, engine);
        return release(-5);
    }
    return slot;
}

void BackupJobs::pcc_PostBackupToAviStatus(int slot, int status) {
    const int32_t record[3] = {0, slot, status};
    m_port.Post(kRecBackupAviStatus, record, sizeof record);
}

long BackupJobs::StopBackupToAVI(long backupId, bool cancel) {
    if (backupId < 0 || backupId >= kAviSlots) return -1;
    const int slot = static_cast<int>(backupId);
    AviBackupSlot s;
    {
        std::lock_guard lk(m_lock);
        if (!m_avi[slot].on) return 1;
        s = m_avi[slot];
    }
    BackupEngine* engine = m_engine();
    const int stopped = BKP_CancelJob(engine, s.job, cancel);
    ServiceFacts facts;
    if (m_port.Service(s.service, &facts) && facts.type == 0)
        m_port.Send(s.service, BackupStopCommand(s.group), kTagBackupAvi);
    if (!cancel && stopped != kBkpNoTransfer) return 1;  // the engine reports the end
    {
        std::lock_guard lk(m_lock);
        // The engine may have ended the job meanwhile (it frees the slot then).
        if (!m_avi[slot].on || m_avi[slot].job != s.job) return 1;
        m_avi[slot] = AviBackupSlot{};
    }
    BKP_StopJob(s.job, engine);
    // A stop without cancel of a job that already failed (its link lost, a
    // channel ended early) still reports the failure.
    pcc_PostBackupToAviStatus(slot, !cancel && s.faulted ? -1 : 1);
    return 1;
}

long BackupJobs::GetBackupToAVIPercent(long backupId) {
    if (backupId < 0 || backupId >= kAviSlots) return -1;
    int job;
    {
        std::lock_guard lk(m_lock);
        if (!m_avi[backupId].on) return -1;
        job = m_avi[backupId].job;
    }
    return BKP_GetPercent(job, m_engine(), nullptr);
}

void BackupJobs::FailAviSlot(int slot, bool cancelTransfer) {
    AviBackupSlot s;
    {
        std::lock_guard lk(m_lock);
        if (!m_avi[slot].on) return;
        s = m_avi[slot];
        m_avi[slot] = AviBackupSlot{};
    }
    BackupEngine* engine = m_engine();
    if (cancelTransfer) BKP_CancelJob(engine, s.job, true);
    BKP_StopJob(s.job, engine);
    pcc_PostBackupToAviStatus(slot, -1);
}

void BackupJobs::OnReply(int service, uint32_t tag, const char* text, std::size_t length) {
    ParsedXml xml(text, length);
    if (!xml.ok()) return;
    const pugi::xml_node root = xml.root();
    const int id = AttrInt(root, "ID", 0);
    const int ret = AttrInt(root, "RET", -1);
    int32_t ends[kBackupMaxChannels] = {};
    int count = 0;
    auto readEnds = [&] {
        ForListItems(root, "CH", kBackupMaxChannels, [&](pugi::xml_node ch) {
            AttrInt(ch, "ID", 0);  // the recorder names the channel; the order is what counts
            ends[count++] = ElemInt(ch, "EndTime", -1);
        });
    };
    if (tag == kTagBackupDatabase) {
        if (ret != 0) {
            pcc_EndDatabaseBackup(service, 16);
            return;
        }
        if (id != 28677) return;
        const uint32_t group = static_cast<uint32_t>(ElemInt(root, "GroupID", 0));
        int job;
        {
            std::lock_guard lk(m_lock);
            if (!m_db.on || m_db.service != service) return;
            m_db.group = static_cast<int>(group);
            job = m_db.job;
        }
        readEnds();
        const int r = BKP_StartJob(m_engine(), job, group, ends, static_cast<uint16_t>(count));
        if (r != 0) pcc_EndDatabaseBackup(service, r == 1 ? 2 : 16);
        return;
    }
    if (tag != kTagBackupAvi || id != 28677) return;
    const int slot = ElemInt(root, "UserData", 0);
    if (slot < 0 || slot >= kAviSlots) return;
    int job;
    const int group = ElemInt(root, "GroupID", 0);
    {
        std::lock_guard lk(m_lock);
        if (!m_avi[slot].on || m_avi[slot].service != service) return;
        m_avi[slot].group = group;
        job = m_avi[slot].job;
    }
    readEnds();
    const int r = ret != 0 ? kBkpInvalid
                           : BKP_StartJob(m_engine(), job, static_cast<uint32_t>(group), ends,
                                          static_cast<uint16_t>(count));
    if (r == 0) return;
    m_port.Send(service, BackupStopCommand(group), kTagBackupAvi);
    FailAviSlot(slot, false);
}

CameraRecord* BackupJobs::OpenCamera(int service, int* group) {
    ServiceFacts facts;
    if (!m_port.Service(service, &facts)) return nullptr;
    // Brand 1 asks the device nothing; the answers are read blocking.
    CameraRecord* camera = CAMCTRL_AddCamera(facts.address, facts.httpPort, facts.user, facts.password, 1,
                                             nullptr, nullptr, kCameraBackupTimeoutSec);
    if (!camera) return nullptr;
    if (CAMCTRL_GetPlaybackUserID(camera, 0, group) != 0) {
        CAMCTRL_ReleaseCamera(camera);
        return nullptr;
    }
    return camera;
}

BackupJobs::~BackupJobs() {
    {
        std::lock_guard lk(m_stepsLock);
        m_stepsQuit = true;
    }
    m_stepsWake.notify_all();
    if (m_stepsThread.joinable()) m_stepsThread.join();
}

void BackupJobs::OnCameraAnswer(const CameraBackupAnswer& answer) {
    std::lock_guard lk(m_stepsLock);
    if (m_stepsQuit) return;
    m_steps.push_back(answer);
    if (!m_stepsThread.joinable()) m_stepsThread = std::thread([this] { CameraStepsThread(); });
    m_stepsWake.notify_all();
}

void BackupJobs::CameraStepsThread() {
    std::unique_lock lk(m_stepsLock);
    for (;;) {
        m_stepsWake.wait(lk, [&] { return m_stepsQuit || !m_steps.empty(); });
        if (m_stepsQuit) return;
        const CameraBackupAnswer answer = m_steps.front();
        m_steps.erase(m_steps.begin());
        lk.unlock();
        CameraSteps(answer);
        lk.lock();
    }
}

void BackupJobs::CameraSteps(const CameraBackupAnswer& answer) {
    const bool avi = answer.avi;
    const int slot = answer.userData;
    if (avi && (slot < 0 || slot >= kAviSlots)) return;
    Job running;
    {
        std::lock_guard lk(m_lock);
        running = avi ? m_avi[slot] : m_db;
    }
    if (!running.on) return;
    auto fail = [&](int result) {
        if (avi)
            FailAviSlot(slot, true);
        else
            pcc_EndDatabaseBackup(running.service, result == 1 ? 2 : 16);
    };
    int group = 0;
    CameraRecord* camera = answer.ret == 0 ? OpenCamera(running.service, &group) : nullptr;
    if (!camera) {
        fail(kBkpInvalid);
        return;
    }
    {
        std::lock_guard lk(m_lock);
        Job& now = avi ? m_avi[slot] : m_db;
        // Stopped meanwhile: nothing is left to start.
        if (!now.on || now.job != running.job) {
            CAMCTRL_ReleaseCamera(camera);
            return;
        }
        now.group = group;
    }
    int32_t ends[kBackupMaxChannels] = {};
    uint16_t count = 0;
    for (const auto& [id, end] : answer.endTimes)
        if (count < kBackupMaxChannels) ends[count++] = end;
    BackupEngine* engine = m_engine();
    int r = BKP_StartJob(engine, running.job, static_cast<uint32_t>(group), ends, count);
    // The receivers must be taking data before the device is told to send.
    if (r == 0) r = BKP_WaitReceivers(running.job, engine);
    if (r != 0) {
        CAMCTRL_ReleaseCamera(camera);
        fail(r);
        return;
    }
    const int lastEnd = answer.endTimes.empty() ? 0 : answer.endTimes.back().second;
    for (std::size_t i = 0; i < answer.endTimes.size(); ++i)
        CAMCTRL_BackupControl(camera, group, running.beginTime, lastEnd);
    CAMCTRL_ReleaseCamera(camera);
}

void BackupJobs::OnBackupJobEvent(int job, uint16_t channel, int status) {
    int dbService = -1;
    bool faulted = false;
    {
        std::lock_guard lk(m_lock);
        Job* owner = m_db.on && m_db.job == job ? &m_db : nullptr;
        for (int i = 0; i < kAviSlots && !owner; ++i)
            if (m_avi[i].on && m_avi[i].job == job) owner = &m_avi[i];
        if (!owner) return;
        // What ended one channel early, or the store, makes the whole job a
        // failure at its end; the job goes on with the other channels.
        const bool early = (channel != 0 && status != 1) || (channel == 0 && status == kBackupStorageFailure);
        if (early) owner->faulted = true;
        if (channel != 0 || early) return;
        faulted = owner->faulted;
        if (owner == &m_db) dbService = m_db.service;
    }
    if (dbService >= 0) {
        if (status == 0 || status == 1) pcc_EndDatabaseBackup(dbService, status == 0 && !faulted ? 1 : 2);
        return;
    }
    int slot = -1;
    AviBackupSlot s;
    {
        std::lock_guard lk(m_lock);
        for (int i = 0; i < kAviSlots && slot < 0; ++i)
            if (m_avi[i].on && m_avi[i].job == job) slot = i;
        if (slot < 0) return;
        s = m_avi[slot];
        m_avi[slot] = AviBackupSlot{};
    }
    BKP_StopJob(job, m_engine());
    ServiceFacts facts;
    if (m_port.Service(s.service, &facts) && facts.type == 0)
        m_port.Send(s.service, BackupStopCommand(s.group), kTagBackupAvi);
    if (status == 0 || status == 1) pcc_PostBackupToAviStatus(slot, status == 0 && !faulted ? 1 : -1);
}

void BackupJobs::OnLinkLoss(int service) {
    // The recorder went away in the middle of the copy: what was written is
    // kept, but it is not the whole range, so each job ends as a failure
    // (AVI -1, database 2), never as a success.
    for (int slot = 0; slot < kAviSlots; ++slot) {
        bool mine;
        {
            std::lock_guard lk(m_lock);
            mine = m_avi[slot].on && m_avi[slot].service == service;
            if (mine) m_avi[slot].faulted = true;
        }
        if (mine) StopBackupToAVI(slot, false);
    }
    bool running;
    {
        std::lock_guard lk(m_lock);
        running = m_db.on && m_db.service == service;
    }
    if (running) pcc_EndDatabaseBackup(service, 2);
}
