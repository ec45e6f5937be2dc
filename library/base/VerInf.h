#pragma once

#include <QString>

// Version information of a module. The running program (and only it) is described by the values set at
// build time from the project's version; any other file reads as a module without version information,
// since program files carry none.
class TBVersionInfo
{
public:
    // "***" stands for the running program. Another name is used only when that file exists;
    // otherwise nothing is read and the object keeps its values. Then ReadVersionInfo.
    void Load(const QString& FileName);
    // Reads the version information of FileName; a file without one leaves the values as they are.
    void ReadVersionInfo();
    // Key (any letter case): "major version", "minor version", "release", "build" (decimal text),
    // "company name", "file description", "file version", "internal name", "legal copyright",
    // "legal trademarks", "original filename", "product name", "product version", "comments",
    // "build flags", "customer", "programmers", "product id". Another key leaves Value unchanged.
    void GetValue(const QString& Key, QString& Value) const;

    QString FileName;
    quint16 TranslationCount = 0;
    quint16 TranslationIndex = 0;
    quint16 MajorVersion = 0;
    quint16 MinorVersion = 0;
    quint16 Release = 0;
    quint16 Build = 0;
    bool Prerelease = false;
    bool Debug = false;
    bool SpecialBuild = false;
    bool PrivateBuild = false;
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFilename;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString BuildFlags;
    QString Customer;
    QString Programmers;
    QString ProductId;
};
