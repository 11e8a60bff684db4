/*
 * Checks that input files are opened and read only when they are regular files, through a
 * descriptor, a stdio stream or a whole read into a string. Refusals give their reason in an
 * optional text. Each test works in a temporary Folder that is removed when it ends.
 */
#include "platform/rt/InputFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/NotAFile.h"

namespace {

namespace fs = std::filesystem;

// The path depends on the process id alone, so two of these must not be alive at once in one
// process: the second would wipe the first one's files.
struct Folder {
    Folder() : root(fs::temp_directory_path() / ("inputfile-" + std::to_string(::getpid()))) {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Folder() { fs::remove_all(root); }
    fs::path root;
};

TEST(InputFile, ARegularFileOpensAndReadsWhole) {
    Folder f;
    const fs::path file = f.root / "zone";
    // The unnamed stream is closed at the end of this statement, so all 14 bytes are in the file
    // before it is opened below.
    std::ofstream(file, std::ios::binary) << "TZif2 and more";
    uint64_t size = 0;
    std::string why;
    const int fd = rt::OpenInputFile(file.string(), &why, &size);
    ASSERT_GE(fd, 0) << why;
    EXPECT_EQ(size, 14u);
    ::close(fd);
    std::FILE* stream = rt::OpenInputStream(file.string());
    ASSERT_NE(stream, nullptr);
    // Four bytes are read into five zeroed ones; the last stays the terminator that EXPECT_STREQ
    // needs.
    char head[5] = {};
    EXPECT_EQ(std::fread(head, 1, 4, stream), 4u);
    EXPECT_STREQ(head, "TZif");
    std::fclose(stream);

    std::string bytes;
    // The limit is inclusive: 14 bytes pass a limit of 14, while 13 fails and leaves the string
    // empty.
    ASSERT_TRUE(rt::ReadInputFile(file.string(), &bytes, 14));
    EXPECT_EQ(bytes, "TZif2 and more");
    EXPECT_FALSE(rt::ReadInputFile(file.string(), &bytes, 13, &why)) << "over the limit";
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(why, "larger than 13 bytes");
    EXPECT_FALSE(rt::ReadInputFile((f.root / "missing").string(), &bytes, 100, &why));
    EXPECT_EQ(why, "No such file or directory");
}

// A pipe without a writer, /dev/zero and a folder are refused at once and
// say what they are.
TEST(InputFile, WhatIsNoRegularFileIsRefusedAtOnce) {
    Folder f;
    // In the order of kNotFiles, since i advances in step with that loop.
    const char* expected[] = {"a named pipe, not a file", "a device, not a file", "a folder, not a file"};
    int i = 0;
    for (const testsupport::NotAFile kind : testsupport::kNotFiles) {
        SCOPED_TRACE(testsupport::NameOf(kind));
        const fs::path path = f.root / "x.h4i";
        testsupport::MakeNotAFile(path, kind);
        // fd and read start at values the checks reject, so a call that left them unset would
        // show.
        int fd = 0;
        std::FILE* stream = nullptr;
        bool read = true;
        std::string why, streamWhy, readWhy, bytes;
        // Opening a pipe for reading normally blocks until a writer comes, and /dev/zero never
        // ends, hence the time limit around all three calls.
        EXPECT_TRUE(testsupport::ReturnsWithin1s([&] {
            fd = rt::OpenInputFile(path.string(), &why);
            stream = rt::OpenInputStream(path.string(), &streamWhy);
            read = rt::ReadInputFile(path.string(), &bytes, 1 << 20, &readWhy);
        }));
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(stream, nullptr);
        EXPECT_FALSE(read);
        EXPECT_EQ(why, expected[i]);
        EXPECT_EQ(streamWhy, expected[i]);
        EXPECT_EQ(readWhy, expected[i]);
        ++i;
    }
}

}  // namespace
