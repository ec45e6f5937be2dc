// A real `cmake --install` of the build tree into a prefix that already holds other programs' files,
// then the uninstaller: the prefix is as it was before.
#include "fUninstall.h"

#include "FakeUiServices.h"
#include "InstallSupport.h"
#include "TestEnv.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The program an Exec line of a desktop entry starts, read as desktop entries are: first the escapes
// of a string value, then the one quoted argument with its escapes.
QString ExecProgram(const QString& Line)
{
    QString value;
    for (qsizetype i = 0; i < Line.size(); ++i) {
        if (Line[i] == QLatin1Char('\\') && i + 1 < Line.size()) {
            const QChar next = Line[++i];
            value += next == QLatin1Char('s') ? QChar(QLatin1Char(' ')) : next; // \\ and the others
        } else
            value += Line[i];
    }
    if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
        return QStringLiteral("<not one quoted argument: %1>").arg(Line);
    QString argument;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\'))
            ++i;
        else if (value[i] == QLatin1Char('%') && value[i + 1] == QLatin1Char('%'))
            ++i;
        argument += value[i];
    }
    return argument;
}

// The section names of an ELF program, as readelf lists them.
QStringList SectionsOf(const QString& Program)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"),
                  {QStringLiteral("--section-headers"), QStringLiteral("-W"), Program});
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0)
        return {QStringLiteral("<readelf failed on %1>").arg(Program)};
    QStringList names;
    static const QRegularExpression name(QStringLiteral(R"(^\s*\[\s*\d+\]\s+(\S+))"));
    for (const QString& line : QString::fromUtf8(readelf.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (const QRegularExpressionMatch match = name.match(line); match.hasMatch())
            names.append(match.captured(1));
    return names;
}

QString EntryValue(const QByteArray& Entry, const QString& Key)
{
    for (const QByteArray& line : Entry.split('\n'))
        if (line.startsWith(QByteArray(Key.toUtf8() + '=')))
            return QString::fromUtf8(line.mid(Key.size() + 1));
    return QString();
}
} // namespace

TEST(InstallTest, InstallThenUninstallLeavesThePrefixAsBefore)
{
    TestEnv env;
    // Characters a desktop entry must quote or escape, in the prefix the entry names.
    const QString prefix = env.Root() + QStringLiteral("/pre fix $HOME `x` \"q\" 100%");
    WriteFile(prefix + QStringLiteral("/share/applications/other.desktop"), "[Desktop Entry]\n");
    WriteFile(prefix + QStringLiteral("/share/icons/hicolor/48x48/apps/other.png"), "png");
    WriteFile(prefix + QStringLiteral("/bin/tool"), "tool");
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/lib"))); // an empty folder stays
    const QStringList before = TreeSnapshot(prefix);

    // Installed twice: the second installation knows what the first one made.
    ASSERT_NO_FATAL_FAILURE(InstallBuildTree(prefix));
    ASSERT_NO_FATAL_FAILURE(InstallBuildTree(prefix));
    const QString programs = ProgramFolderIn(prefix);
    for (const char* program : {"Lorvane", "LorvaneDBInit", "uninstall"}) {
        const QFileInfo file(programs + QLatin1Char('/') + QLatin1String(program));
        EXPECT_TRUE(file.isFile() && file.isExecutable()) << program;
        // Installed stripped, as the README installs: no symbol table, no debugging information.
        const QStringList sections = SectionsOf(file.filePath());
        EXPECT_TRUE(sections.contains(QStringLiteral(".text")))
            << program << ": " << sections.join(u' ').toStdString();
        EXPECT_FALSE(sections.contains(QStringLiteral(".symtab"))) << program;
        EXPECT_FALSE(sections.contains(QStringLiteral(".debug_info"))) << program;
    }
    // "lorvane" in bin/ starts the installed program.
    const QFileInfo launcher(prefix + QStringLiteral("/bin/lorvane"));
    EXPECT_TRUE(launcher.isSymLink());
    EXPECT_EQ(launcher.canonicalFilePath(),
              QFileInfo(programs + QStringLiteral("/Lorvane")).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(programs + QStringLiteral("/AppResources.rcc")).isFile());
    for (const char* size : {"16x16", "32x32", "48x48", "256x256"})
        EXPECT_TRUE(
            QFileInfo(prefix +
                      QStringLiteral("/share/icons/hicolor/%1/apps/lorvane.png").arg(QLatin1String(size)))
                .isFile())
            << size;

    const QString entryFile = prefix + QStringLiteral("/share/applications/lorvane.desktop");
    const QByteArray entry = ReadFile(entryFile);
    EXPECT_EQ(ExecProgram(EntryValue(entry, QStringLiteral("Exec"))), programs + QStringLiteral("/Lorvane"));
    EXPECT_EQ(EntryValue(entry, QStringLiteral("Icon")), QStringLiteral("lorvane"));
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate (desktop-file-utils) is missing";
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, {entryFile});
    ASSERT_TRUE(validate.waitForFinished(30000));
    const QByteArray findings = validate.readAll();
    EXPECT_EQ(validate.exitCode(), 0) << findings.toStdString();
    EXPECT_TRUE(findings.trimmed().isEmpty()) << findings.toStdString();

    FakeUiServices boxes;
    boxes.QueueAnswer(TMsgDlgBtn::mbOK);
    QTemporaryDir runtime;
    TfrmUninstall form(programs, runtime.path());
    form.show();
    QTest::mouseClick(form.btnUninstall, Qt::LeftButton);
    EXPECT_EQ(boxes.BoxTexts(),
              QStringList{QStringLiteral("Lorvane has been successfully removed from your computer.")});
    EXPECT_EQ(TreeSnapshot(prefix), before);
}
