#include "SettingMgrDatabaseVL.h"

#include "IUiServices.h"
#include "SettingsRows.h"
#include "StrLib.h"
#include "StringResources.h"
#include "UserMgrVL.h"
#include "dConnectionVL.h"

#include "SchemaNames.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetProvider.h"
#include "db/TextFold.h"
#include "shell/SaveFile.h"
#include "system/AppPaths.h"
#include "system/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QObject>
#include <QScopeGuard>

#include <type_traits>

#include <sys/stat.h>

namespace {
// The columns of the table Settings, and the order of the cache.
namespace Columns = Schema::Settings;
const QString UserField = Columns::User;
const QString ComputerField = Columns::Computer;
const QString KeyField = Columns::Key;
const QString ValuesField = Columns::Values;
const QString CacheIndex = QStringLiteral("%1;%2;%3").arg(UserField, ComputerField, KeyField);

using SettingsRows::AllScope;
using SettingsRows::KeySeparator;
using SettingsRows::ValueLine;
using SettingsRows::WithTrailingSeparator;
const QString UnknownControlKey = QStringLiteral("Unknown\\");
const QString FormsKey = QStringLiteral("Forms\\");
const char* const PersistentFormClass = "TFrmPersistent";

// The name of a value line: the text before its first "=", empty when it has none.
QString LineName(const QString& Line)
{
    const qsizetype eq = Line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : Line.left(eq);
}

QString LineValue(const QString& Line)
{
    const qsizetype eq = Line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : Line.mid(eq + 1);
}

// Does Text begin with Prefix, compared as the database compares?
bool StartsWithFolded(const QString& Text, const QString& Prefix)
{
    return TextFold::Fold(Text, false).startsWith(TextFold::Fold(Prefix, false));
}

[[noreturn]] void RaiseConvert(const QString& Text, const char* TypeName)
{
    throw EConvertError(
        QStringLiteral("'%1' is not a valid %2 value").arg(Text, QString::fromLatin1(TypeName)));
}

// The text forms of the typed values.
QString BoolText(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

QString FloatText(double Value)
{
    return QLocale::c().toString(Value, 'g', QLocale::FloatingPointShortest);
}

QString TimeText(const QTime& Value)
{
    return QLocale::c().toString(Value, QStringLiteral("HH:mm:ss"));
}

int IntegerFromText(const QString& Text)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok, 10);
    if (!ok)
        RaiseConvert(Text, "integer");
    return value;
}

QTime TimeFromText(const QString& Text)
{
    const QTime value = QTime::fromString(Text.trimmed(), Qt::ISODate);
    if (!value.isValid())
        RaiseConvert(Text, "time");
    return value;
}
} // namespace

// ---- Creation and destruction ---------------------------------------------------------------------

TDatabaseSettingsManager::TDatabaseSettingsManager(const TUser& User, TdmConnection& Connection)
    : FConnection(Connection), FThisUser(User.Name()), FThisComputer(GetComputerNameText())
{
    FRootKey = SettingsRows::RootKeyOf(GetAppFileName());
    FUserName = FThisUser;
    FComputerName = FThisComputer;

    // The user and computer name become part of a file name: a name that would not be one file name
    // of the data folder falls back to the plain name.
    const QString folder = AddTrailingBackslash(AppPaths::DataFolder());
    const QString owner = FThisUser + FThisComputer;
    const bool plainName = owner.contains(QLatin1Char('/')) || owner.contains(QChar(0));
    FCacheFileName = folder + (plainName ? QString() : owner) + AppPaths::SettingsCacheSuffix;

    SendUnsentChanges();
    DownloadSettings();
}

TDatabaseSettingsManager::~TDatabaseSettingsManager() = default;

std::unique_ptr<TClientDataSet> TDatabaseSettingsManager::CreateCache()
{
    return std::make_unique<TClientDataSet>();
}

void TDatabaseSettingsManager::SendUnsentChanges()
{
    // The change log of a run that ended before its upload committed (killed, or the upload failed).
    const QFileInfo place(FCacheFileName);
    // A link is never read through: the download puts a file of the store's own in its place.
    if (place.isSymLink() || !place.exists())
        return;
    RefuseOtherKinds();
    const std::unique_ptr<TClientDataSet> cache = CreateCache();
    try {
        cache->LoadFromFile(FCacheFileName);
    } catch (const EDataSetError& error) {
        // The download replaces it; whatever it holds is kept for the user, who is told.
        KeepUnreadableCacheAside(error.Message());
        return;
    }
    NoteFileHolds(cache->Data());
    if (cache->ChangeCount() > 0)
        FConnection.ResendSettingRows(cache->Delta());
}

void TDatabaseSettingsManager::RefuseOtherKinds() const
{
    if (const std::optional<QString> kind = SafeFiles::NonFileKind(FCacheFileName))
        throw Exception(StringResources::SSettingsCacheNotAFile().arg(FCacheFileName, *kind));
}

void TDatabaseSettingsManager::KeepUnreadableCacheAside(const QString& Reason)
{
    const QString base = FCacheFileName + QStringLiteral(".unreadable");
    QString aside = base;
    for (int n = 2; QFileInfo(aside).exists() || QFileInfo(aside).isSymLink(); ++n)
        aside = base + QLatin1Char('.') + QString::number(n);
    // Should it not move, the start ends here with the file as it was: nothing of it is lost.
    if (!QFile::rename(FCacheFileName, aside))
        throw Exception(StringResources::SSettingsCacheNotKeptAside().arg(FCacheFileName, Reason));
    UiServices().MessageDlg(StringResources::SSettingsCacheKeptAside().arg(FCacheFileName, Reason, aside),
                            TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
}

namespace {
bool StatOf(const QString& FileName, struct stat& Info)
{
    return ::lstat(QFile::encodeName(FileName).constData(), &Info) == 0 && S_ISREG(Info.st_mode);
}
} // namespace

void TDatabaseSettingsManager::NoteFileHolds(const TDataPacket& Packet)
{
    FIdleCache.reset();
    struct stat info
    {
    };
    if (!StatOf(FCacheFileName, info)) {
        FOnDisk.reset();
        return;
    }
    FOnDisk = TFileState{Packet,
                         quint64(info.st_dev),
                         quint64(info.st_ino),
                         qint64(info.st_size),
                         qint64(info.st_ctim.tv_sec),
                         qint64(info.st_ctim.tv_nsec),
                         qint64(info.st_mtim.tv_sec),
                         qint64(info.st_mtim.tv_nsec)};
}

bool TDatabaseSettingsManager::FileUnchanged() const
{
    struct stat info
    {
    };
    if (!FOnDisk || !StatOf(FCacheFileName, info))
        return false;
    const TFileState& known = *FOnDisk;
    return known.Device == quint64(info.st_dev) && known.Inode == quint64(info.st_ino) &&
           known.Size == qint64(info.st_size) && known.ChangeSeconds == qint64(info.st_ctim.tv_sec) &&
           known.ChangeNanoseconds == qint64(info.st_ctim.tv_nsec) &&
           known.ModifySeconds == qint64(info.st_mtim.tv_sec) &&
           known.ModifyNanoseconds == qint64(info.st_mtim.tv_nsec);
}

bool TDatabaseSettingsManager::FileHolds(const TDataPacket& Packet) const
{
    return FileUnchanged() && FOnDisk->Packet == Packet;
}

std::unique_ptr<TClientDataSet> TDatabaseSettingsManager::LoadCacheFile()
{
    if (QFileInfo(FCacheFileName).isSymLink())
        throw Exception(
            StringResources::SSettingsCacheNotAFile().arg(FCacheFileName, QStringLiteral("a link")));
    RefuseOtherKinds();
    // Untouched since the store last read or wrote it, the file holds the rows noted then: they are
    // taken as they are instead of being read again, in the record set released last when there is one
    // (its order is built already).
    if (FileUnchanged()) {
        if (FIdleCache)
            return std::move(FIdleCache);
        std::unique_ptr<TClientDataSet> cache = CreateCache();
        cache->SetData(FOnDisk->Packet);
        return cache;
    }
    std::unique_ptr<TClientDataSet> cache = CreateCache();
    FOnDisk.reset();
    cache->LoadFromFile(FCacheFileName);
    NoteFileHolds(cache->Data());
    return cache;
}

void TDatabaseSettingsManager::SaveCacheFile(const TClientDataSet& Cache)
{
    TDataPacket packet = Cache.Data();
    // The file holds these very rows and change log already: writing them again would change nothing.
    if (FileHolds(packet))
        return;
    FOnDisk.reset();
    // A link in the file's place is replaced, never written through.
    if (QFileInfo(FCacheFileName).isSymLink() && !QFile::remove(FCacheFileName))
        throw Exception(
            StringResources::SSettingsCacheNotAFile().arg(FCacheFileName, QStringLiteral("a link")));
    Cache.SaveToFile(FCacheFileName);
    NoteFileHolds(packet);
}

void TDatabaseSettingsManager::DownloadAgain()
{
    DownloadSettings();
    if (FCache) {
        // Inside an update: the loaded cache follows the new rows.
        std::unique_ptr<TClientDataSet> cache = LoadCacheFile();
        cache->SetIndexFieldNames(CacheIndex);
        FCache = std::move(cache);
    }
    FCurrentKey.clear();
    FValues.clear();
    FKeyChanged = true;
}

void TDatabaseSettingsManager::DownloadSettings()
{
    const std::unique_ptr<TClientDataSet> cache = CreateCache();
    const QVariantList reply = FConnection.FetchSettingRows(FUserName, FComputerName);
    if (reply.isEmpty() || !reply.at(0).canConvert<TDataPacket>())
        throw Exception(QStringLiteral("The settings rows did not arrive"));
    cache->SetData(reply.at(0).value<TDataPacket>());
    SaveCacheFile(*cache);
}

// ---- Update brackets ------------------------------------------------------------------------------

void TDatabaseSettingsManager::BeginUpdate()
{
    if (!FCache) {
        std::unique_ptr<TClientDataSet> cache = LoadCacheFile();
        cache->SetIndexFieldNames(CacheIndex);
        FCache = std::move(cache);
        FKeyChanged = true;
    }
    ++FUpdateCount;
}

void TDatabaseSettingsManager::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    --FUpdateCount;
    if (FUpdateCount == 0 && FCache)
        SaveAndReleaseCache();
}

void TDatabaseSettingsManager::SaveAndReleaseCache()
{
    // A failing save (a full disk) keeps the cache loaded, so its changes are saved by the next
    // bracket or uploaded by FlushSettings; the file stays as the last save left it.
    SaveCacheFile(*FCache);
    FIdleCache = std::move(FCache);
    FKeyChanged = true;
}

void TDatabaseSettingsManager::CloseBracket(bool SaveFailureRaises)
{
    if (SaveFailureRaises) {
        EndUpdate();
        return;
    }
    try {
        EndUpdate();
    } catch (const Exception&) {
        // A read has its answer; the cache stays loaded, and the next write or the upload tells.
    }
}

template <class Body> auto TDatabaseSettingsManager::Bracketed(Body&& body, bool SaveFailureRaises)
{
    BeginUpdate();
    // Should Body raise, the bracket closes all the same; the first failure is the one the caller hears.
    auto closeOnFailure = qScopeGuard([this] {
        if (FUpdateCount > 0) {
            try {
                EndUpdate();
            } catch (const Exception&) {
                // A second failure, of the save, says nothing new.
            }
        }
    });
    if constexpr (std::is_void_v<decltype(body())>) {
        body();
        closeOnFailure.dismiss();
        CloseBracket(SaveFailureRaises);
    } else {
        auto result = body();
        closeOnFailure.dismiss();
        CloseBracket(SaveFailureRaises);
        return result;
    }
}

// ---- Keys and scopes -----------------------------------------------------------------------------

QString TDatabaseSettingsManager::GetRootKey()
{
    return FRootKey;
}

void TDatabaseSettingsManager::SetRootKey(const QString& Value)
{
    FRootKey = Value;
}

QString TDatabaseSettingsManager::GetCurrentKey()
{
    return FCurrentKey;
}

void TDatabaseSettingsManager::OpenKey(const QString& Key)
{
    Bracketed([&] { LocateKey(Key); }, false);
}

bool TDatabaseSettingsManager::FindKeyRow(const QString& Key)
{
    // The cache is ordered by the three names, which compare there as the database compares them: a
    // binary search finds the first row of them, as a walk through the rows in that order would.
    return FCache->FindKey(QVariantList{FUserName, FComputerName, QString(FRootKey + Key)});
}

bool TDatabaseSettingsManager::LocateKey(QString Key)
{
    if (Key != OpenedSettingsKey && !Key.isEmpty())
        Key = WithTrailingSeparator(Key);
    if (Key == OpenedSettingsKey) {
        if (!FKeyChanged)
            return true;
        Key = FCurrentKey;
    } else if (Key == FCurrentKey && !FKeyChanged) {
        return true;
    }

    bool opened = false;
    if (FindKeyRow(Key)) {
        FCurrentKey = Key;
        LoadValues();
        opened = true;
    } else {
        try {
            AddKeyRow(Key);
            if (FindKeyRow(Key)) {
                FCurrentKey = Key;
                LoadValues();
                opened = true;
            }
        } catch (const Exception&) {
            // The key stays unopened, which the callers report (reads give defaults, writes raise).
        }
    }
    if (opened) {
        FKeyChanged = false;
    } else {
        // Unopened: the cursor is on no row of this key, so the next use must look again (and reads give
        // their defaults, writes raise) rather than work on whatever row the cursor is on.
        FCurrentKey = Key;
        FValues.clear();
    }
    return opened;
}

void TDatabaseSettingsManager::AddKeyRow(const QString& Key)
{
    FCache->Append();
    auto cancel = qScopeGuard([this] { FCache->Cancel(); });
    FCache->FieldByName(UserField)->SetAsString(FUserName);
    FCache->FieldByName(ComputerField)->SetAsString(FComputerName);
    FCache->FieldByName(KeyField)->SetAsString(FRootKey + Key);
    FCache->Post();
    cancel.dismiss();
}

void TDatabaseSettingsManager::StoreValuesText(const QString& Text)
{
    FCache->Edit();
    auto cancel = qScopeGuard([this] { FCache->Cancel(); });
    FCache->FieldByName(ValuesField)->SetAsString(Text);
    FCache->Post();
    cancel.dismiss();
}

void TDatabaseSettingsManager::LoadValues()
{
    FValues = TextToLines(FCache->FieldByName(ValuesField)->AsString());
}

int TDatabaseSettingsManager::IndexOfValue(const QString& Name) const
{
    // The name of each line looked at where it is (a read at the start looks through every line of its
    // key, and a key may hold dozens): a line without "=" has the empty name.
    for (int i = 0; i < FValues.size(); ++i) {
        const QString& line = FValues.at(i);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (TextFold::Same(eq < 0 ? QStringView() : QStringView(line).left(eq), Name))
            return i;
    }
    return -1;
}

void TDatabaseSettingsManager::SetScope(const QString& User, const QString& Computer)
{
    if (User == FUserName && Computer == FComputerName)
        return;
    FUserName = User;
    FComputerName = Computer;
    FKeyChanged = true;
}

void TDatabaseSettingsManager::UseAllUsersAllComputers()
{
    SetScope(AllScope, AllScope);
}

void TDatabaseSettingsManager::UseAllUsersThisComputer()
{
    SetScope(AllScope, FThisComputer);
}

void TDatabaseSettingsManager::UseThisUserAllComputers()
{
    SetScope(FThisUser, AllScope);
}

void TDatabaseSettingsManager::UseThisUserThisComputer()
{
    SetScope(FThisUser, FThisComputer);
}

void TDatabaseSettingsManager::DeleteKey(const QString& Key)
{
    const int updateCount = FUpdateCount;
    if (FCache)
        SaveAndReleaseCache();
    std::unique_ptr<TClientDataSet> cache = LoadCacheFile();
    cache->SetIndexFieldNames(CacheIndex);

    // The key and every key below it, in this scope only.
    const QString prefix = FRootKey + WithTrailingSeparator(Key);
    TField* user = cache->FieldByName(UserField);
    TField* computer = cache->FieldByName(ComputerField);
    TField* key = cache->FieldByName(KeyField);
    cache->First();
    while (!cache->Eof()) {
        if (StartsWithFolded(key->AsString(), prefix) && TextFold::Same(user->AsString(), FUserName) &&
            TextFold::Same(computer->AsString(), FComputerName))
            cache->Delete(); // the next row becomes current
        else
            cache->Next();
    }

    FCache = std::move(cache);
    FUpdateCount = updateCount;
    FCurrentKey.clear();
    FValues.clear();
    FKeyChanged = true;
    // Outside an update the file takes the change at once (a failing save keeps it loaded, as always).
    if (updateCount == 0)
        SaveAndReleaseCache();
}

QString TDatabaseSettingsManager::GetControlKey(QObject* Control, const QObject* Form)
{
    try {
        if (!Control)
            return UnknownControlKey;
        QString key;
        if (auto* provider = dynamic_cast<ISettingsKeyProvider*>(Control))
            key = provider->GetSettingsKey();
        if (key.isEmpty()) {
            if (!Form)
                return UnknownControlKey;
            const QString formClass = QString::fromLatin1(Form->metaObject()->className());
            const QString name = Control->objectName();
            // A persistent form keeps its settings under its class name (GetPersistentFormKey).
            if (Form->inherits(PersistentFormClass))
                key = formClass + KeySeparator + name + KeySeparator;
            else
                key = FormsKey + formClass + KeySeparator + name + KeySeparator;
        }
        return key;
    } catch (const std::exception&) {
        return UnknownControlKey; // never raises: the key of a control that cannot be named
    }
}

// ---- Values ---------------------------------------------------------------------------------------

void TDatabaseSettingsManager::GetValueNames(QStringList& List)
{
    List.clear();
    for (const QString& line : std::as_const(FValues))
        List.append(LineName(line));
}

bool TDatabaseSettingsManager::ValueExists(const QString& Name)
{
    const int i = IndexOfValue(Name);
    return i >= 0 && !LineValue(FValues.at(i)).isEmpty();
}

std::optional<QString> TDatabaseSettingsManager::ReadValue(const QString& Name, const QString& Key)
{
    return Bracketed(
        [&]() -> std::optional<QString> {
            if (!LocateKey(Key))
                return std::nullopt;
            const int i = IndexOfValue(Name);
            if (i < 0)
                return std::nullopt;
            QString value = LineValue(FValues.at(i));
            if (value.isEmpty())
                return std::nullopt;
            return value;
        },
        false);
}

void TDatabaseSettingsManager::WriteValue(const QString& Name, const QString& Value, const QString& Key)
{
    const QString line = ValueLine(Name, Value);
    Bracketed([&] {
        if (!LocateKey(Key))
            throw Exception(QStringLiteral("The settings key \"%1\" could not be opened").arg(Key));
        QStringList values = FValues;
        const int i = IndexOfValue(Name);
        if (i >= 0)
            values[i] = line;
        else
            values.append(line);
        StoreValuesText(LinesToText(values));
        FValues = values;
    });
}

bool TDatabaseSettingsManager::ReadPlaceholder(qint32 Value, const QString& Key)
{
    Q_UNUSED(Value);
    Q_UNUSED(Key);
    return true;
}

void TDatabaseSettingsManager::WritePlaceholder(qint32 Value, const QString& Key)
{
    Q_UNUSED(Value);
    Q_UNUSED(Key);
}

bool TDatabaseSettingsManager::ReadBool(const QString& Name, bool Default, const QString& Key)
{
    const std::optional<QString> text = ReadValue(Name, Key);
    return text ? *text == QLatin1String("1") : Default;
}

QDate TDatabaseSettingsManager::ReadDate(const QString& Name, const QDate& Default, const QString& Key)
{
    const std::optional<QString> text = ReadValue(Name, Key);
    return text ? UsTextToDate(*text) : Default;
}

QDateTime TDatabaseSettingsManager::ReadDateTime(const QString& Name, const QDateTime& Default,
                                                 const QString& Key)
{
    const std::optional<QString> text = ReadValue(Name, Key);
    return text ? UsTextToDateTime(*text) : Default;
}

double TDatabaseSettingsManager::ReadFloat(const QString& Name, double Default, const QString& Key)
{
    const std::optional<QString> text = ReadValue(Name, Key);
    return text ? TextToFloatAnySeparator(*text) : Default;
}

int TDatabaseSettingsManager::ReadInteger(const QString& Name, int Default, const QString& Key)
{
    const std::optional<QString> text = ReadValue(Name, Key);
    return text ? IntegerFromText(*text) : Default;
}

QString TDatabaseSettingsManager::ReadString(const QString& Name, const QString& Default, const QString& Key)
{
    return ReadValue(Name, Key).value_or(Default);
}

QTime TDatabaseSettingsManager::ReadTime(const QString& Name, const QTime& Default, const QString& Key)
{
    const std::optional<QString> text = ReadValue(Name, Key);
    return text ? TimeFromText(*text) : Default;
}

void TDatabaseSettingsManager::WriteBool(const QString& Name, bool Value, const QString& Key)
{
    WriteValue(Name, BoolText(Value), Key);
}

void TDatabaseSettingsManager::WriteDate(const QString& Name, const QDate& Value, const QString& Key)
{
    WriteValue(Name, DateToUsText(Value), Key);
}

void TDatabaseSettingsManager::WriteDateTime(const QString& Name, const QDateTime& Value, const QString& Key)
{
    // The text holds no zone: it is this computer's local time, as it reads back.
    WriteValue(Name, DateTimeToUsText(Value.toLocalTime()), Key);
}

void TDatabaseSettingsManager::WriteFloat(const QString& Name, double Value, const QString& Key)
{
    WriteValue(Name, FloatText(Value), Key);
}

void TDatabaseSettingsManager::WriteInteger(const QString& Name, int Value, const QString& Key)
{
    WriteValue(Name, QString::number(Value), Key);
}

void TDatabaseSettingsManager::WriteString(const QString& Name, const QString& Value, const QString& Key)
{
    WriteValue(Name, Value, Key);
}

void TDatabaseSettingsManager::WriteTime(const QString& Name, const QTime& Value, const QString& Key)
{
    WriteValue(Name, TimeText(Value), Key);
}

// ---- Whole lists and sections ---------------------------------------------------------------------

bool TDatabaseSettingsManager::ReadStrings(QStringList& List, const QString& Key)
{
    return Bracketed(
        [&] {
            List.clear();
            if (!LocateKey(Key))
                return false;
            try {
                TField* values = FCache->FieldByName(ValuesField);
                if (!values->IsNull()) {
                    const QString text = values->AsString();
                    if (text != QLatin1String(" "))
                        List = TextToLines(text);
                }
                return true;
            } catch (const Exception&) {
                return false; // the answer reports the failure
            }
        },
        false);
}

void TDatabaseSettingsManager::WriteStrings(const QStringList& List, const QString& Key)
{
    Bracketed([&] {
        if (!LocateKey(Key))
            throw Exception(QStringLiteral("The settings key \"%1\" could not be opened").arg(Key));
        const QString text = LinesToText(List);
        StoreValuesText(text.isEmpty() ? QStringLiteral(" ") : text);
        // The open key's lines follow the row, so a later value write keeps this list.
        LoadValues();
    });
}

int TDatabaseSettingsManager::ReadSection(QStringList& Names, QStringList* Values, const QString& Key)
{
    try {
        Bracketed(
            [&] {
                if (!LocateKey(Key))
                    return;
                for (const QString& line : std::as_const(FValues)) {
                    const QString name = LineName(line);
                    if (name.isEmpty())
                        continue;
                    Names.append(name);
                    if (Values)
                        Values->append(LineValue(line));
                }
            },
            false);
        return 0;
    } catch (const Exception&) {
        return 1; // the answer reports the failure
    }
}

int TDatabaseSettingsManager::WriteSection(const QStringList& Names, const QStringList* Values,
                                           const QString& Key)
{
    try {
        Bracketed([&] {
            LocateKey(Key);
            for (int i = 0; i < Names.size(); ++i)
                WriteString(Names.at(i), Values ? Values->value(i) : QString(), OpenedSettingsKey);
        });
        return 0;
    } catch (const Exception&) {
        return 1; // the answer reports the failure
    }
}

// ---- Upload ---------------------------------------------------------------------------------------

void TDatabaseSettingsManager::FlushSettings()
{
    std::unique_ptr<TClientDataSet> cache;
    std::optional<QString> saveFailure;
    if (FCache) {
        // A loaded cache is newer than the file. Should it not reach the file, its log is uploaded
        // from memory all the same, and the failure reported after.
        try {
            SaveCacheFile(*FCache);
        } catch (const Exception& error) {
            saveFailure = error.Message();
        }
        cache = std::move(FCache);
        FKeyChanged = true;
    } else {
        cache = LoadCacheFile();
    }
    ApplyChanges(*cache);
    if (saveFailure)
        throw Exception(*saveFailure);
}

void TDatabaseSettingsManager::ApplyChanges(TClientDataSet& Cache)
{
    if (Cache.ChangeCount() == 0)
        return;
    TApplyResult result;
    try {
        FConnection.ApplySettingRows(Cache.Delta(), &result);
    } catch (const Exception&) {
        // What was committed leaves the log; the rest stays in the file for the next start to send.
        try {
            ForgetSentChanges(Cache, result);
        } catch (const Exception&) {
            // The upload's failure is the one to report; the next start sends the log again.
        }
        throw;
    }
    ForgetSentChanges(Cache, result);
}

void TDatabaseSettingsManager::ForgetSentChanges(TClientDataSet& Cache, const TApplyResult& Result)
{
    if (Result.Applied.isEmpty())
        return;
    // The inserted rows keep the codes the database gave them, so a later change in this run finds them.
    Cache.MergeChangeLog(Result);
    SaveCacheFile(Cache);
}
