// Files: OpenFile and the _l/_h calls on real files in a temporary directory.
#include "platform/win16.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void WriteWhole(const std::string &path, const std::string &data) {
    // The temporary stream is destroyed at the semicolon, which flushes and closes it, so the
    // bytes are on disk before the caller goes on.
    std::ofstream(path, std::ios::binary) << data;
}

UINT Write(HFILE hf, const std::string &s) {
    return _lwrite(hf, s.data(), static_cast<UINT>(s.size()));
}

// Runs a test body with the current directory set to a temporary one.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = fs::current_path();
        // The tests open bare names such as "log.txt", which resolve here. The old directory has
        // to be saved first, since this call replaces it for the whole process.
        fs::current_path(dir_.path());
    }
    // gtest calls this before the fixture's members are destroyed, so the process has left the
    // directory by the time dir_ goes.
    void TearDown() override { fs::current_path(old_); }

    TempDir dir_;
    fs::path old_;
};

TEST_F(FilesTest, CreateTruncatesAndReportsTheFullPath) {
    WriteWhole(dir_.File("log.txt"), "old contents that must go");
    OFSTRUCT of{};
    const HFILE hf = OpenFile("log.txt", &of, OF_CREATE | OF_WRITE);
    ASSERT_NE(hf, HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 0u);
    // The expected path goes through canonical because the temporary directory may be reached by a
    // symbolic link, while the current directory is reported with links resolved.
    EXPECT_EQ(fs::path(of.szPathName), fs::canonical(dir_.path()) / "log.txt");
    EXPECT_EQ(Write(hf, "new\r\n"), 5u);
    EXPECT_EQ(_lclose(hf), 0);
    // The old text has 25 bytes and the new 5, so without truncation 20 old bytes would still
    // follow the new line.
    EXPECT_EQ(Read_File(dir_.File("log.txt")), "new\r\n");
}

TEST_F(FilesTest, ReopenAppendsAtTheEndAsALogWriterDoes) {
    OFSTRUCT of{};
    // Simplified as text, this name would be just "result.log" and the create would succeed. The
    // failure shows that "sub" is really looked up.
    HFILE hf = OpenFile("./sub/../result.log", &of, OF_CREATE | OF_WRITE);
    ASSERT_EQ(hf, HFILE_ERROR) << "sub does not exist";
    EXPECT_EQ(of.nErrCode, 3u) << "path not found";

    hf = OpenFile("result.log", &of, OF_CREATE | OF_WRITE);
    ASSERT_NE(hf, HFILE_ERROR);
    Write(hf, "header\r\n");
    _lclose(hf);

    // The log is reopened from the record alone, even after a change of directory.
    fs::create_directory(dir_.path() / "elsewhere");
    // From here a relative "result.log" would point into "elsewhere", so the reopen must use the
    // full path.
    fs::current_path(dir_.path() / "elsewhere");
    for (const char *line : {"line 1\r\n", "line 2\r\n"}) {
        hf = OpenFile(nullptr, &of, OF_REOPEN | OF_WRITE);
        ASSERT_NE(hf, HFILE_ERROR);
        EXPECT_GT(_llseek(hf, 0, FILE_END), 0);
        Write(hf, line);
        EXPECT_EQ(_lclose(hf), 0);
    }
    EXPECT_EQ(Read_File(dir_.File("result.log")), "header\r\nline 1\r\nline 2\r\n");
}

TEST_F(FilesTest, MissingFileFails) {
    OFSTRUCT of{};
    EXPECT_EQ(OpenFile("missing.txt", &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 2u);
    EXPECT_EQ(OpenFile("missing.txt", &of, OF_WRITE), HFILE_ERROR) << "OF_WRITE does not create";
    EXPECT_FALSE(fs::exists(dir_.path() / "missing.txt"));
    EXPECT_EQ(OpenFile("nodir/missing.txt", &of, OF_READ), HFILE_ERROR);
    // Code 3 means that a directory on the way is missing, as against 2 above, where just the file
    // is.
    EXPECT_EQ(of.nErrCode, 3u);
    EXPECT_EQ(OpenFile("", &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(OpenFile("x", nullptr, OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lopen("missing.txt", READ), HFILE_ERROR);
    EXPECT_EQ(_lopen(nullptr, READ), HFILE_ERROR);
    // A directory is no file.
    EXPECT_EQ(_lopen(".", READ), HFILE_ERROR);
    EXPECT_EQ(OpenFile(dir_.path().c_str(), &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 5u);
}

TEST_F(FilesTest, AnsiNameBecomesUtf8OnDisk) {
    OFSTRUCT of{};
    const HFILE hf = OpenFile("caf\xE9.txt", &of, OF_CREATE | OF_READWRITE);
    ASSERT_NE(hf, HFILE_ERROR);
    _lclose(hf);
    // The single 1252 byte E9 becomes the two UTF-8 bytes C3 A9.
    EXPECT_TRUE(fs::exists(dir_.path() / "caf\xC3\xA9.txt"));
    const std::string name = of.szPathName;
    // The name takes 8 bytes in 1252 but would take 9 in UTF-8, so a record holding UTF-8 fails
    // this comparison.
    EXPECT_EQ(name.substr(name.size() - 8), "caf\xE9.txt") << "the record holds ANSI";
    EXPECT_EQ(_lopen("CAF\xC9.txt", READ), HFILE_ERROR) << "names keep their case";
    const HFILE again = _lopen("caf\xE9.txt", READ);
    EXPECT_NE(again, HFILE_ERROR);
    _lclose(again);
}

TEST_F(FilesTest, ReopenWorksInADirectoryWith1252UnknownCharacters) {
    const fs::path odd = dir_.path() / "\xE6\x97\xA5"; // a CJK character, no 1252 form
    fs::create_directory(odd);
    fs::current_path(odd);
    OFSTRUCT of{};
    HFILE hf = OpenFile("data.bin", &of, OF_CREATE | OF_WRITE);
    ASSERT_NE(hf, HFILE_ERROR);
    _lclose(hf);
    // Leaving the directory keeps a relative lookup of "data.bin" from finding the file by chance.
    fs::current_path(dir_.path());
    // An ANSI path cannot spell this directory, so the reopen has to reach the file although
    // szPathName cannot name it exactly.
    hf = OpenFile(nullptr, &of, OF_REOPEN | OF_WRITE);
    ASSERT_NE(hf, HFILE_ERROR);
    Write(hf, "x");
    _lclose(hf);
    EXPECT_EQ(Read_File((odd / "data.bin").string()), "x");
}

TEST_F(FilesTest, ReadSeekWriteAndTruncate) {
    const HFILE hf = _lcreat("rw.bin", 0);
    ASSERT_NE(hf, HFILE_ERROR);
    EXPECT_EQ(Write(hf, "0123456789"), 10u);
    EXPECT_EQ(_llseek(hf, 0, FILE_CURRENT), 10);
    EXPECT_EQ(_llseek(hf, -4, FILE_END), 6);
    EXPECT_EQ(_llseek(hf, 2, FILE_BEGIN), 2);

    // Zero-filled, so that the three bytes read next are followed by a NUL and compare as a
    // string.
    char buf[16] = {};
    EXPECT_EQ(_lread(hf, buf, 3), 3u);
    EXPECT_STREQ(buf, "234");
    // The read of "234" left the position at 5, so "56789" is all that remains of the 100 bytes
    // asked for. The next read, at the end, gives 0 and not an error.
    EXPECT_EQ(_hread(hf, buf, 100), 5) << "short at the end";
    EXPECT_EQ(_lread(hf, buf, 10), 0u);

    // A write of nothing sets the end of the file at the position.
    EXPECT_EQ(_llseek(hf, 4, FILE_BEGIN), 4);
    EXPECT_EQ(_lwrite(hf, "", 0), 0u);
    EXPECT_EQ(_llseek(hf, 0, FILE_END), 4);
    // The file was cut from ten bytes to "0123", so these two land at 4 and 5 and leave the
    // position at 6.
    EXPECT_EQ(_hwrite(hf, "AB", 2), 2);

    EXPECT_EQ(_llseek(hf, -1, FILE_BEGIN), -1);
    EXPECT_EQ(_llseek(hf, 0, 7), -1);
    EXPECT_EQ(_llseek(hf, 0, FILE_CURRENT), 6) << "a refused seek does not move";
    EXPECT_EQ(_hread(hf, buf, -1), -1);
    EXPECT_EQ(_lclose(hf), 0);
    EXPECT_EQ(Read_File(dir_.File("rw.bin")), "0123AB");
}

TEST_F(FilesTest, ClosedAndInvalidHandlesAreRefused) {
    const HFILE hf = _lcreat("c.bin", 0);
    ASSERT_NE(hf, HFILE_ERROR);
    ASSERT_EQ(_lclose(hf), 0);
    const HFILE other = _lcreat("d.bin", 0);
    ASSERT_NE(other, HFILE_ERROR);
    // If the number were reused, the stale hf in the loop below would name d.bin, and closing it
    // would close the wrong file.
    EXPECT_NE(other, hf) << "a closed handle is not handed out again at once";
    char buf[4];
    for (HFILE bad : {hf, HFILE_ERROR, HFILE{0}, HFILE{12345}}) {
        EXPECT_EQ(_lclose(bad), HFILE_ERROR) << bad;
        // These calls return UINT, so the error value is cast to the same type before the
        // comparison.
        EXPECT_EQ(_lread(bad, buf, 4), static_cast<UINT>(HFILE_ERROR)) << bad;
        EXPECT_EQ(_lwrite(bad, buf, 4), static_cast<UINT>(HFILE_ERROR)) << bad;
        EXPECT_EQ(_llseek(bad, 0, FILE_BEGIN), -1) << bad;
    }
    // The refused calls above must leave the one open handle usable.
    EXPECT_EQ(_lclose(other), 0);
}

TEST_F(FilesTest, ExistDeleteAndParse) {
    OFSTRUCT of{};
    EXPECT_EQ(OpenFile("gone.txt", &of, OF_EXIST), HFILE_ERROR);
    WriteWhole(dir_.File("here.txt"), "x");
    EXPECT_NE(OpenFile("here.txt", &of, OF_EXIST), HFILE_ERROR);
    // Parsing fills in the full path without needing or creating the file, and returns 0 rather
    // than a handle to close.
    EXPECT_EQ(OpenFile("never.txt", &of, OF_PARSE), 0);
    EXPECT_EQ(fs::path(of.szPathName), fs::canonical(dir_.path()) / "never.txt");
    EXPECT_FALSE(fs::exists(dir_.path() / "never.txt"));
    EXPECT_NE(OpenFile("here.txt", &of, OF_DELETE), HFILE_ERROR);
    EXPECT_FALSE(fs::exists(dir_.path() / "here.txt"));
    EXPECT_EQ(OpenFile("here.txt", &of, OF_DELETE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 2u);
}

// The descriptor open on a file of the given name, or -1.
int DescriptorOf(const std::string &name) {
    // An HFILE need not be the descriptor's number, so the descriptor is found through the links
    // the kernel keeps in /proc. The search stops at the first match below 1024.
    for (int fd = 0; fd < 1024; ++fd) {
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        // readlink returns -1 for a descriptor that is not open and adds no NUL, so the string is
        // built from the returned length.
        if (n > 0 && fs::path(std::string(target, static_cast<size_t>(n))).filename() == name) {
            return fd;
        }
    }
    return -1;
}

TEST_F(FilesTest, DescriptorsAreCloseOnExec) {
    const HFILE hf = _lcreat("exec.bin", 0);
    ASSERT_NE(hf, HFILE_ERROR);
    const int fd = DescriptorOf("exec.bin");
    ASSERT_GE(fd, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    _lclose(hf);
    // The file itself still exists, so -1 here means that no descriptor searched leads to it any
    // more.
    EXPECT_EQ(DescriptorOf("exec.bin"), -1) << "closing releases the descriptor";
}

} // namespace
