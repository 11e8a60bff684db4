// The trace log (core/LOG.h) written to a temporary file for one test, and
// read back.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/LOG.h"
#include "tests/support/TempAppPath.h"

namespace testsupport {

class TraceCapture {
public:
    TraceCapture() {
        LogSettings s;
        s.enabled = 1;
        s.pathA = (m_dir.path() / "trace_a.log").string();
        s.pathB = (m_dir.path() / "trace_b.log").string();
        LOG_Setup(&s);
        LOG_Open(nullptr, "ab+");
    }
    ~TraceCapture() { LOG_Setup(nullptr); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // Everything written so far (the files are closed, then read).
    std::string Text() {
        LOG_Close(nullptr);
        std::string all;
        for (const char* name : {"trace_a.log", "trace_b.log"}) {
            std::ifstream in(m_dir.path() / name, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            all += ss.str();
        }
        return all;
    }

private:
    TempDir m_dir;
};

}  // namespace testsupport
