/*
 * Fills the version fields of the running program from a version text fixed at build time and
 * hands them out as text by key. Load settles which file is meant and passes on to
 * ReadVersionInfo, which writes the fields only when that file resolves to the running executable.
 * GetValue reads those fields alone, so until a Load has succeeded it finds their defaults.
 */
#include "VerInf.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#ifndef LORVANE_VERSION
#error "LORVANE_VERSION must be defined by the build (the project's version)"
#endif

namespace {
QString RunningProgram()
{
    // applicationFilePath needs the application object, so before that exists the path comes from
    // the kernel's link to the running executable, which canonicalFilePath follows to the real
    // file.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool IsRunningProgram(const QString& FileName)
{
    // Both paths are made canonical, so a symbolic link or a relative path to the executable still
    // matches. canonicalFilePath answers an empty text for a file that does not exist; without the
    // isEmpty test two unresolved paths would count as equal.
    const QString running = QFileInfo(RunningProgram()).canonicalFilePath();
    return !running.isEmpty() && QFileInfo(FileName).canonicalFilePath() == running;
}

QString OrNotAvailable(const QString& Value)
{
    return Value.isEmpty() ? QStringLiteral("<not available>") : Value;
}
} // namespace

void TBVersionInfo::Load(const QString& Name)
{
    if (Name == QLatin1String("***"))
        FileName = RunningProgram();
    else if (QFileInfo::exists(Name))
        FileName = Name;
    else
        return;
    ReadVersionInfo();
}

void TBVersionInfo::ReadVersionInfo()
{
    if (!IsRunningProgram(FileName))
        return; // no version information in this file
    // The build's version: major.minor.patch[.tweak] of the project.
    const QStringList parts = QStringLiteral(LORVANE_VERSION).split(QLatin1Char('.'));
    // Parts that are missing stay 0 and a fifth is ignored: "2.5" gives 2, 5, 0, 0. toUShort
    // answers 0 for a part that is no number or exceeds 65535.
    quint16 numbers[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < parts.size() && i < 4; ++i)
        numbers[i] = parts[i].toUShort();
    MajorVersion = numbers[0];
    MinorVersion = numbers[1];
    Release = numbers[2];
    Build = numbers[3];
    Prerelease = false;
    SpecialBuild = false;
    PrivateBuild = false;
#ifdef NDEBUG
    Debug = false;
#else
    Debug = true;
#endif
    TranslationCount = 1;
    TranslationIndex = 0;
    const QString version =
        QStringLiteral("%1.%2.%3.%4").arg(MajorVersion).arg(MinorVersion).arg(Release).arg(Build);
    // Taken from FileName as loaded, so a program loaded through a symbolic link shows the link's
    // name.
    const QString program = QFileInfo(FileName).fileName();
    CompanyName = OrNotAvailable(QCoreApplication::organizationName());
    FileDescription = OrNotAvailable(QString());
    FileVersion = version;
    InternalName = program;
    LegalCopyright = OrNotAvailable(QString());
    LegalTrademarks = OrNotAvailable(QString());
    OriginalFilename = program;
    ProductName = QStringLiteral("Lorvane");
    ProductVersion = version;
    Comments = OrNotAvailable(QString());
    Customer = OrNotAvailable(QString());
    Programmers = OrNotAvailable(QString());
    ProductId = OrNotAvailable(QString());
    BuildFlags = OrNotAvailable(QString());
}

void TBVersionInfo::GetValue(const QString& Key, QString& Value) const
{
    // The names below are compared exactly, so a name added there must be in lower case or no key
    // will ever match it.
    const QString key = Key.toLower();
    const std::pair<const char*, const QString*> texts[] = {{"company name", &CompanyName},
                                                            {"file description", &FileDescription},
                                                            {"file version", &FileVersion},
                                                            {"internal name", &InternalName},
                                                            {"legal copyright", &LegalCopyright},
                                                            {"legal trademarks", &LegalTrademarks},
                                                            {"original filename", &OriginalFilename},
                                                            {"product name", &ProductName},
                                                            {"product version", &ProductVersion},
                                                            {"comments", &Comments},
                                                            {"build flags", &BuildFlags},
                                                            {"customer", &Customer},
                                                            {"programmers", &Programmers},
                                                            {"product id", &ProductId}};
    // The four numbers are handled apart because the table holds only pointers to text fields.
    if (key == QLatin1String("major version"))
        Value = QString::number(MajorVersion);
    else if (key == QLatin1String("minor version"))
        Value = QString::number(MinorVersion);
    else if (key == QLatin1String("release"))
        Value = QString::number(Release);
    else if (key == QLatin1String("build"))
        Value = QString::number(Build);
    else
        for (const auto& [name, text] : texts)
            if (key == QLatin1String(name)) {
                Value = *text;
                return;
            }
}
