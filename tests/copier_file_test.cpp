// The copier on real files through the platform's file operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "block_copier.h"
#include "image_builder.h"
#include "test_files.h"

namespace {

struct Files {
    BlockFile image = -1;
    BlockFile video = -1;
    ~Files()
    {
        if (image != -1) CloseBlockFile(image);
        if (video != -1) CloseBlockFile(video);
    }
};

// Both files of a test, opened by its own openers; fails where one did not open.
::testing::AssertionResult Take(Files& files, BlockFile image, BlockFile video)
{
    files.image = image;
    files.video = video;
    if (image == -1) return ::testing::AssertionFailure() << "the image did not open";
    if (video == -1) return ::testing::AssertionFailure() << "the output did not open";
    return ::testing::AssertionSuccess();
}

// A block, as the window's job reads, or a larger piece, as the command line
// does; `size` is the image's as its open told it, -1 for a pipe.
ExtractResult Extract(Files& files, std::int64_t size, std::uint32_t capacity = BLOCK_SIZE)
{
    static unsigned char buffer[16 * BLOCK_SIZE];
    std::atomic<bool> stop{false};
    CopyCounts counts;
    return ExtractVideo(files.image, files.video, buffer, capacity, {{size, 0, false}}, &counts, stop);
}

TEST(CopierFiles, CopiesFromTheMarkerToTheEnd)
{
    std::vector<unsigned char> image = BuildImage("..M.o..", 100);
    WriteWholeFile("copier_real.nrg", image);
    {
        Files f;
        ASSERT_TRUE(Take(f, OpenForReading("copier_real.nrg"), CreateForWriting("copier_real.vob")));
        EXPECT_EQ(VideoCopied, Extract(f, static_cast<std::int64_t>(image.size())));
    }
    EXPECT_TRUE(TailFrom(image, 2 * 2048) == ReadWholeFile("copier_real.vob"));
    std::remove("copier_real.nrg");
    std::remove("copier_real.vob");
}

TEST(CopierFiles, PipedImageInPiecesSmallerThanABlock)
{
    // The writer puts in 1000 bytes at a time and pauses, so that every read
    // finds less than a block waiting. The marker lies in block 5: reads that
    // took a short piece for the image's end, or lost the block boundaries,
    // would miss it or cut the copy short. The pipe's end, when the writer
    // closes it, is the image's end (ERROR_BROKEN_PIPE on Windows).
    // In pieces of 4 blocks too, as the command line reads, the marker is
    // in the second piece.
    std::vector<unsigned char> image = BuildImage(".....M....................", 100);
    for (std::uint32_t capacity : {BLOCK_SIZE, 4 * BLOCK_SIZE}) {
        SCOPED_TRACE("reads of " + std::to_string(capacity) + " bytes");
        BlockFile writeEnd = -1;
        {
            Files f;
            f.video = CreateForWriting("copier_piped.vob");
            ASSERT_NE(-1, f.video);
            ASSERT_TRUE(MakePipe(&f.image, &writeEnd));
            std::thread writer([&image, writeEnd] {
                for (std::size_t at = 0; at < image.size(); at += 1000) {
                    WriteToPipe(writeEnd, image.data() + at, std::min<std::size_t>(1000, image.size() - at));
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                CloseBlockFile(writeEnd);
            });
            EXPECT_EQ(VideoCopied, Extract(f, -1, capacity));
            writer.join();
        }
        EXPECT_TRUE(TailFrom(image, 5 * 2048) == ReadWholeFile("copier_piped.vob"));
        std::remove("copier_piped.vob");
    }
}

TEST(CopierFiles, FullDeviceIsAWriteFailure)
{
    WriteWholeFile("copier_full.nrg", BuildImage("M...."));
    Files f;
    ASSERT_TRUE(Take(f, OpenForReading("copier_full.nrg"), CreateForWriting(FullDevicePath()))) << FullDevicePath();
    EXPECT_EQ(WriteFailed, Extract(f, 5 * BLOCK_SIZE));
}

TEST(CopierFiles, FailingReadIsAReadFailure)
{
    WriteWholeFile("copier_unreadable.nrg", BuildImage("M...."));
    Files f;
    ASSERT_TRUE(Take(f, OpenWithoutReadAccess("copier_unreadable.nrg"),
                     CreateForWriting("copier_unreadable.vob")));
    EXPECT_EQ(ReadFailed, Extract(f, 5 * BLOCK_SIZE));
}

TEST(CopierFiles, SparseImageOverFourGiB)
{
    // The marker lies past 4 GiB, so no 32-bit count of bytes or blocks
    // could reach it or the image's last bytes. The image ends with a
    // 2047-byte tail whose last byte is not zero.
    const std::uint64_t markerAt = (std::uint64_t(1) << 32) + 2048;
    const std::uint64_t size = markerAt + 2 * 2048 + 2047;
    std::vector<unsigned char> marker = BuildImage("M");
    std::vector<unsigned char> lastBytes = {0x5A, 0xA5, 0x42};
    WriteSparseFile("copier_sparse.nrg", size, {{markerAt, marker}, {size - 3, lastBytes}});

    std::vector<unsigned char> expected(size - markerAt, 0);
    std::copy(marker.begin(), marker.end(), expected.begin());
    std::copy(lastBytes.begin(), lastBytes.end(), expected.end() - 3);
    {
        Files f;
        ASSERT_TRUE(Take(f, OpenForReading("copier_sparse.nrg"), CreateForWriting("copier_sparse.vob")));
        EXPECT_EQ(VideoCopied, Extract(f, static_cast<std::int64_t>(size), 16 * BLOCK_SIZE));
    }
    EXPECT_TRUE(expected == ReadWholeFile("copier_sparse.vob"));
    std::remove("copier_sparse.nrg");
    std::remove("copier_sparse.vob");
}

}  // namespace
