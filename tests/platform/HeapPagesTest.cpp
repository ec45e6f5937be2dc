// Transparent huge pages asked for over a window of the heap.
#include "system/HeapPages.h"

#include <QFile>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
constexpr std::size_t HugePage = std::size_t(2) << 20;

// The flags the kernel shows for the mapping that holds Address (/proc/self/smaps "VmFlags").
QList<QByteArray> MappingFlags(const void* Address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    // Read whole: the file has no size, so QFile takes it to be at its end from the start.
    const QList<QByteArray> lines = smaps.readAll().split('\n');
    const auto at = reinterpret_cast<std::uintptr_t>(Address);
    bool inside = false;
    for (const QByteArray& line : lines) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype blank = line.indexOf(' ');
        if (dash > 0 && blank > dash && line.at(0) != 'V') {
            bool ok = false;
            const auto from = line.left(dash).toULongLong(&ok, 16);
            const auto to = line.mid(dash + 1, blank - dash - 1).toULongLong(&ok, 16);
            inside = ok && from <= at && at < to;
        } else if (inside && line.startsWith("VmFlags:")) {
            return line.mid(8).simplified().split(' ');
        }
    }
    return {};
}

TEST(HeapPagesTest, TheWindowAroundABlockIsAdvisedAndTheBlockStaysUsable)
{
    // A block of its own mapping, so that the advice falls on nothing else of the test's.
    const std::size_t size = 8 * HugePage;
    void* mapped = std::aligned_alloc(HugePage, size);
    ASSERT_NE(mapped, nullptr);
    const std::unique_ptr<void, void (*)(void*)> release(mapped, std::free);
    auto* block = static_cast<unsigned char*>(mapped) + 3 * HugePage + 100;
    block[0] = 0x5a;

    ASSERT_TRUE(HeapPages::AdviseHugePages(block, HugePage));
    EXPECT_TRUE(MappingFlags(block).contains("hg")) << "the mapping is advised for huge pages";
    // Its contents are kept and the rest of the window can be written.
    EXPECT_EQ(block[0], 0x5a);
    for (std::size_t i = 1; i < HugePage - 200; i += 4096)
        block[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(block[4097], static_cast<unsigned char>(4097));
}

TEST(HeapPagesTest, AWindowThatIsNoPowerOfTwoOfHugePagesIsRefused)
{
    int local = 0;
    for (const std::size_t span : {std::size_t(0), std::size_t(4096), HugePage + 4096, 3 * HugePage})
        EXPECT_FALSE(HeapPages::AdviseHugePages(&local, span)) << span;
    EXPECT_FALSE(HeapPages::AdviseHugePages(nullptr, HugePage));
}
} // namespace
