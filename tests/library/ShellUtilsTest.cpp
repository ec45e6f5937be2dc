// Opening with the desktop (captured through Qt's URL handlers, so nothing is started), the question
// before programs and launchers, and the properties dialog.
#include "TestEnv.h"

#include "FakeUiServices.h"
#include "FileProperties.h"
#include "ShellUtils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>

namespace {
// Takes the place of the desktop as URL handler. Qt finds the slot by its name "Open", so the
// class needs Q_OBJECT and the .moc include at the end. Opened keeps the order of the calls.
class TUrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> Opened;

public slots:
    void Open(const QUrl& Url) { Opened.append(Url); }
};

class ShellUtilsTest : public FreshEnvTest
{
protected:
    void SetUp() override
    {
        // Handlers count for the whole process while Recorder lives for one test, so TearDown must
        // unset this same list. The schemes that should be refused are listed too: a wrong attempt
        // to open them then shows up in Recorder.
        for (const char* scheme : {"file", "http", "https", "mailto", "ftp", "javascript"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &Recorder, "Open");
    }
    void TearDown() override
    {
        for (const char* scheme : {"file", "http", "https", "mailto", "ftp", "javascript"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    // Writes a small script under the test's root and returns its full path. The content is the
    // same for each file, so two results differ only in name and in the owner's execute bit, which
    // is added to the permissions the file already has.
    QString Make(const QString& Name, bool Executable)
    {
        const QString path = Env.Root() + QLatin1Char('/') + Name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        if (Executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        return path;
    }

    TUrlRecorder Recorder;
};
} // namespace

TEST_F(ShellUtilsTest, DocumentsFoldersAndWebAddressesOpenWithoutAQuestion)
{
    // The blanks and the semicolon must arrive in the URL as part of one file name. The file
    // starts like a script but has no execute bit, and that is enough to open it without a
    // question.
    const QString doc = Make(QStringLiteral("report; rm -rf x.txt"), false);
    EXPECT_TRUE(ShellOpenFile(doc));
    EXPECT_TRUE(ShellOpenFile(Env.Root()));
    EXPECT_TRUE(ShellOpenFile(QStringLiteral("https://example.org/page")));
    EXPECT_TRUE(ShellOpenFile(QStringLiteral("mailto:someone@example.org")));
    EXPECT_EQ(Recorder.Opened, (QList<QUrl>{QUrl::fromLocalFile(doc), QUrl::fromLocalFile(Env.Root()),
                                            QUrl(QStringLiteral("https://example.org/page")),
                                            QUrl(QStringLiteral("mailto:someone@example.org"))}));
}

TEST_F(ShellUtilsTest, OtherSchemesAndMissingOrRelativePathsAreNotOpened)
{
    EXPECT_FALSE(ShellOpenFile(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(ShellOpenFile(QStringLiteral("ftp://example.org/file")));
    EXPECT_FALSE(ShellOpenFile(Env.Root() + QStringLiteral("/missing.txt")));
    EXPECT_FALSE(ShellOpenFile(QStringLiteral("relative.txt")));
    EXPECT_FALSE(ShellOpenFile(QString()));
    EXPECT_TRUE(Recorder.Opened.isEmpty());
}

TEST_F(ShellUtilsTest, ProgramsAndLaunchersOpenOnlyAfterYes)
{
    // Each file has one mark only: "tool" has the execute bit but no ending, "start.desktop" has
    // the ending but no execute bit. Either mark alone must bring up the question.
    const QString program = Make(QStringLiteral("tool"), true);
    const QString launcher = Make(QStringLiteral("start.desktop"), false);
    for (const QString& path : {program, launcher}) {
        SCOPED_TRACE(path.toStdString());
        FakeUiServices ui;
        // Recorder is shared by both passes, unlike ui, so the URL opened in the first pass has to
        // go before the emptiness check below.
        Recorder.Opened.clear();
        ui.QueueAnswer(TMsgDlgBtn::mbNo);
        EXPECT_FALSE(ShellOpenFile(path));
        EXPECT_TRUE(Recorder.Opened.isEmpty());
        ASSERT_EQ(ui.BoxTexts().size(), 1);
        EXPECT_TRUE(ui.BoxTexts()[0].contains(path));
        ui.QueueAnswer(TMsgDlgBtn::mbYes);
        EXPECT_TRUE(ShellOpenFile(path));
        EXPECT_EQ(Recorder.Opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    }
}

TEST_F(ShellUtilsTest, PropertiesDialogDescribesFilesAndLinks)
{
    const QString path = Env.Root() + QStringLiteral("/notes данные.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    {
        TFilePropertiesDialog dialog(path);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("notes данные.txt Properties"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("laName"))->text(),
                  QStringLiteral("notes данные.txt"));
        EXPECT_EQ(dialog.laFolder->text(), Env.Root());
        // The five characters written above give this number.
        EXPECT_TRUE(dialog.laSize->text().contains(QLatin1String("(5 bytes)")))
            << dialog.laSize->text().toStdString();
        EXPECT_TRUE(dialog.laPermissions->text().startsWith(QLatin1String("rw")));
        // A plain file gets no target label at all, so the pointer must be checked before use.
        EXPECT_EQ(dialog.laLinkTarget, nullptr);
    }
    const QString link = Env.Root() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(path, link));
    TFilePropertiesDialog dialog(link);
    // The dialog describes the link itself and does not follow it to the text file.
    EXPECT_EQ(dialog.laType->text(), QStringLiteral("Symbolic link"));
    ASSERT_NE(dialog.laLinkTarget, nullptr);
    EXPECT_EQ(dialog.laLinkTarget->text(), path);
}

#include "ShellUtilsTest.moc"
