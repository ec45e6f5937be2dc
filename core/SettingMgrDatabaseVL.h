#pragma once

#include "bClasses.h"

#include "dataset/DataPacket.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TClientDataSet;
struct TApplyResult;
class TUser;
class TdmConnection;

// The settings store of the main program: registry-like keys in the table Settings, one row per key and
// scope (user name or "ALL" times computer name or "ALL"), the values of a key as "name=value" lines.
//
// The store works on a local cache file in the data folder, named by the user, the computer and
// "AppSettings.dat": the constructor downloads the rows of this user and this computer once and writes
// them there (replacing the file of an earlier run); every read and write then goes to the file; only
// FlushSettings, called once when the program ends, sends the change log to the database. The file
// keeps the rows and the change log together, so the log survives every load and save during the run.
//
// Nothing written is lost to a run that ends early: the change log stays in the file until its upload
// has committed, and a start that finds a log there (the last run was killed, or its upload failed)
// sends it before it downloads. The upload is one transaction; rows sent leave the log, so a second
// FlushSettings sends only what changed since.
//
// The file is written whole or not at all (SafeFiles::TSaveFile). A save that fails (a full disk) is
// raised by the write or the EndUpdate that made it and leaves the file as the last save made it; the
// cache stays loaded, so nothing is lost in the run, and FlushSettings uploads it from memory, then
// raises the save's failure. Only a file is read: a link in the file's place is never read or written
// through (the start replaces it with a file of its own), and a folder or a FIFO there makes the start
// fail, naming what is there, without touching it. A file a start cannot read is kept aside under
// another name, and the user is told.
//
// Loading and saving the file happen once per outermost BeginUpdate/EndUpdate bracket: callers bracket
// every batch of reads and writes. A save that would write what the file already holds (a bracket of
// reads alone, the same rows downloaded again) leaves the file as it is, and a load of a file that holds
// what the store last read or wrote there takes those rows without reading it again, unless it changed
// on disk since. Key paths are given without the root key and gain a trailing "\";
// "*" stands for the key opened last. Users, computers, keys and value names compare as the database
// compares (letter case and accents ignored).
//
// Value texts: Booleans "1"/"0" (only "1" reads true), integers in decimal, floats with "." (either "."
// or "," reads), dates "MM/dd/yyyy", date-times "MM/dd/yyyy, hh:mm:ss" in local time, times "hh:mm:ss".
// A value that is absent or empty reads as the default; a stored text that does not convert raises
// EConvertError. A value name must hold neither "=" nor a line break, a value no line break: a write
// that breaks this raises and changes nothing.
//
// GetControlKey, OpenKey, the four scope operations and DeleteKey may be replaced by a derived store;
// the other operations may not. Single-threaded.
class TDatabaseSettingsManager : public ISettingsManager
{
public:
    // Sends a change log left in the cache file by an earlier run, then downloads the rows of User and
    // this computer through Connection (TdmConnection::FetchSettingRows) into a fresh cache file; the
    // scope starts as this user / this computer. A failing send or download raises, keeps the file and
    // leaves no store. Connection must outlive the store.
    TDatabaseSettingsManager(const TUser& User, TdmConnection& Connection);
    // Drops a loaded cache without saving it.
    ~TDatabaseSettingsManager() override;
    TDatabaseSettingsManager(const TDatabaseSettingsManager&) = delete;
    TDatabaseSettingsManager& operator=(const TDatabaseSettingsManager&) = delete;

    // The full path of the cache file.
    const QString& CacheFileName() const noexcept { return FCacheFileName; }
    // Drops the change log and downloads the rows again, replacing the cache file (and a cache loaded
    // by an open update): for a database whose rows were replaced, as by a restore. Raises, keeping the
    // file, when the download fails.
    void DownloadAgain();

    QString GetRootKey() final;
    void SetRootKey(const QString& Value) final;
    QString GetCurrentKey() final;
    void OpenKey(const QString& Key) override;
    bool ReadPlaceholder(qint32 Value, const QString& Key) final;
    bool ReadBool(const QString& Name, bool Default, const QString& Key) final;
    QDate ReadDate(const QString& Name, const QDate& Default, const QString& Key) final;
    QDateTime ReadDateTime(const QString& Name, const QDateTime& Default, const QString& Key) final;
    double ReadFloat(const QString& Name, double Default, const QString& Key) final;
    int ReadInteger(const QString& Name, int Default, const QString& Key) final;
    QString ReadString(const QString& Name, const QString& Default, const QString& Key) final;
    bool ReadStrings(QStringList& List, const QString& Key) final;
    QTime ReadTime(const QString& Name, const QTime& Default, const QString& Key) final;
    void WritePlaceholder(qint32 Value, const QString& Key) final;
    void WriteBool(const QString& Name, bool Value, const QString& Key) final;
    void WriteDate(const QString& Name, const QDate& Value, const QString& Key) final;
    void WriteDateTime(const QString& Name, const QDateTime& Value, const QString& Key) final;
    void WriteFloat(const QString& Name, double Value, const QString& Key) final;
    void WriteInteger(const QString& Name, int Value, const QString& Key) final;
    void WriteString(const QString& Name, const QString& Value, const QString& Key) final;
    void WriteStrings(const QStringList& List, const QString& Key) final;
    void WriteTime(const QString& Name, const QTime& Value, const QString& Key) final;
    void UseAllUsersAllComputers() override;
    void UseAllUsersThisComputer() override;
    void UseThisUserAllComputers() override;
    void UseThisUserThisComputer() override;
    void DeleteKey(const QString& Key) override;
    QString GetControlKey(QObject* Control, const QObject* Form) override;
    void GetValueNames(QStringList& List) final;
    int ReadSection(QStringList& Names, QStringList* Values, const QString& Key) final;
    int WriteSection(const QStringList& Names, const QStringList* Values, const QString& Key) final;
    bool ValueExists(const QString& Name) final;
    void BeginUpdate() final;
    void EndUpdate() final;
    void FlushSettings() final;

private:
    void DownloadSettings();
    // Sends the change log an earlier run left in the cache file, as TdmConnection::ResendSettingRows.
    // A file that cannot be read is kept aside under another name, and the user is told; a link is not
    // read; a folder, a FIFO or any other kind of entry in the file's place raises, changing nothing.
    void SendUnsentChanges();
    void RefuseOtherKinds() const;
    void KeepUnreadableCacheAside(const QString& Reason);
    // The cache file, read only when it is a file (never through a link, never a FIFO) and written with
    // a link in its place replaced.
    std::unique_ptr<TClientDataSet> LoadCacheFile();
    void SaveCacheFile(const TClientDataSet& Cache);
    // Notes Packet as what the cache file holds now, with the file's identity and time.
    void NoteFileHolds(const TDataPacket& Packet);
    // Whether the cache file is, on disk, as the store last read or wrote it (its device, inode, size and
    // times the same), and whether it then holds Packet.
    bool FileUnchanged() const;
    bool FileHolds(const TDataPacket& Packet) const;
    static std::unique_ptr<TClientDataSet> CreateCache();
    // Opens Key in the current scope (the cache must be loaded); false when its row could not be made.
    bool LocateKey(QString Key);
    // Moves the cache's cursor to the row of the scope and RootKey + Key; false when there is none.
    bool FindKeyRow(const QString& Key);
    void AddKeyRow(const QString& Key);
    // Writes Text as the values of the cache's current row (the open key's).
    void StoreValuesText(const QString& Text);
    void LoadValues();
    int IndexOfValue(const QString& Name) const;
    // The stored text of Name in Key; none when the key could not be opened or the value is empty.
    std::optional<QString> ReadValue(const QString& Name, const QString& Key);
    void WriteValue(const QString& Name, const QString& Value, const QString& Key);
    void ApplyChanges(TClientDataSet& Cache);
    // Takes the rows that reached the database out of the change log and saves the file.
    void ForgetSentChanges(TClientDataSet& Cache, const TApplyResult& Result);
    void SetScope(const QString& User, const QString& Computer);
    // Saves the loaded cache (rows and change log) and releases it: FIdleCache keeps it for the next
    // bracket.
    void SaveAndReleaseCache();
    // Runs Body inside its own update bracket, closed also when Body raises. A read passes
    // SaveFailureRaises false: a failing save of the file at the bracket's end (a full disk) keeps the
    // cache loaded and leaves the telling to the next write or the upload.
    template <class Body> auto Bracketed(Body&& body, bool SaveFailureRaises = true);
    void CloseBracket(bool SaveFailureRaises);

    std::unique_ptr<TClientDataSet> FCache; // none while no update is open
    // The cache released last, whose rows and change log the file holds as FOnDisk notes them: the next
    // bracket takes it, with its order, while the file stays as it is (a start opens some twenty keys,
    // each in a bracket of its own). Taken only while FileUnchanged(); every new note drops it.
    std::unique_ptr<TClientDataSet> FIdleCache;
    // What the cache file held when the store last read or wrote it, and the file's device, inode, size
    // and change time then; none when unknown.
    struct TFileState
    {
        TDataPacket Packet;
        quint64 Device = 0;
        quint64 Inode = 0;
        qint64 Size = 0;
        qint64 ChangeSeconds = 0;
        qint64 ChangeNanoseconds = 0;
        qint64 ModifySeconds = 0;
        qint64 ModifyNanoseconds = 0;
    };
    std::optional<TFileState> FOnDisk;
    bool FKeyChanged = true; // the open key must be located again before it is used
    QString FCacheFileName;
    QString FRootKey;    // with its trailing "\"
    QString FCurrentKey; // without the root, with its trailing "\"; empty when none
    QString FUserName;   // user part of the current scope
    QString FComputerName;
    int FUpdateCount = 0;
    QStringList FValues; // the lines of the open key

    TdmConnection& FConnection;
    QString FThisUser;
    QString FThisComputer;
};
