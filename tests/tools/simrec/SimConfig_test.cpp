/*
 * Feeds configuration text to simrec::ParseConfig and compares the recorders that come out with
 * what the text says. A "[recorder]" line opens a section, the lines after it fill that recorder,
 * and a setting left out keeps its default. The result is an optional: when the text is refused it
 * is empty and the reason goes to the string passed in, so the tests assert on it before they
 * dereference it. Relative times are worked out from a clock value given as third argument, which
 * keeps the expected numbers fixed. The last test reads the sample file through ReadConfig
 * instead.
 */
#include "tools/simrec/SimConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

TEST(SimConfig, ReadsRecordersChannelsAccountsAndRecordings) {
    std::string why;
    // The text may open with a "#" line although no section has begun yet; a setting in that place
    // is refused. The second section gives nothing but an address, so it shows the defaults and
    // that nothing carries over from the first.
    const auto c = simrec::ParseConfig(R"(# two recorders
[recorder]
name a
vtc_port 0
http_port off
frame_phases spread
account admin pw1
account viewer pw2
channel 1 h264-176x144.clip
channel 2 /tmp/x.clip lost
recording 1 100 200
recording 1 300 400
recording 2 last 86400
recording 2 since -600
event 2 2001 150
event 1 3002 160 7
audio 2 g726
audio 1 mulaw 1000
[recorder]
address 127.0.0.9
)",
                                       &why, 1765000000);
    ASSERT_TRUE(c) << why;
    ASSERT_EQ(c->recorders.size(), 2u);
    // A reference into the parsed result, valid as long as c lives.
    const auto& a = c->recorders[0];
    EXPECT_EQ(a.name, "a");
    // The first section has no address line, so this is the default for the first recorder.
    EXPECT_EQ(a.address, "127.0.0.2");
    EXPECT_FALSE(a.http);
    EXPECT_TRUE(a.spreadPhases);
    // The spread setting of the first section must not leak into the second.
    EXPECT_FALSE(c->recorders[1].spreadPhases);
    ASSERT_EQ(a.accounts.size(), 2u);
    EXPECT_EQ(a.accounts[1].password, "pw2");
    ASSERT_EQ(a.channels.size(), 2u);
    EXPECT_TRUE(a.channels[0].connected);
    EXPECT_FALSE(a.channels[1].connected);
    // The recordings are stored under the channel they name, in the order of their lines. The size
    // is asserted before the elements are indexed, here and below, because an index past the end
    // would be undefined behaviour.
    ASSERT_EQ(a.channels[0].recordings.size(), 2u);
    EXPECT_EQ(a.channels[0].recordings[1].end, 400);
    // A stretch with both ends given is finished; one given by "since" has no end yet and is
    // marked ongoing.
    EXPECT_FALSE(a.channels[0].recordings[1].ongoing);
    // "last": the day that ends when the file is read; "since": from ten
    // minutes before it on.
    ASSERT_EQ(a.channels[1].recordings.size(), 2u);
    // "last 86400" counts back from the clock value: 1765000000 - 86400 = 1764913600 is the begin,
    // and the clock value itself is the end.
    EXPECT_EQ(a.channels[1].recordings[0].begin, 1765000000 - 86400);
    EXPECT_EQ(a.channels[1].recordings[0].end, 1765000000);
    EXPECT_FALSE(a.channels[1].recordings[0].ongoing);
    // A negative "since" is an offset from the clock value, so -600 gives 1764999400. A plain
    // number is taken as an absolute time, as the refusal test relies on.
    EXPECT_EQ(a.channels[1].recordings[1].begin, 1765000000 - 600);
    EXPECT_TRUE(a.channels[1].recordings[1].ongoing);
    ASSERT_EQ(a.events.size(), 2u);
    // Events belong to the recorder and carry their channel number. They keep the order of the
    // lines, so the event of channel 2 comes before that of channel 1.
    EXPECT_EQ(a.events[0].channel, 2);
    EXPECT_EQ(a.events[0].type, 2001);
    EXPECT_EQ(a.events[0].time, 150);
    // The fourth number of an event line is optional and becomes its index.
    EXPECT_EQ(a.events[1].index, 7);
    // Sound: a second of tone in 60 ms units (mu-law bytes are samples).
    ASSERT_EQ(a.audio.size(), 2u);
    EXPECT_EQ(a.audio.at(1).codec, 129u);
    // One second does not divide evenly into 60 ms units: 1000 / 60 is 16.7, rounded up to 17
    // whole units, which is 1020 ms of sound.
    EXPECT_EQ(a.audio.at(1).units.size(), 17u);
    // At 8000 samples a second, 60 ms is 480 samples, and mu-law takes one byte for each.
    EXPECT_EQ(a.audio.at(1).units[0].size(), 480u);
    EXPECT_EQ(a.audio.at(2).codec, 134u);
    // The same 480 samples take half the bytes here, so this codec is packed at 4 bits a sample.
    EXPECT_EQ(a.audio.at(2).units[0].size(), 240u);
    EXPECT_TRUE(c->recorders[1].audio.empty());
    EXPECT_EQ(c->recorders[1].address, "127.0.0.9");
    // Without a name line the name is made from the position of the section, counted from 1.
    EXPECT_EQ(c->recorders[1].name, "recorder-2");
}

TEST(SimConfig, ReadsFaultsPerRecorderAndChannel) {
    std::string why;
    const auto c = simrec::ParseConfig(R"([recorder]
refuse_logins on
silent off
reply_delay 1500
ptz_move_delay 800
drop_every 30
picture_blocks truncated
channel 1 a.clip stopped
channel 2 b.clip stopped lost
channel 3 c.clip
[recorder]
silent on
fail_recording_maps on
fail_ptz on
refuse_playback_control on
playback_group 3 -8
user_id 12
)",
                                       &why);
    ASSERT_TRUE(c) << why;
    const simrec::Faults& a = c->recorders[0].faults;
    EXPECT_TRUE(a.refuseLogins);
    EXPECT_FALSE(a.silent);
    // The delays are written in milliseconds but drop_every in seconds; comparing with chrono
    // types checks the unit along with the number.
    EXPECT_EQ(a.replyDelay, std::chrono::milliseconds(1500));
    EXPECT_EQ(a.ptzMoveDelay, std::chrono::milliseconds(800));
    EXPECT_EQ(a.dropEvery, std::chrono::seconds(30));
    EXPECT_EQ(a.pictureBlocks, simrec::PictureBlocks::Truncated);
    const auto& ch = c->recorders[0].channels;
    // "stopped" and "lost" are independent states: a stopped channel stays connected, and a line
    // may carry both words.
    EXPECT_TRUE(ch[0].videoStopped && ch[0].connected);
    EXPECT_TRUE(ch[1].videoStopped && !ch[1].connected);
    EXPECT_TRUE(!ch[2].videoStopped && ch[2].connected);
    const simrec::Faults& b = c->recorders[1].faults;
    EXPECT_TRUE(b.silent);
    EXPECT_FALSE(b.refuseLogins);
    // Zero is the default for both times, so a recorder without these lines has no delay and no
    // periodic drop set.
    EXPECT_EQ(b.replyDelay.count(), 0);
    EXPECT_EQ(b.dropEvery.count(), 0);
    EXPECT_EQ(b.pictureBlocks, simrec::PictureBlocks::Good);
    EXPECT_FALSE(a.failRecordingMaps);
    EXPECT_TRUE(b.failRecordingMaps);
    EXPECT_FALSE(a.failPtz);
    EXPECT_TRUE(b.failPtz);
    EXPECT_FALSE(a.refusePlaybackControl);
    EXPECT_TRUE(b.refusePlaybackControl);
    // The map goes from the first number to the second, and the second may be negative.
    EXPECT_EQ(c->recorders[1].playbackGroups, (std::map<uint32_t, int>{{3, -8}}));
    // The user id is kept as text and is "1" when the section has no line for it.
    EXPECT_EQ(c->recorders[0].userId, "1");
    EXPECT_EQ(c->recorders[1].userId, "12");
}

// The cameras behind the channels: faulty texts are kept as written, the
// rest parsed.
TEST(SimConfig, ReadsTheCamerasBehindTheChannels) {
    std::string why;
    const auto c = simrec::ParseConfig(R"([recorder]
camera 1 192.168.0.21 80 1 Front%20door
camera 2 192.168.0.22 8080 55 Yard formats=256,1024 resolutions=1280x720,640x480 fps=2,25 quality=1,9 bitrate=128,8192 user=cam password=cam-pw audio=2 ptz=1 fisheye=Quad:2,1,0 rtsp=8554
camera 3 192.168.0.23 99999 x 50%
)",
                                       &why);
    ASSERT_TRUE(c) << why;
    const auto& cams = c->recorders[0].cameras;
    // None of these cameras has a channel line in its section, and they are accepted all the same.
    ASSERT_EQ(cams.size(), 3u);
    // The percent escape is not decoded here, unlike in the preset names of a ptz line.
    EXPECT_EQ(cams[0].name, "Front%20door");
    // The default list when the line has no formats key.
    EXPECT_EQ(cams[0].formats, (std::vector<int>{256, 768, 1024}));
    const simrec::CameraSetup& yard = cams[1];
    EXPECT_EQ(yard.httpPort, "8080");
    EXPECT_EQ(yard.brand, "55");
    EXPECT_EQ(yard.formats, (std::vector<int>{256, 1024}));
    EXPECT_EQ(yard.resolutions, (std::vector<std::string>{"1280x720", "640x480"}));
    // fps, quality and bitrate take a lower and an upper bound, so "2,25" puts 2 here; a single
    // value is refused.
    EXPECT_EQ(yard.fpsLower, 2);
    EXPECT_EQ(yard.qualityUpper, 9);
    EXPECT_EQ(yard.bitRateUpper, 8192);
    EXPECT_EQ(yard.password, "cam-pw");
    EXPECT_EQ(yard.audio, 2);
    EXPECT_TRUE(yard.ptz);
    EXPECT_EQ(yard.fishEyeModes, "Quad:2,1,0");
    EXPECT_EQ(yard.rtspPort, 8554);
    // The positional fields are stored as text without a range check, so a port of 99999, a brand
    // of "x" and a lone percent sign come through unchanged. A recorder can then be set up to
    // report faulty values.
    EXPECT_EQ(cams[2].httpPort, "99999");
    EXPECT_EQ(cams[2].brand, "x");
    EXPECT_EQ(cams[2].name, "50%");
}

TEST(SimConfig, RefusesWhatItCannotTakeWithTheLine) {
    // Apart from the first and the last, the texts open a proper section, so the refusal comes
    // from the setting under it and not from a missing header.
    const char* bad[] = {
        "name x\n",                                            // before [recorder]
        "[recorder]\nvtc_port 70000\n",                        // port out of range
        "[recorder]\nchannel 0 a.clip\n",                      // channel 0
        "[recorder]\nchannel 1 a.clip\nchannel 1 b.clip\n",    // twice
        "[recorder]\nrecording 1 1 2\n",                       // channel not given
        "[recorder]\nchannel 1 a.clip\nrecording 1 5 5\n",     // empty stretch
        "[recorder]\nchannel 1 a.clip\nrecording 1 last 0\n",  // no length
        "[recorder]\nchannel 1 a.clip\nrecording 1 last x\n",  // not a number
        "[recorder]\nchannel 1 a\nrecording 1 since x\n",      // not a time
        "[recorder]\naccount admin\n",                         // no password
        "[recorder]\nsilent yes\n",                            // on or off only
        "[recorder]\nreply_delay -5\n",                        // not a number of ms
        "[recorder]\ndrop_every 90000\n",                      // more than a day
        "[recorder]\nchannel 1 a.clip lost lost\n",            // a state twice
        "[recorder]\nchannel 1 a.clip paused\n",               // no such state
        "[recorder]\npicture_blocks broken\n",                 // no such block fault
        "[recorder]\naudio 1 opus\n",                          // no such sound
        "[recorder]\naudio 1 mulaw 5\n",                       // no such tone
        "[recorder]\ncamera 1 10.0.0.1 80 1\n",                // no name
        "[recorder]\ncamera 65 10.0.0.1 80 1 a\n",             // no such channel
        "[recorder]\ncamera 1 10.0.0.1 80 1 a fps=9\n",        // a range of one
        "[recorder]\ncamera 1 10.0.0.1 80 1 a zoom=2\n",       // no such key
        "[recorder]\ncamera 1 a 80 1 a\ncamera 1 b 80 1 b\n",  // twice
        "[recorder]\naccount admin pw 10\n",                   // no such level
        "[recorder]\nfamily hybrid\n",                         // no such family
        "[recorder]\ncms yes\n",                               // on or off only
        "[recorder]\nline_ends cr\n",                          // crlf or lf only
        "[recorder]\nspelling upper\n",                        // named, lower or mixed only
        "[recorder]\nmodel_name\n",                            // no value
        "",                                                    // no recorder
    };
    for (const char* text : bad) {
        // Declared inside the loop so that a reason left by an earlier text cannot satisfy the
        // check on this one.
        std::string why;
        EXPECT_FALSE(simrec::ParseConfig(text, &why)) << text;
        // Even the empty text has to give a reason that mentions a line.
        EXPECT_NE(why.find("line"), std::string::npos) << text;
    }
    // The begin is one second past the clock value, the smallest step into the future. The null
    // pointer shows that a caller may do without the reason.
    EXPECT_FALSE(simrec::ParseConfig("[recorder]\nchannel 1 a.clip\nrecording 1 since 1765000001\n", nullptr,
                                     1765000000))
        << "a recording that begins after the start";
}

TEST(SimConfig, ReadsWhatARecorderSaysOfItself) {
    std::string why;
    const auto c = simrec::ParseConfig(R"([recorder]
account admin pw
account guest pw2 3
family plain
model_code 5
channel_count abc
model_name NVR-401
cms off
custom_event off
firmware 2.0.1.30026803
cmd_version 1.3
line_ends crlf
spelling mixed
[recorder]
)",
                                       &why);
    ASSERT_TRUE(c) << why;
    const simrec::RecorderSetup& a = c->recorders[0];
    // An account line without a third word gets level 7; the guest's line sets 3.
    EXPECT_EQ(a.accounts[0].securityLevel, 7);
    EXPECT_EQ(a.accounts[1].securityLevel, 3);
    const simrec::IdentitySetup& id = a.identity;
    EXPECT_EQ(id.family, simrec::Family::Plain);
    // The code and the channel count are stored as text, so "abc" is accepted here and can later
    // be sent out as it stands.
    EXPECT_EQ(id.modelCode, "5");
    EXPECT_EQ(id.channelCount, "abc");
    EXPECT_EQ(id.modelName, "NVR-401");
    EXPECT_FALSE(id.cms);
    EXPECT_FALSE(id.customEvent);
    EXPECT_EQ(id.firmware, "2.0.1.30026803");
    EXPECT_EQ(id.cmdVersion, "1.3");
    EXPECT_TRUE(id.crlf);
    EXPECT_EQ(id.spelling, simrec::Spelling::Mixed);
    // The second section is empty, so the values below are the defaults.
    const simrec::IdentitySetup& b = c->recorders[1].identity;
    EXPECT_EQ(b.family, simrec::Family::Vorn);
    EXPECT_TRUE(b.cms);
    EXPECT_FALSE(b.crlf);
    EXPECT_EQ(b.spelling, simrec::Spelling::Named);
}

// The committed sample is valid and names committed clips.
TEST(SimConfig, TheSampleConfigurationIsValid) {
    std::string why;
    const auto c = simrec::ReadConfig(CADDOW_SOURCE_DIR "/tools/simrec/simrec.conf", &why);
    ASSERT_TRUE(c) << why;
    EXPECT_EQ(c->recorders.size(), 2u);
    for (const auto& r : c->recorders) {
        // The sample has to give its recorders some other address than this one.
        EXPECT_NE(r.address, "127.0.0.1");
        for (const auto& ch : r.channels) {
            // The two adjacent literals are joined by the compiler before the clip name is added.
            // Clip names in the sample are therefore relative to the clips directory.
            std::ifstream clip(CADDOW_SOURCE_DIR "/resources/clips/" + ch.clip);
            // EXPECT rather than ASSERT lets the loop go on, so one run lists each clip that
            // cannot be opened.
            EXPECT_TRUE(clip.good()) << ch.clip;
        }
    }
}

}  // namespace
