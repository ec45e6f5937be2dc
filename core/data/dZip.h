#pragma once

#include "zip/ZipArchive.h"

#include <QString>

class TEntryData;
class TEntryFiles;

// The archive work of one compression or one extraction of an entry (ZipArchive over libzip): made
// for it and freed right after it. Member names are relative to the entry's working folder; nothing
// changes the process's current folder.
class TdmZip final
{
public:
    TdmZip() = default;
    TdmZip(const TdmZip&) = delete;
    TdmZip& operator=(const TdmZip&) = delete;

    // The folder of ZipFileName (the compression folder) must exist, else Exception with
    // SCompressionFolderMissing; an older file of that name is deleted (errors ignored).
    void OpenForCompression(const QString& ZipFileName);
    // Every selected item of the entry's folder list, from Folder (the list's folder): files by name,
    // folders with everything below them, deflated at level 9 and, for a protected entry, encrypted
    // with its password. A file below a selected folder whose name the archive cannot keep is left out
    // and its path (relative to Folder) put in Refused. Raises ZipArchive::EZipError.
    void CompressEntryFiles(const TEntryData& Entry, const QString& Folder, QStringList* Refused = nullptr);
    void CloseAfterCompression() {}

    void OpenForExtraction(const QString& ZipFileName) { FZipFileName = ZipFileName; }
    // Into the entry's working folder (made when missing), replacing files: everything when FileName
    // is empty; a folder (Kind 2) with everything below it; else the file and, for a web page (".htm",
    // ".html" in any letter case), its companion folder (the name without its extension and "_files").
    // Raises ZipArchive::EZipError.
    ZipArchive::TExtractResult ExtractFiles(const TEntryData& Entry, const QString& FileName, quint8 Kind);
    // The same for every selected stored item of Files that has a name; nothing when none is selected.
    ZipArchive::TExtractResult ExtractSelected(const TEntryData& Entry, const TEntryFiles& Files);
    void CloseAfterExtraction() {}

private:
    ZipArchive::TExtractResult Extract(const TEntryData& Entry, const QList<ZipArchive::TZipItem>& Items);
    QString FZipFileName;
};
