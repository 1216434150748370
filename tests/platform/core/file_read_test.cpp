// The shared bounded read: a regular file within its kind's size is read whole; anything else is
// refused before a byte is read, and the message names the file and what it is.

#include "platform/core/file_read.h"
#include "support/temp_content.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
using platform::FileKind;
using platform::FileReadOutcome;
using platform::ReadBoundedFile;

constexpr FileKind Small{"small file", 8};

/// The path as the messages quote it. Appended, not "'" + ...: GCC 12 at -O3 fails the build with a
/// false stringop-overflow on a literal plus a temporary string.
std::string Quoted(const std::filesystem::path& path)
{
    std::string text = "'";
    text += path.string();
    text += "'";
    return text;
}

TEST(FileRead, AFileUpToItsKindsSizeIsReadWholeAndOneByteMoreIsRefused)
{
    tidewood::test::TempContent dir;
    dir.Write("eight", "12345678");
    dir.Write("nine", "123456789");
    const platform::FileRead fits = ReadBoundedFile(dir.Root() / "eight", Small);
    ASSERT_TRUE(fits.Ok()) << fits.Message;
    EXPECT_EQ(fits.Bytes, "12345678");

    const platform::FileRead over = ReadBoundedFile(dir.Root() / "nine", Small);
    EXPECT_EQ(over.Outcome, FileReadOutcome::Refused);
    EXPECT_TRUE(over.Bytes.empty());
    EXPECT_EQ(over.Message, Quoted(dir.Root() / "nine") + " is 9 bytes; a small file may hold at most 8");

    // A kind that keeps the start of a larger file says how large it was.
    const platform::FileRead start = ReadBoundedFile(dir.Root() / "nine", {"save", 4, false, true});
    ASSERT_TRUE(start.Ok());
    EXPECT_EQ(start.Bytes, "1234");
    EXPECT_EQ(start.FileSize, 9u);
}

TEST(FileRead, WhatIsNotARegularFileIsRefusedAtOnceAlsoBehindALink)
{
    tidewood::test::TempContent dir;
    dir.Write("real", "abc");
    ASSERT_EQ(::mkfifo((dir.Root() / "pipe").c_str(), 0644), 0);
    std::filesystem::create_directories(dir.Root() / "folder");
    std::filesystem::create_symlink("/dev/zero", dir.Root() / "zero");
    std::filesystem::create_symlink(dir.Root() / "real", dir.Root() / "link");
    std::filesystem::create_symlink(dir.Root() / "gone", dir.Root() / "dangling");

    struct Case
    {
        const char* Name;
        FileReadOutcome Outcome;
        std::string Said;
    };
    const std::vector<Case> cases = {
        {"pipe", FileReadOutcome::Refused, "is a pipe (FIFO), not a regular file; a small file must be one"},
        {"folder", FileReadOutcome::Refused, "is a folder, not a regular file; a small file must be one"},
        {"zero", FileReadOutcome::Refused,
         "is a symbolic link to a device, not a regular file; a small file must be one"},
        {"dangling", FileReadOutcome::NotFound, "is a symbolic link to nothing"},
        {"missing", FileReadOutcome::NotFound, "does not exist"},
    };
    for (const Case& c : cases)
    {
        const platform::FileRead read = ReadBoundedFile(dir.Root() / c.Name, Small);
        EXPECT_EQ(read.Outcome, c.Outcome) << c.Name;
        EXPECT_EQ(read.Message, Quoted(dir.Root() / c.Name) + " " + c.Said) << c.Name;
    }

    // A link to a regular file is read, unless the kind never reads through one.
    EXPECT_EQ(ReadBoundedFile(dir.Root() / "link", Small).Bytes, "abc");
    const platform::FileRead notThrough = ReadBoundedFile(dir.Root() / "link", {"save file", 8, false});
    EXPECT_EQ(notThrough.Outcome, FileReadOutcome::Refused);
    EXPECT_NE(notThrough.Message.find("is a symbolic link, which a save file may not be"), std::string::npos);
}

TEST(FileRead, APieceByPieceReaderSeesTheFileInOrderAndAtMostOneBytePastTheLimit)
{
    tidewood::test::TempContent dir;
    dir.Write("ten", "0123456789");
    std::vector<std::string> pieces;
    const platform::FileRead read = platform::ReadBoundedFileInPieces(dir.Root() / "ten", {"stream", 6}, 4,
                                                                      [&](std::string_view piece)
                                                                      {
                                                                          pieces.emplace_back(piece);
                                                                          return true;
                                                                      });
    ASSERT_TRUE(read.Ok()) << read.Message;
    EXPECT_EQ(pieces, (std::vector<std::string>{"0123", "456"}));
}

} // namespace
