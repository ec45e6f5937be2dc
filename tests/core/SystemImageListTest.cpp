// The file-type icons: one index per type for names that need not exist, the icon theme first, then the
// standard icons of the user interface, then a drawn page or folder; both sizes index the same icons.
#include "uSystemImageList.h"

#include "TestEnv.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// A one-colour icon, so that the single pixel read by Centre tells which source an icon came from.
QIcon Plain(QColor Colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Colour);
    return QIcon(pixmap);
}

// The colour in the middle of the icon at 16 by 16. Ask only for an icon that exists: a null icon
// gives an empty image, which has no pixel at (8, 8).
QRgb Centre(const QIcon& Icon)
{
    return Icon.pixmap(16, 16).toImage().pixel(8, 8);
}

// An icon theme of its own in a temporary folder, with one icon: text-plain in green. The icon theme is
// restored when the object goes.
class ThemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These settings belong to the whole process, so they are read before anything changes
        // them; TearDown also runs when the ASSERT below ends SetUp early, and needs them by then.
        FOldPaths = QIcon::themeSearchPaths();
        FOldFallbackPaths = QIcon::fallbackSearchPaths();
        FOldTheme = QIcon::themeName();
        const QString theme = Themes.path() + u"/lorvane-test"_s;
        // The folder listed under Directories must be the one that receives the PNG below, or the
        // theme would not offer the icon.
        WriteFile(theme + u"/index.theme"_s,
                  "[Icon Theme]\nName=lorvane-test\nDirectories=16x16/mimetypes\n\n"
                  "[16x16/mimetypes]\nSize=16\nType=Fixed\n");
        // Saving an image makes no folders, so the path has to exist first.
        QDir().mkpath(theme + u"/16x16/mimetypes"_s);
        QImage green(16, 16, QImage::Format_ARGB32);
        green.fill(Qt::green);
        ASSERT_TRUE(green.save(theme + u"/16x16/mimetypes/text-plain.png"_s));
        QIcon::setThemeSearchPaths({Themes.path()});
        // Without fallback paths, a loose icon on the machine cannot stand in for a type the theme
        // lacks.
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(u"lorvane-test"_s);
    }
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(FOldPaths);
        QIcon::setFallbackSearchPaths(FOldFallbackPaths);
        QIcon::setThemeName(FOldTheme);
    }

    // Lives as long as the fixture, so the folder is removed only after TearDown has pointed Qt
    // back to the old paths.
    QTemporaryDir Themes;

private:
    QStringList FOldPaths;
    QStringList FOldFallbackPaths;
    QString FOldTheme;
};
} // namespace

TEST_F(ThemeTest, OneIndexPerTypeFromTheThemeThenTheStandardIconsThenADrawnOne)
{
    // Declared before the list, whose function keeps a reference to it.
    QList<bool> asked;
    TSystemImageList icons([&](bool Folder) {
        asked << Folder;
        return Folder ? Plain(Qt::blue) : Plain(Qt::red);
    });
    // The folder does not exist: the type comes from the name alone.
    const int text = icons.IconIndex(u"/nowhere/notes.txt"_s, false);
    // Case does not matter for the extension, and a folder called notes.txt is a folder and not a
    // text.
    const struct
    {
        QString Name;
        bool Folder;
        bool SameAsText;
    } names[] = {
        {u"README.TXT"_s, false, true}, {u"other.txt"_s, false, true},     {u"report.pdf"_s, false, false},
        {u"notes.txt"_s, true, false},  {u"no extension"_s, false, false},
    };
    for (const auto& n : names)
        EXPECT_EQ(icons.IconIndex(n.Name, n.Folder) == text, n.SameAsText) << n.Name.toStdString();
    EXPECT_EQ(icons.Count(), 4) << "text, PDF, folder, any file";
    EXPECT_EQ(icons.IconIndex(u"second.pdf"_s, false), icons.IconIndex(u"report.pdf"_s, false));

    EXPECT_EQ(Centre(icons.Icon(text)), QColor(Qt::green).rgb()) << "the theme has text-plain";
    EXPECT_EQ(Centre(icons.Icon(icons.IconIndex(u"a.pdf"_s, false))), QColor(Qt::red).rgb());
    EXPECT_EQ(Centre(icons.Icon(icons.IconIndex(u"x"_s, true))), QColor(Qt::blue).rgb());
    EXPECT_EQ(Centre(icons.Icon(icons.IconIndex(u"no extension"_s, false))), QColor(Qt::red).rgb());
    // The PDF comes before the folder, hence false and then true. The file without an extension is
    // the second file type the theme lacks, yet it adds no further call.
    EXPECT_EQ(asked, (QList<bool>{false, true})) << "asked once per kind, for the types the theme lacks";
    // Four types have the indexes 0 to 3, so 4 is one past the end.
    EXPECT_TRUE(icons.Icon(4).isNull());

    // Both lists are views of the same icons, so an index from IconIndex fits either size; -1, the
    // answer for no index, gives a null bitmap.
    TImageList small(icons, 16), large(icons, 32);
    EXPECT_EQ(small.Count(), large.Count());
    EXPECT_EQ(small.GetBitmap(text).size(), QSize(16, 16));
    EXPECT_FALSE(large.GetBitmap(text).isNull());
    EXPECT_TRUE(small.GetBitmap(-1).isNull());

    // Made without a function for standard icons, and the theme has neither type, so both images
    // must be drawn ones.
    TSystemImageList drawn;
    const QImage page = drawn.Icon(drawn.IconIndex(u"a.pdf"_s, false)).pixmap(32, 32).toImage();
    const QImage folder = drawn.Icon(drawn.IconIndex(u"a"_s, true)).pixmap(32, 32).toImage();
    EXPECT_FALSE(page.isNull());
    EXPECT_NE(page, folder);
    EXPECT_NE(page.pixel(16, 16), QColor(Qt::transparent).rgba()) << "something is drawn";
}

TEST(SystemImageListTest, WithoutTheMainDataModuleThereIsNoIndex)
{
    // Its icon lists, which it makes when it starts.
    EXPECT_EQ(GetShellIconIndex(nullptr, u"a.txt"_s, 0), -1);
    // This is a folder of the file system and not a made-up name, so -1 does not depend on whether
    // the name exists.
    EXPECT_EQ(GetSearchRecIconIndex(nullptr, QFileInfo(QDir::tempPath())), -1);
}

TEST(SystemImageListTest, NamesKeptWhileAMemoLivesGiveTheIndexesOfTheirTypes)
{
    TSystemImageList icons;
    const QString names[] = {u"notes.txt"_s, u"report.pdf"_s, u"docs"_s, u"archive.tar.gz"_s, u"Makefile"_s};
    // The indexes given with no memo alive, the yardstick for those given under one.
    QList<int> without;
    for (const QString& name : names)
        without << icons.IconIndex(name, false);
    const int folder = icons.IconIndex(u"docs"_s, true);
    // If both had the same index, the folder check under the memo below would prove nothing.
    ASSERT_NE(folder, icons.IconIndex(u"docs"_s, false));
    {
        // Two memos on one list may overlap; the inner one goes first when the block ends, and the
        // list must still answer correctly afterwards.
        const TSystemImageList::TNameMemo outer(&icons);
        const TSystemImageList::TNameMemo inner(&icons);
        // The second round asks for names already met under the memos, so a wrongly remembered
        // index would show there.
        for (int round = 0; round < 2; ++round) {
            QList<int> with;
            for (const QString& name : names)
                with << icons.IconIndex(name, false);
            EXPECT_EQ(with, without) << "round " << round;
            EXPECT_EQ(icons.IconIndex(u"docs"_s, true), folder) << "a folder is not the file of its name";
        }
        // A new type met under a memo gets its own index.
        const int before = icons.Count();
        EXPECT_EQ(icons.IconIndex(u"picture.png"_s, false), before);
    }
    EXPECT_EQ(icons.IconIndex(u"docs"_s, true), folder);
    // A memo may be made for no list at all.
    const TSystemImageList::TNameMemo none(nullptr);
    EXPECT_EQ(icons.IconIndex(u"notes.txt"_s, false), without.front());
}
