// The programs' style hands out the arrows of a bar's hidden-items button itself, Qt's own pictures read
// only when first drawn: they must come out as Qt's style gives them, in every size and direction.
#include "ProgramStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {
// The application's style for one test; the one before comes back after it.
class ProgramStyleTest : public ::testing::Test
{
protected:
    // The current style is noted by name before SetProgramStyle replaces it, because the
    // application deletes a style object when another is installed, so a kept pointer would
    // dangle.
    void SetUp() override
    {
        FPrevious = QApplication::style()->name();
        SetProgramStyle();
    }
    void TearDown() override
    {
        // The direction belongs to the whole application, and the arrow test ends right to left.
        // Resetting it here also covers a test body that an ASSERT left early.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QApplication::setStyle(FPrevious);
    }

private:
    // Key from which TearDown has a fresh style made.
    QString FPrevious;
};

// Both sides are converted to one format because QImage's comparison also compares formats: equal
// pixels stored differently would count as unequal. ARGB32 keeps the alpha, so differing
// transparency still shows.
QImage Picture(const QIcon& Icon, const QSize& Size)
{
    return Icon.pixmap(Size).toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

TEST_F(ProgramStyleTest, TheExtensionArrowsAreQtsOwnInEverySizeAndDirection)
{
    // A separate reference instance, owned by the test and never installed, so the application
    // keeps the style under test while both are asked for the same icons.
    const std::unique_ptr<QStyle> qts(NewControlBaseStyle());
    ASSERT_TRUE(qts);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // Must come before the icons are requested: standardIcon gets neither an option nor a
        // widget here, so the application's direction is what it can go by.
        QApplication::setLayoutDirection(direction);
        for (const QStyle::StandardPixmap arrow :
             {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
            SCOPED_TRACE(testing::Message() << "direction " << direction << ", pixmap " << arrow);
            const QIcon ours = QApplication::style()->standardIcon(arrow);
            const QIcon expected = qts->standardIcon(arrow);
            // With an empty list the size loop below would compare nothing and pass.
            ASSERT_FALSE(expected.availableSizes().isEmpty());
            ASSERT_EQ(ours.availableSizes(), expected.availableSizes());
            for (const QSize& size : expected.availableSizes())
                EXPECT_EQ(Picture(ours, size), Picture(expected, size))
                    << size.width() << "x" << size.height();
        }
    }
    // The mirrored horizontal arrow is another picture, so the direction was taken.
    const QSize size(16, 10);
    // Set again explicitly, since the loop above ended right to left.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    const QImage leftToRight =
        Picture(QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), size);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    EXPECT_NE(Picture(QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), size),
              leftToRight);
}

// Without an icon theme the file and folder icons are Qt's own pictures, the folder's open one too, as
// Qt's style gives them (the program reads them with its own decoders).
TEST_F(ProgramStyleTest, TheFileAndFolderIconsAreQtsOwnInEverySizeAndState)
{
    // A theme could supply these icons in place of the built-in pictures, and the comparison would
    // then say nothing about those.
    ASSERT_TRUE(QIcon::themeName().isEmpty()) << "the tests run without an icon theme";
    const std::unique_ptr<QStyle> qts(NewControlBaseStyle());
    ASSERT_TRUE(qts);
    for (const QStyle::StandardPixmap kind : {QStyle::SP_FileIcon, QStyle::SP_DirIcon})
        for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
            SCOPED_TRACE(testing::Message() << "pixmap " << kind << ", state " << state);
            const QIcon ours = QApplication::style()->standardIcon(kind);
            const QIcon expected = qts->standardIcon(kind);
            // An empty list is accepted here: if neither icon has sizes of its own for a state,
            // the equal lists are the whole check and the loop below does nothing.
            ASSERT_EQ(ours.availableSizes(QIcon::Normal, state),
                      expected.availableSizes(QIcon::Normal, state));
            // Disabled is requested at the sizes listed for Normal, so a greyed picture derived
            // from the normal one is compared too.
            for (const QSize& size : expected.availableSizes(QIcon::Normal, state))
                for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                    EXPECT_EQ(
                        ours.pixmap(size, mode, state).toImage().convertToFormat(QImage::Format_ARGB32),
                        expected.pixmap(size, mode, state).toImage().convertToFormat(QImage::Format_ARGB32))
                        << size.width() << " mode " << mode;
        }
    // Makes sure the folder really has pictures for the On state; otherwise two equally empty
    // lists would have passed above.
    EXPECT_FALSE(QApplication::style()
                     ->standardIcon(QStyle::SP_DirIcon)
                     .availableSizes(QIcon::Normal, QIcon::On)
                     .isEmpty());
}

// A window of the common controls looks the same under the programs' style as under Fusion itself.
TEST_F(ProgramStyleTest, ControlsAreDrawnAsFusionDrawsThem)
{
    // The window is never shown, as grab renders hidden widgets too. The controls are its children
    // and are destroyed with it.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QMenuBar(&window);
    bar->addMenu(QStringLiteral("&File"));
    bar->addMenu(QStringLiteral("&Edit"));
    layout->setMenuBar(bar);
    layout->addWidget(new QPushButton(QStringLiteral("Button"), &window));
    auto* check = new QCheckBox(QStringLiteral("Check"), &window);
    // Checked, so that the check mark is part of the comparison as well as the box.
    check->setChecked(true);
    layout->addWidget(check);
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    layout->addWidget(combo);
    layout->addWidget(new QLineEdit(QStringLiteral("Text"), &window));
    auto* tabs = new QTabBar(&window);
    tabs->addTab(QStringLiteral("First"));
    tabs->addTab(QStringLiteral("Second"));
    layout->addWidget(tabs);
    layout->addWidget(new QScrollBar(Qt::Horizontal, &window));
    // A fixed size keeps the two styles' own size hints from deciding the size of the grabbed
    // picture.
    window.resize(240, 260);
    const QImage ours = window.grab().toImage();
    // The same widgets are drawn again after the application's style is swapped, so text, state
    // and geometry requests are identical and only the style differs. TearDown puts the earlier
    // style back.
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QImage fusions = window.grab().toImage();
    ASSERT_EQ(ours.size(), fusions.size());
    EXPECT_EQ(ours, fusions);
}

// Samples what the arrow and file icon tests leave out: one dialog icon, the palette and one
// metric, each compared with a separate base style instance.
TEST_F(ProgramStyleTest, OtherIconsAndTheLookAreFusions)
{
    const std::unique_ptr<QStyle> fusion(NewControlBaseStyle());
    // Pins the reference down as Fusion; without this the checks below would only show agreement
    // with whatever NewControlBaseStyle returns.
    ASSERT_EQ(fusion->name(), QStringLiteral("fusion"));
    const QIcon ours = QApplication::style()->standardIcon(QStyle::SP_DialogOkButton);
    const QIcon expected = fusion->standardIcon(QStyle::SP_DialogOkButton);
    // Two icons without pictures would give two null images, which compare equal.
    ASSERT_FALSE(expected.availableSizes().isEmpty());
    EXPECT_EQ(Picture(ours, QSize(16, 16)), Picture(expected, QSize(16, 16)));
    EXPECT_EQ(QApplication::style()->standardPalette(), fusion->standardPalette());
    EXPECT_EQ(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent),
              fusion->pixelMetric(QStyle::PM_ScrollBarExtent));
}
