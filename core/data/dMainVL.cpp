/*
 * Keeps the program's settings and working folders in memory, moves them to and from the settings
 * store, and owns the objects that live as long as the program runs, such as the category tree and
 * the recent lists. One table of setting rows, each with its key, scope, type, default, getter and
 * setter, drives the defaults, the load, the save and the reset, so these four agree on names and
 * ranges. Start must run before the module is used: it applies defaults, then stored values, then
 * makes the objects that read them. ShutDown saves while everything still exists, then takes the
 * objects apart in order of dependence. The cleanup steps choose what to delete by the names the
 * program gives its own files.
 */
#include "dMainVL.h"

#include "EngineVL.h"
#include "FileOp.h"
#include "GenLib.h"
#include "IUiServices.h"
#include "MruLists.h"
#include "SettingMgrDatabaseVL.h"
#include "StrLib.h"
#include "StringResources.h"
#include "UserMgrVL.h"
#include "bClasses.h"
#include "dConnectionVL.h"
#include "engine/EntryFields.h"
#include "uSearchEngineVL.h"
#include "uSystemImageList.h"

#include "dataset/ClientDataSet.h"
#include "shell/FileOperations.h"
#include "system/AppPaths.h"
#include "system/Exceptions.h"

#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>

#include <array>
#include <climits>
#include <iterator>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

TdmMain* dmMain = nullptr;

namespace {
// The settings keys of the catalogue and of the search options.
namespace Keys {
// These paths are where values are looked up at load and written at save; after a change to one,
// values stored under the old path are no longer read.
const QString Folders = u"Settings\\folders"_s;
const QString Entries = u"Settings\\entries"_s;
const QString TrayBar = u"Settings\\Tray bar"_s;
const QString Colours = u"Settings\\Colours"_s;
const QString Html = u"Settings\\HTML"_s;
const QString Clipboard = u"Settings\\Clipboard text handling"_s;
const QString MostUsed = u"Settings\\Most used categories"_s;
const QString TempFiles = u"Settings\\Temp files"_s;
const QString EMail = u"Settings\\eMail"_s;
const QString SearchOptions = u"Settings\\Search options"_s;
} // namespace Keys

// Opens the keys of the catalogue's rows in turn, selecting each row's scope.
class TKeyOpener final
{
public:
    explicit TKeyOpener(ISettingsManager& Settings) : FSettings(Settings) {}
    // Compares only with what it opened itself, so nothing else may select a scope or open a key
    // on the same manager between two calls.
    void Open(TSettingScope Scope, const QString& Key)
    {
        if (FScope != Scope) {
            if (Scope == TSettingScope::ThisUserThisComputer)
                FSettings.UseThisUserThisComputer();
            else
                FSettings.UseThisUserAllComputers();
            // Clearing the key as well forces OpenKey to run again even when the next row names
            // the same path, because that path was opened under the former scope.
            // "Settings\folders" occurs in the catalogue under both scopes.
            FScope = Scope;
            FKey.clear();
        }
        if (FKey != Key) {
            FSettings.OpenKey(Key);
            FKey = Key;
        }
    }

private:
    ISettingsManager& FSettings;
    // Empty until the first Open, so the first row selects its scope whatever scope the manager
    // had before.
    std::optional<TSettingScope> FScope;
    QString FKey;
};

// ---- entry names the program makes in its working folders

bool IsCodeName(QStringView Name)
{
    // Without this test the loop below would accept an empty name, and ".zip" alone would pass as
    // an archive.
    if (Name.isEmpty())
        return false;
    // Compared with the characters 0 to 9 directly, as QChar::isDigit also accepts the digits of
    // other scripts.
    for (const QChar c : Name)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// "12.zip" passes because "12" is left after the last four characters go. The ending is tested
// first, which also guarantees the four characters that chopped needs; the test is case-sensitive,
// so "12.ZIP" fails.
bool IsCodeZipName(QStringView Name)
{
    return Name.endsWith(u".zip") && IsCodeName(Name.chopped(4));
}

// The entries of Folder (as lstat sees them); none when it cannot be read or is not absolute.
QList<ShellFiles::TFolderEntry> EntriesOf(const QString& Folder)
{
    QList<ShellFiles::TFolderEntry> entries;
    // An unset or relative folder is not read at all, so it cannot be taken relative to the
    // current directory. After a failed read the list is emptied, so that the cleanup steps do not
    // act on part of a listing.
    if (QDir::isAbsolutePath(Folder) && !ShellFiles::ReadFolder(StripTrailingBackslash(Folder), entries))
        entries.clear();
    return entries;
}

// Refuses only the kind Other: a plain file named with digits passes as well. A caller that needs
// a real folder must test the kind itself, as CleanupMailFolder does.
bool IsEntryFolder(const ShellFiles::TFolderEntry& Entry)
{
    return IsCodeName(Entry.Name) && Entry.Kind != ShellFiles::TEntryKind::Other;
}

// A folder that happens to be called "12.zip" is refused, so it is not deleted as an archive.
bool IsEntryZip(const ShellFiles::TFolderEntry& Entry)
{
    return IsCodeZipName(Entry.Name) && Entry.Kind != ShellFiles::TEntryKind::Folder;
}

// "<code>.zip." and six letters or digits: the temporary file an archive (libzip) or a blob written out
// (QSaveFile) is made in before it takes its name.
bool IsEntryZipTemporary(const ShellFiles::TFolderEntry& Entry)
{
    const QStringView name(Entry.Name);
    // For "12.zip.aB3x9Z" the last dot is at 6 and the size is 13, so 13 - 6 - 1 = 6 characters
    // follow it, and the part before it, "12.zip", must itself be an archive name.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || name.size() - dot - 1 != 6 || Entry.Kind != ShellFiles::TEntryKind::File ||
        !IsCodeZipName(name.left(dot)))
        return false;
    for (const QChar c : name.mid(dot + 1))
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

// The cleanup steps delete top-level entries through here, so they share one set of flags. Nothing
// is returned: the loops do not learn whether an entry went, and what stays can be found again by
// a later cleanup.
void DeleteEntry(const QString& Folder, const QString& Name)
{
    ShellDeleteFile(Folder, Name, false, true, false);
}

// ---- HTML colours

// Six characters: a shorter text padded with leading zeros, a longer one cut to its last six.
QString SixCharacters(const QString& Value)
{
    // "FF" becomes "000000FF" and then "0000FF"; "#A1B2C3" loses its first character and becomes
    // "A1B2C3". The characters are not checked here, which is the task of IsSixHexDigits.
    return Value.size() == 6 ? Value : QString(u"000000"_s + Value).right(6);
}

bool IsSixHexDigits(const QString& Value)
{
    if (Value.size() != 6)
        return false;
    // Both letter cases pass, and the text is kept in the case it came in.
    for (const QChar c : Value)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// Turns RRGGBB into BBGGRR and back, being its own inverse: "FF8000" gives "0080FF", and that
// gives "FF8000" again. The text must already have six characters, since the pairs are taken at
// fixed positions.
QString ReverseBytePairs(const QString& Six)
{
    return Six.mid(4, 2) + Six.mid(2, 2) + Six.mid(0, 2);
}

// ---- colour-scheme clients

void TellClientsBelow(QObject* Object)
{
    // A guarded copy of the child list, because a client that applies the scheme may add or
    // destroy children; walking the live list would then break, and a destroyed child shows up
    // here as null.
    QList<QPointer<QObject>> children;
    for (QObject* child : Object->children())
        children.append(child);
    for (const QPointer<QObject>& child : children) {
        if (!child)
            continue;
        if (auto* client = dynamic_cast<IColourSchemeClient*>(child.data()))
            client->ApplyColourScheme(); // it tells the clients inside it
        else
            TellClientsBelow(child);
    }
}

// The topmost objects above Roots, each once, in the order met.
QList<QPointer<QObject>> TopObjects(const QObjectList& Roots)
{
    QList<QPointer<QObject>> tops;
    // The set answers whether a top was met before, while the list keeps the order. Two roots
    // inside one window climb to the same top, which is then told once.
    QSet<QObject*> seen;
    for (QObject* root : Roots) {
        if (!root)
            continue;
        QObject* top = root;
        while (top->parent())
            top = top->parent();
        if (!seen.contains(top)) {
            seen.insert(top);
            tops.append(top);
        }
    }
    return tops;
}
} // namespace

// ---- colour schemes --------------------------------------------------------------------------------

const TColourScheme& ColourSchemeColours(int Scheme)
{
    // Built once, on the first call, and kept until the program ends, so the references handed out
    // stay valid.
    static const std::array<TColourScheme, ColourSchemeCount> schemes = [] {
        // Values as BBGGRR (the low byte is red).
        TColourScheme dusk{0xD8E9EB, 0x6B6945, 0xF0FBFF, 0xC3B9AF, 0,        0x7A3F0E, 0x000000, 0x6B6945,
                           0x000080, 0xC66931, 0xEFD3C6, 0x5555FF, 0xD2D2FF, 0xFF0000, 0,        0xFFBBBB};
        TColourScheme simple{0xD8E9EB, 0x000000, 0xF0FBFF, 0xCCCBCA, 0xF0FBFF, 0x000000, 0x000000, 0x808000,
                             0x000080, 0x800000, 0xCFCFCD, 0x5555FF, 0xD2D2FF, 0xFF0000, 0,        0xFFBBBB};
        TColourScheme dawn{0xD8E9EB, 0x36365C, 0xF0FBFF, 0xB0B4CC, 0xF0FBFF, 0x2C3E7A, 0x000000, 0x555591,
                           0x000080, 0x5555FF, 0xD2D2FF, 0xC66931, 0xEFD3C6, 0x0000FF, 0,        0xB3B3FF};
        TColourScheme gold{0xD8E9EB, 0x000000, 0xF0FBFF, 0xBADFE3, 0xCDF6FA, 0x475052, 0x475052, 0x7C898A,
                           0x77878A, 0x7C898A, 0xCDF6FA, 0x7C898A, 0xB5F3FA, 0x56B0F6, 0,        0xE8F3F4};
        // The end of this scheme's highlight is computed from its start, so changing the start
        // colour moves both.
        dusk.FColourHighlightEnd = LightenColor(dusk.FColourHighlightStart, 40);
        std::array<TColourScheme, ColourSchemeCount> all{dusk, simple, dawn, gold};
        // The splitter button takes the form background in each scheme, replacing whatever the
        // lists above give for it.
        for (TColourScheme& s : all)
            s.FColourSplitterButton = s.FColourFormBackground;
        return all;
    }();
    // A negative or too large number gives the first scheme, so the index stays inside the array.
    return schemes[size_t(Scheme >= 0 && Scheme < ColourSchemeCount ? Scheme : 0)];
}

// Tells only what lies below Form, not Form itself. SetColourScheme calls this for topmost objects
// that are not clients; those that are get told directly.
void ApplyColourSchemeToForm(QObject* Form)
{
    if (Form)
        TellClientsBelow(Form);
}

// ---- search options --------------------------------------------------------------------------------

namespace {
// The stored search-in flags: value name, bit and default.
struct TSearchInSetting
{
    QString Name;
    // A bit number, not a mask: SetSearchIn shifts 1 by it.
    int Field;
    bool Default;
};

// Loading and saving both walk this table, so a flag is read back under the name it was written
// with. A new flag needs a row here, or it is not kept between runs.
const QList<TSearchInSetting>& SearchInSettings()
{
    static const QList<TSearchInSetting> settings{
        {u"Search in titles"_s, TVeltraneSearchOptions::siTitles, true},
        {u"Search in keywords"_s, TVeltraneSearchOptions::siKeywords, true},
        {u"Search in comments"_s, TVeltraneSearchOptions::siComments, true},
        {u"Search in file names"_s, TVeltraneSearchOptions::siFileNames, true},
        {u"Search in source"_s, TVeltraneSearchOptions::siSource, false},
        {u"Search in category names"_s, TVeltraneSearchOptions::siCategoryNames, true},
    };
    return settings;
}

const QString SearchAllCategories = u"Search all categories"_s;
const QString CategoryFilterList = u"Category filter list"_s;
const QString IncludeSubcategories = u"Include subcategories"_s;
const QString SearchInDateRange = u"Search in date range"_s;
const QString SearchFromDate = u"Search from date"_s;
const QString SearchToDate = u"Search to date"_s;
// Used when no date is stored. The date range is off by default, yet both dates still go into each
// search request, next to the flag that says whether they count.
const QDate DefaultFromDate(1950, 1, 1);
const QDate DefaultToDate(2078, 12, 31);
} // namespace

bool TVeltraneSearchOptions::GetSearchIn(int Field) const
{
    // Any number outside siTitles to siSource reads the category-names flag, whereas SetSearchIn
    // ignores numbers outside its range.
    const int bit = Field >= siTitles && Field <= siSource ? Field : siCategoryNames;
    return (FSearchIn >> bit) & 1;
}

void TVeltraneSearchOptions::SetSearchIn(int Field, bool Value)
{
    if (Field < siTitles || Field > siCategoryNames)
        return;
    // Field 2 gives the mask 4: setting ORs it in, clearing ANDs with its complement. The casts
    // bring the result back to eight bits after the promotion to int, so a bit number above 7
    // would be lost.
    const quint8 mask = quint8(1u << Field);
    FSearchIn = Value ? quint8(FSearchIn | mask) : quint8(FSearchIn & ~mask);
}

QString TVeltraneSearchOptions::GetCategoryListText() const
{
    return IntListToCommaText(FCategories);
}

void TVeltraneSearchOptions::SetCategoryListText(const QString& Text)
{
    CommaTextToIntList(Text, FCategories);
}

// The chosen codes, with the codes of all categories below them when subcategories are included.
// With 5 and 7 below 3, the choice {3, 5} gives 3 first and then 5 and 7 once each.
QString TVeltraneSearchOptions::GetSearchCategoryListText(const TCategories* Tree) const
{
    // The list goes out as chosen here; duplicates are removed only on the path below.
    if (!FIncludeSubcategories)
        return GetCategoryListText();
    QList<int> codes;
    // Remembers what is already in the list, as a category may be chosen itself and also lie below
    // another chosen one.
    QSet<int> listed;
    const auto add = [&](int Code) {
        if (!listed.contains(Code)) {
            listed.insert(Code);
            codes.append(Code);
        }
    };
    for (const int code : FCategories) {
        add(code);
        // A code that the tree does not know, or any code when there is no tree, stays in the list
        // but brings no subcategories.
        const TCategory* category = Tree ? Tree->FindByCode(code) : nullptr;
        if (!category)
            continue;
        TCateroryRecursiveIterator below(category->Children());
        for (below.First(); !below.IsDone(); below.Next())
            add(below.CurrentItem()->Code());
    }
    return IntListToCommaText(codes);
}

QVariantList TVeltraneSearchOptions::BuildSearchRequest(const TCategories* Tree) const
{
    // The values have no names in the request and are told apart by position alone, so whoever
    // reads it must follow the same order. Inserting a value here shifts all those after it.
    QVariantList request{FCustomSelect,
                         FCustomFrom,
                         FCustomWhere,
                         FCustomTail,
                         FKeys,
                         int(FKeysOperator),
                         GetSearchCategoryListText(Tree),
                         FIncludeSubcategories,
                         FSearchAllCategories};
    // Goes by the numeric order of the flag constants, not by the order of the rows in
    // SearchInSettings.
    for (int field = siTitles; field <= siCategoryNames; ++field)
        request.append(GetSearchIn(field));
    request.append(FSearchInDateRange);
    // Both dates are sent as the start of their day. For the to date this means that a moment
    // later on that same day is greater than the value sent.
    request.append(FFromDate.startOfDay());
    request.append(FToDate.startOfDay());
    // Wrapped in a QVariant so that the parameters stay one last element of the request instead of
    // being appended to it item by item.
    request.append(QVariant(FCustomParameters));
    return request;
}

void TVeltraneSearchOptions::LoadFromSettings(ISettingsManager& Settings)
{
    // Opens its key in whatever scope is selected, so the caller selects the scope first;
    // LoadAppSettings and SaveAppSettings choose this user on all computers.
    Settings.OpenKey(Keys::SearchOptions);
    FSearchAllCategories = Settings.ReadBool(SearchAllCategories, true, OpenedSettingsKey);
    SetCategoryListText(Settings.ReadString(CategoryFilterList, QString(), OpenedSettingsKey));
    FIncludeSubcategories = Settings.ReadBool(IncludeSubcategories, true, OpenedSettingsKey);
    for (const TSearchInSetting& s : SearchInSettings())
        SetSearchIn(s.Field, Settings.ReadBool(s.Name, s.Default, OpenedSettingsKey));
    FSearchInDateRange = Settings.ReadBool(SearchInDateRange, false, OpenedSettingsKey);
    FFromDate = Settings.ReadDate(SearchFromDate, DefaultFromDate, OpenedSettingsKey);
    FToDate = Settings.ReadDate(SearchToDate, DefaultToDate, OpenedSettingsKey);
}

// Writes the same names as LoadFromSettings reads; a value added to one must be added to the
// other.
void TVeltraneSearchOptions::SaveToSettings(ISettingsManager& Settings) const
{
    Settings.OpenKey(Keys::SearchOptions);
    Settings.WriteBool(SearchAllCategories, FSearchAllCategories, OpenedSettingsKey);
    Settings.WriteString(CategoryFilterList, GetCategoryListText(), OpenedSettingsKey);
    Settings.WriteBool(IncludeSubcategories, FIncludeSubcategories, OpenedSettingsKey);
    for (const TSearchInSetting& s : SearchInSettings())
        Settings.WriteBool(s.Name, GetSearchIn(s.Field), OpenedSettingsKey);
    Settings.WriteBool(SearchInDateRange, FSearchInDateRange, OpenedSettingsKey);
    Settings.WriteDate(SearchFromDate, FFromDate, OpenedSettingsKey);
    Settings.WriteDate(SearchToDate, FToDate, OpenedSettingsKey);
}

// ---- the catalogue ---------------------------------------------------------------------------------

namespace {
using TScope = TSettingScope;
using TGetter = std::function<QVariant(const TdmMain&)>;
using TSetter = std::function<void(TdmMain&, const QVariant&)>;

// The base of the rows below: scope for all computers and a fixed default. Range, saving and reset
// keep the defaults of TAppSettingDef until a wrapper such as Ranged or NotReset changes them.
TAppSettingDef Setting(const QString& Key, const QString& Name, TSettingType Type, const QVariant& Default,
                       TGetter Get, TSetter Set)
{
    TAppSettingDef d;
    d.Key = Key;
    d.Name = Name;
    d.Scope = TScope::ThisUserAllComputers;
    d.Type = Type;
    // A default is a function because some rows, the folders, must work theirs out when it is
    // asked for; here it just returns the fixed value.
    d.Default = [Default] { return Default; };
    d.Get = std::move(Get);
    d.Set = std::move(Set);
    return d;
}

// Reads and writes the field directly, without a signal or a check. A setting whose change must be
// announced goes through Setting with the module's own setter instead.
TAppSettingDef BoolSetting(const QString& Key, const QString& Name, bool Default, bool TdmMain::*Field)
{
    return Setting(
        Key, Name, TSettingType::Boolean, Default, [Field](const TdmMain& m) { return QVariant(m.*Field); },
        [Field](TdmMain& m, const QVariant& v) { m.*Field = v.toBool(); });
}

// Min and Max are both allowed values. Byte makes LoadAppSettings keep only the low eight bits
// before it tests the range.
TAppSettingDef Ranged(TAppSettingDef Setting, int Min, int Max, bool Byte)
{
    Setting.Min = Min;
    Setting.Max = Max;
    Setting.Byte = Byte;
    return Setting;
}

TAppSettingDef ByteSetting(const QString& Key, const QString& Name, int Default, int Min, int Max,
                           quint8 TdmMain::*Field)
{
    // The setter's cast to quint8 cuts silently, so the limits given to a row must lie within 0 to
    // 255.
    return Ranged(Setting(
                      Key, Name, TSettingType::Integer, Default,
                      [Field](const TdmMain& m) { return QVariant(int(m.*Field)); },
                      [Field](TdmMain& m, const QVariant& v) { m.*Field = quint8(v.toInt()); }),
                  Min, Max, true);
}

TAppSettingDef IntegerSetting(const QString& Key, const QString& Name, int Default, int Min, int Max,
                              int TdmMain::*Field)
{
    return Ranged(Setting(
                      Key, Name, TSettingType::Integer, Default,
                      [Field](const TdmMain& m) { return QVariant(m.*Field); },
                      [Field](TdmMain& m, const QVariant& v) { m.*Field = v.toInt(); }),
                  Min, Max, false);
}

TAppSettingDef StringSetting(const QString& Key, const QString& Name, const QString& Default,
                             QString TdmMain::*Field)
{
    return Setting(
        Key, Name, TSettingType::String, Default, [Field](const TdmMain& m) { return QVariant(m.*Field); },
        [Field](TdmMain& m, const QVariant& v) { m.*Field = v.toString(); });
}

// A folder setting, through SetFolder; never reset.
TAppSettingDef FolderSetting(const QString& Key, const QString& Name, TScope Scope,
                             std::function<QString()> Default, TAppFolder Which, bool Saved)
{
    // The invalid default passed here is a placeholder, replaced below by one computed on demand.
    TAppSettingDef d = Setting(
        Key, Name, TSettingType::String, QVariant(),
        [Which](const TdmMain& m) { return QVariant(m.Folder(Which)); },
        [Which](TdmMain& m, const QVariant& v) { m.SetFolder(Which, v.toString()); });
    d.Scope = Scope;
    d.Default = [Default = std::move(Default)] { return QVariant(Default()); };
    // A row that is not saved is still read at load, so a value already in the store takes effect;
    // it is just not written back.
    d.Saved = Saved;
    d.Reset = false;
    return d;
}

// A working folder: per user and computer, by default a folder of the data folder.
TAppSettingDef WorkingFolder(const QString& Name, QLatin1String SubFolder, TAppFolder Which, bool Saved)
{
    // The data folder is asked for when the default is needed, not when the table is built.
    // SubFolder does not own its characters, so it must refer to text that lasts as long as the
    // table.
    return FolderSetting(
        Keys::Folders, Name, TScope::ThisUserThisComputer,
        [SubFolder]() -> QString { return AppPaths::DataFolder() + u'/' + SubFolder; }, Which, Saved);
}

// For values that only the user can supply, such as the mail address: going back to defaults
// leaves them as they are.
TAppSettingDef NotReset(TAppSettingDef Setting)
{
    Setting.Reset = false;
    return Setting;
}
} // namespace

const QList<TAppSettingDef>& AppSettingsCatalogue()
{
    // Built on the first call and shared from then on. Rows with the same key stand together,
    // which spares TKeyOpener from opening keys again and again.
    static const QList<TAppSettingDef> catalogue = [] {
        QList<TAppSettingDef> c;
        // The last argument is Saved: the compression and mail folders are read from the store but
        // not written to it, while the other three are.
        c << WorkingFolder(u"Compression folder"_s, AppPaths::CompressionFolderName, TAppFolder::Compression,
                           false)
          << WorkingFolder(AppSettingNames::ExtractFolder, AppPaths::ExtractFolderName, TAppFolder::Extract,
                           true)
          << WorkingFolder(AppSettingNames::MonitoredFolder, AppPaths::MonitoredFolderName,
                           TAppFolder::Monitored, true)
          << WorkingFolder(u"Mail folder"_s, AppPaths::MailFolderName, TAppFolder::Mail, false)
          << WorkingFolder(AppSettingNames::ExportFolder, AppPaths::ExportFolderName, TAppFolder::Export,
                           true);

        c << BoolSetting(Keys::Entries, AppSettingNames::AutoEditAddedFiles, false,
                         &TdmMain::FAutoEditEntriesIfFilesAdded)
          << BoolSetting(Keys::Entries, AppSettingNames::AutoEditMerged, false,
                         &TdmMain::FAutoEditMergedEntries)
          << BoolSetting(Keys::Entries, u"Auto expand search entries"_s, false,
                         &TdmMain::FAutoExpandSearchEntries)
          << ByteSetting(Keys::Entries, AppSettingNames::MultipleAction, 1, 0, 2,
                         &TdmMain::FMultipleFileEntryAction)
          << ByteSetting(Keys::Entries, AppSettingNames::SingleAction, 0, 0, 2,
                         &TdmMain::FSingleFileEntryAction)
          << ByteSetting(Keys::Entries, u"Entries sort order"_s, TdmMain::DefaultEntriesSortOrder, 0, 3,
                         &TdmMain::FEntriesSortOrder)
          << BoolSetting(Keys::Entries, AppSettingNames::EditMultiple, false, &TdmMain::FEditMultipleEntries)
          << BoolSetting(Keys::Entries, AppSettingNames::AllowAnyFileSize, false, &TdmMain::FAllowAnyFileSize)
          << BoolSetting(Keys::Entries, AppSettingNames::PersistentSelection, true,
                         &TdmMain::FPersistentEntrySelection);

        // Its range covers the whole byte, so no stored number is turned down once the low eight
        // bits are taken.
        TAppSettingDef folderView =
            ByteSetting(Keys::Folders, u"Folder view"_s, 0, 0, 255, &TdmMain::FFolderView);
        folderView.SavedValue = 0; // large icons last for one run only
        c << BoolSetting(Keys::Folders, AppSettingNames::AutoSelectAddedFiles, true,
                         &TdmMain::FAutoSelectAddedFiles)
          << folderView;

        // These two go through their setters, so that loading, resetting and a database restore
        // also tell whoever listens to the signals.
        c << Setting(
                 Keys::TrayBar, AppSettingNames::ShowTrayIcon, TSettingType::Boolean, true,
                 [](const TdmMain& m) { return QVariant(m.ShowTrayIcon()); },
                 [](TdmMain& m, const QVariant& v) { m.SetShowTrayIcon(v.toBool()); })
          << Setting(
                 Keys::TrayBar, AppSettingNames::NotifyMonitored, TSettingType::Boolean, true,
                 [](const TdmMain& m) { return QVariant(m.NotifyMonitoredFolderChanges()); },
                 [](TdmMain& m, const QVariant& v) { m.SetNotifyMonitoredFolderChanges(v.toBool()); })
          << BoolSetting(Keys::TrayBar, AppSettingNames::NotifyEntries, true, &TdmMain::FNotifyEntryChanges);

        // The upper limit follows ColourSchemeCount, so a stored number without a scheme falls
        // back to 0 at load.
        c << Ranged(Setting(
                        Keys::Colours, AppSettingNames::ColourScheme, TSettingType::Integer, 0,
                        [](const TdmMain& m) { return QVariant(int(m.ColourScheme())); },
                        [](TdmMain& m, const QVariant& v) { m.SetColourScheme(quint8(v.toInt())); }),
                    0, ColourSchemeCount - 1, true);

        // The setter normalises the text, so a stored value that is no colour ends up as "FFFFFF".
        c << Setting(
                 Keys::Html, AppSettingNames::HtmlBackground, TSettingType::String, u"FFFFFF"_s,
                 [](const TdmMain& m) { return QVariant(m.HtmlBackgroundColor()); },
                 [](TdmMain& m, const QVariant& v) { m.SetHtmlBackgroundColor(v.toString()); })
          << BoolSetting(Keys::Html, AppSettingNames::StoreCharset, false, &TdmMain::FStoreCharsetInHtml)
          << StringSetting(Keys::Html, AppSettingNames::HtmlCharset, u"iso-8859-1"_s, &TdmMain::FHtmlCharset);

        // The range starts at 1, so a stored 0 is replaced by the default 1.
        c << ByteSetting(Keys::Clipboard, AppSettingNames::TextHandling, 1, 1, 4,
                         &TdmMain::FClipboardTextHandling)
          << ByteSetting(Keys::Clipboard, AppSettingNames::OnDropAction, 0, 0, 1, &TdmMain::FOnDropAction);

        // At least one most-used category is shown, since the count has a minimum of 1 and a
        // stored 0 or negative number gives 4.
        c << BoolSetting(Keys::MostUsed, AppSettingNames::ShowMostUsedFirst, true,
                         &TdmMain::FShowMostUsedCategoriesFirst)
          << IntegerSetting(Keys::MostUsed, AppSettingNames::MostUsedShown, 4, 1, INT_MAX,
                            &TdmMain::FMostUsedCategoriesShown)
          << ByteSetting(Keys::MostUsed, AppSettingNames::MostUsedMethod, 0, 0, 255,
                         &TdmMain::FMostUsedCategoriesMethod);

        // 2 cleans the extraction folder at start, 0 and 1 clean it at shut-down. A number above 2
        // passes the range and cleans at neither point.
        c << ByteSetting(Keys::TempFiles, AppSettingNames::Cleanup, 2, 0, 255,
                         &TdmMain::FCleanupTemporaryFiles);

        // Backups go to the home folder until the user chooses another.
        c << NotReset(StringSetting(Keys::EMail, AppSettingNames::MailAddress,
                                    StringResources::SEnterYourEmailAddress(), &TdmMain::FMailAddress))
          << NotReset(
                 StringSetting(Keys::EMail, AppSettingNames::MailHost, QString(), &TdmMain::FMailSmtpHost))
          << IntegerSetting(Keys::EMail, AppSettingNames::MailSizeLimit, 1024, INT_MIN, INT_MAX,
                            &TdmMain::FMailSizeLimit)
          << BoolSetting(Keys::EMail, AppSettingNames::MailAsZip, true, &TdmMain::FMailAsZip)
          << FolderSetting(
                 Keys::EMail, u"Backup folder"_s, TScope::ThisUserAllComputers,
                 [] { return QDir::homePath(); }, TAppFolder::Backup, true);
        return c;
    }();
    return catalogue;
}

// ---- TdmMain ---------------------------------------------------------------------------------------

TdmMain::TdmMain(TdmConnection& Connection, TdmDB& Storage, TdmMainHooks Hooks, QObject* Parent)
    : QObject(Parent), FConnection(Connection), FStorage(Storage), FHooks(std::move(Hooks)),
      FColours(ColourSchemeColours(0)), FSearchOptions(std::make_unique<TVeltraneSearchOptions>()),
      FCurrentUser(std::make_unique<TUser>()),
      FMRUProvider(std::make_shared<TMRUListProvider>(FConnection, FColours, *FCurrentUser))
{
    setObjectName(u"dmMain"_s);
    try {
        // The hook can supply another store. Without it the settings live in the database behind
        // the connection, under the current user.
        FSettingsStore = FHooks.CreateSettingsStore
                             ? FHooks.CreateSettingsStore(*FCurrentUser, FConnection)
                             : std::make_shared<TDatabaseSettingsManager>(*FCurrentUser, FConnection);
    } catch (...) {
        FSettingsStoreFailure = std::current_exception(); // Start raises it in its place
    }
}

TdmMain::~TdmMain()
{
    // Does nothing when ShutDown was already called. It must come before the resets below, because
    // it still writes settings through the store.
    ShutDown();
    // Last-resort guard of each step: a failing one never skips the others nor leaves the destructor.
    const auto guarded = [](auto&& Step) noexcept {
        try {
            Step();
        } catch (...) {
        }
    };
    guarded([this] { FCurrentUser.reset(); });
    // The MRU-list provider goes first, the settings store last.
    guarded([this] { FMRUProvider.reset(); });
    guarded([this] { FSettingsStore.reset(); });
}

ISettingsManager& TdmMain::Store() const
{
    // Reached when the constructor could not create the store. UploadSettings passes the exception
    // on to its caller, while ShutDown swallows it step by step.
    if (!FSettingsStore)
        throw Exception(u"The settings store does not exist."_s);
    return *FSettingsStore;
}

void TdmMain::Start()
{
    // Set first and cleared again in the handler below. ShutDown saves settings only while it is
    // true, so a start that failed half-way does not write defaults over the user's stored values.
    FInitialized = true;
    try {
        // Comes before the store is needed, so that the fields hold usable values even when the
        // start fails on the next lines.
        for (const TAppSettingDef& setting : AppSettingsCatalogue())
            setting.Set(*this, setting.Default());
        if (FSettingsStoreFailure)
            std::rethrow_exception(FSettingsStoreFailure);
        connect(&FConnection, &TdmConnection::DatabaseRestored, this, &TdmMain::DatabaseRestored);
        // A backup copies the database, so settings still held in memory must be written first.
        // The callback holds this module and is taken back in ShutDown.
        FConnection.SetBeforeBackup([this] { UploadSettings(); });
        // The cleanup steps below need the folder paths and the cleanup choice that this loads.
        LoadAppSettings();
        LoadSystemImageLists();
        CleanupLeftovers();
        // Runs before the entry manager exists, so no open entry can have files in the extraction
        // folder yet.
        if (FCleanupTemporaryFiles == 2)
            CleanupTempFiles();
        FEntryManager = std::make_unique<TEntryManager>(*this);
        FMostUsedCategories = std::make_unique<TMostUsedCategories>(*this);
        // The hook may hand over a tree that is already loaded. When it is missing or returns
        // nothing, the tree is read from the database here.
        if (FHooks.LoadedCategories)
            FCategories = FHooks.LoadedCategories();
        if (!FCategories) {
            FCategories = std::make_unique<TCategories>(&FConnection);
            FCategories->Load(0, nullptr);
        }
        // The list is tested on each call because ShutDown destroys it before the tree, and the
        // tree may outlive it.
        FCategories->OnDeleting = [this](const TCategory& Category) {
            if (FMostUsedCategories)
                FMostUsedCategories->RemoveCategory(Category.Code());
        };
        FMostUsedCategories->Load();
        FEventAssistant = std::make_unique<TEventAssistant>(*this);
        FSourceMRU = std::make_unique<TMRUList>(u"source"_s);
        FKeywordsMRU = std::make_unique<TMRUList>(u"keywords"_s);
        FRecentSearchesMRU = std::make_unique<TMRUList>(u"Recent searches"_s);
    } catch (const std::exception& error) {
        // Whatever failed (the database, a stored value that does not convert), the program ends at
        // once; what was made stays until the module goes. The reason names the file it concerns.
        FInitialized = false;
        FInitializationError = MessageOf(error);
        // The file name is put in front only for database errors whose text lacks it. Both
        // spellings are looked for, as the message may hold the path with native separators or
        // with forward slashes.
        const QString database = QDir::toNativeSeparators(FConnection.DatabaseFileName());
        if (dynamic_cast<const EDatabaseError*>(&error) && !FInitializationError.contains(database) &&
            !FInitializationError.contains(FConnection.DatabaseFileName()))
            FInitializationError = database + u": "_s + FInitializationError;
    }
}

void TdmMain::UploadSettings()
{
    // After a restore the list in memory still stems from the database as it was before; saving it
    // would overwrite the restored one.
    if (FMostUsedCategories && !FDatabaseRestored)
        FMostUsedCategories->SaveRecent();
    SaveAppSettings();
    // Flushed at once, because the backup that called this begins when it returns.
    Store().FlushSettings();
}

void TdmMain::ShutDown() noexcept
{
    // The destructor calls this again after an explicit call; the flag turns the second run into
    // nothing.
    if (std::exchange(FShutDown, true))
        return;
    // Last-resort guard of each shut-down step: a failing one never skips the others nor leaves the
    // destructor.
    const auto guarded = [](auto&& Step) noexcept {
        try {
            Step();
        } catch (...) {
        }
    };
    // The callback refers to this module, so it is removed before anything goes; a later backup
    // would otherwise call into a module taken apart.
    FConnection.SetBeforeBackup({});
    if (FInitialized) {
        // The counterpart of the test for 2 in Start: 0 and 1 clean up here.
        if (FCleanupTemporaryFiles < 2)
            guarded([this] { CleanupTempFiles(); });
        guarded([this] { CleanupMailFolder(); });
        // A step of its own, so that a failure to save this list does not keep the settings below
        // from being saved.
        guarded([this] {
            if (FMostUsedCategories && !FDatabaseRestored)
                FMostUsedCategories->SaveRecent();
        });
        guarded([this] { SaveAppSettings(); });
        guarded([this] { Store().FlushSettings(); });
    }
    // Only after the cleanup above, which still deletes inside the working folders.
    guarded([] { ShellFiles::SetWorkingFolders({}); });
    // The open entries and their editors go before the tree their categories are in.
    guarded([this] { FEntryManager.reset(); });
    guarded([this] { FEventAssistant.reset(); });
    // Goes before the tree, whose OnDeleting handler then finds no list and does nothing.
    guarded([this] { FMostUsedCategories.reset(); });
    guarded([this] { FCategories.reset(); });
    guarded([this] {
        FSourceMRU.reset();
        FKeywordsMRU.reset();
        FRecentSearchesMRU.reset();
    });
    // Both lists were made from FSystemImages, so they go before it.
    guarded([this] {
        FilSmall.reset();
        FilLarge.reset();
        FSystemImages.reset();
    });
    // Must stay behind SaveAppSettings, which writes the search options through this pointer.
    guarded([this] { FSearchOptions.reset(); });
}

void TdmMain::DatabaseRestored()
{
    // Set before the reload, so it holds even when that fails, and not cleared again: for the rest
    // of the run the most-used list is not saved.
    FDatabaseRestored = true;
    try {
        // Only the database store keeps downloaded values that need fetching again; one supplied
        // by the hook is simply read anew below.
        if (auto* store = dynamic_cast<TDatabaseSettingsManager*>(FSettingsStore.get()))
            store->DownloadAgain();
        LoadAppSettings();
    } catch (const Exception& error) {
        UiServices().MessageDlg(error.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    }
}

void TdmMain::LoadAppSettings()
{
    ISettingsManager& store = Store();
    InSettingsUpdate(store, [&] {
        TKeyOpener keys(store);
        for (const TAppSettingDef& setting : AppSettingsCatalogue()) {
            keys.Open(setting.Scope, setting.Key);
            // Asked for on each load, even when a value is stored, as it is both the answer for a
            // missing value and the substitute for one out of range.
            const QVariant fallback = setting.Default();
            QVariant value;
            switch (setting.Type) {
            case TSettingType::Boolean:
                value = store.ReadBool(setting.Name, fallback.toBool(), OpenedSettingsKey);
                break;
            case TSettingType::Integer: {
                int number = store.ReadInteger(setting.Name, fallback.toInt(), OpenedSettingsKey);
                // With a range of 0 to 2, a stored 258 becomes 2 and is accepted, while -1 becomes
                // 255 and is refused by the test below.
                if (setting.Byte)
                    number &= 0xFF;
                // A number out of range is replaced by the default, not moved to the nearest
                // limit: 9 in a range of 1 to 4 with default 1 gives 1.
                value = number < setting.Min || number > setting.Max ? fallback.toInt() : number;
                break;
            }
            case TSettingType::String:
                value = store.ReadString(setting.Name, fallback.toString(), OpenedSettingsKey);
                break;
            }
            // Goes through the row's setter, so a load has the same effects as a change by the
            // user, signals included.
            setting.Set(*this, value);
        }
        // Made once all paths are loaded, so that no default folder is created which a stored path
        // then replaces. The backup folder is not among them.
        for (const TAppFolder folder : {TAppFolder::Compression, TAppFolder::Extract, TAppFolder::Mail,
                                        TAppFolder::Monitored, TAppFolder::Export})
            ShellFiles::MakeFolder(Folder(folder)); // one that cannot be made stays missing
        // Selected outright, so the search options do not depend on the scope of the last row.
        // They open their own key, which the opener does not notice, so it must not be used after
        // this.
        store.UseThisUserAllComputers();
        FSearchOptions->LoadFromSettings(store);
    });
}

void TdmMain::SaveAppSettings()
{
    ISettingsManager& store = Store();
    InSettingsUpdate(store, [&] {
        TKeyOpener keys(store);
        for (const TAppSettingDef& setting : AppSettingsCatalogue()) {
            // What the store already holds for such a row stays untouched.
            if (!setting.Saved)
                continue;
            keys.Open(setting.Scope, setting.Key);
            // A valid SavedValue wins over the current one, which is how the folder view is
            // written as 0 whatever view is in use.
            const QVariant value = setting.SavedValue.isValid() ? setting.SavedValue : setting.Get(*this);
            switch (setting.Type) {
            case TSettingType::Boolean:
                store.WriteBool(setting.Name, value.toBool(), OpenedSettingsKey);
                break;
            case TSettingType::Integer:
                store.WriteInteger(setting.Name, value.toInt(), OpenedSettingsKey);
                break;
            case TSettingType::String:
                store.WriteString(setting.Name, value.toString(), OpenedSettingsKey);
                break;
            }
        }
        store.UseThisUserAllComputers();
        FSearchOptions->SaveToSettings(store);
    });
}

void TdmMain::ResetAppSettings()
{
    // Changes memory only; the store follows at the next save. Folders, the mail address and the
    // mail host keep their values.
    for (const TAppSettingDef& setting : AppSettingsCatalogue())
        if (setting.Reset)
            setting.Set(*this, setting.Default());
    // The one search option that is reset here; the chosen categories, the flags and the dates
    // stay.
    FSearchOptions->FSearchAllCategories = true;
}

QString& TdmMain::FolderField(TAppFolder Which)
{
    switch (Which) {
    case TAppFolder::Compression:
        return FCompressionFolder;
    case TAppFolder::Extract:
        return FExtractFolder;
    case TAppFolder::Monitored:
        return FMonitoredFolder;
    case TAppFolder::Mail:
        return FMailFolder;
    case TAppFolder::Export:
        return FExportFolder;
    case TAppFolder::Backup:
        // Backup leaves the switch to share the final return, which also gives every path a
        // reference to return. With no default label, a compiler can warn about a folder missing
        // here.
        break;
    }
    return FBackupFolder;
}

const QString& TdmMain::Folder(TAppFolder Which) const
{
    // Lets both versions share one switch. The field is handed back as const, so nothing is
    // changed through the cast.
    return const_cast<TdmMain*>(this)->FolderField(Which);
}

void TdmMain::SetFolder(TAppFolder Which, const QString& Path)
{
    QString& field = FolderField(Which);
    // A copy, because the reference above sees the new path after the assignment.
    const QString previous = field;
    // Kept with the trailing separator, so that code such as CleanupMailFolder can append a name
    // directly.
    field = AddTrailingBackslash(Path);
    // The file operations walk below these without following links; each is resolved when it is set.
    ShellFiles::SetWorkingFolders(
        {FCompressionFolder, FExtractFolder, FMonitoredFolder, FMailFolder, FExportFolder});
    // Compared after the separator was added, so the same folder given without one sends no
    // signal.
    if (Which == TAppFolder::Monitored && field != previous)
        emit MonitoredFolderChanged(field);
}

void TdmMain::SetColourScheme(quint8 Scheme)
{
    FColourScheme = Scheme;
    // A number without a scheme is remembered, but the colours stay as they were.
    if (Scheme < ColourSchemeCount)
        FColours = ColourSchemeColours(Scheme);
    // With fewer than 24 bits per pixel the highlight becomes one flat, lighter colour: start and
    // end are made equal, so no gradient is drawn between them.
    if (ScreenBitsPerPixel() < 24) {
        FColours.FColourHighlightStart = LightenColor(FColours.FColourHighlightStart, 16);
        FColours.FColourHighlightEnd = FColours.FColourHighlightStart;
    }
    if (!FHooks.ColourSchemeRoots)
        return;
    // The new colours must already be in FColours, as clients are told only that they should apply
    // them. The pointers are guarded because one client may destroy another top while it does so.
    for (const QPointer<QObject>& top : TopObjects(FHooks.ColourSchemeRoots())) {
        if (!top)
            continue;
        if (auto* client = dynamic_cast<IColourSchemeClient*>(top.data()))
            client->ApplyColourScheme();
        else
            ApplyColourSchemeToForm(top);
    }
}

void TdmMain::SetShowTrayIcon(bool Value)
{
    // An unchanged value sends no signal, unlike SetNotifyMonitoredFolderChanges, which sends one
    // on each call.
    if (Value == FShowTrayIcon)
        return;
    FShowTrayIcon = Value;
    emit ShowTrayIconChanged(Value);
}

void TdmMain::SetNotifyMonitoredFolderChanges(bool Value)
{
    // Stored before the signal goes out, so a receiver that asks the module gets the new value.
    FNotifyMonitoredFolderChanges = Value;
    emit NotifyMonitoredFolderChangesChanged(Value);
}

std::unique_ptr<TMonitoringSuspension> TdmMain::SuspendMonitoring()
{
    // Suspensions nest. Two at once send the signal with true for the first only, and the signal
    // with false comes when the last of them ends.
    if (++FMonitoringSuspensions == 1)
        emit MonitoringSuspensionChanged(true);
    // The caller must keep the returned object: destroying it ends the suspension, so dropping the
    // result resumes monitoring at once.
    return std::make_unique<TMonitoringSuspension>(*this);
}

void TdmMain::ResumeMonitoring()
{
    // The first test keeps the count from going below zero, after which a later suspension would
    // not reach 1 and would not be announced.
    if (FMonitoringSuspensions > 0 && --FMonitoringSuspensions == 0)
        emit MonitoringSuspensionChanged(false);
}

TMonitoringSuspension::~TMonitoringSuspension()
{
    // With no module left there is no count to lower and nobody to tell.
    if (FModule)
        FModule->ResumeMonitoring();
}

void TdmMain::SetHtmlBackgroundColor(const QString& Value)
{
    const QString six = SixCharacters(Value);
    // "FF" is stored as "0000FF"; "red" becomes "000red", which is no hexadecimal number, so white
    // is stored.
    FHtmlBackgroundColor = IsSixHexDigits(six) ? six : u"FFFFFF"_s;
}

QString TdmMain::GetHtmlBackgroundColorBGR() const
{
    return ReverseBytePairs(FHtmlBackgroundColor);
}

void TdmMain::SetHtmlBackgroundColorBGR(const QString& Value)
{
    // Padded before the pairs are swapped: "FF" becomes "0000FF" and then "FF0000". Swapping first
    // would leave "FF", which pads to a different colour.
    SetHtmlBackgroundColor(ReverseBytePairs(SixCharacters(Value)));
}

QString TdmMain::GetSortFieldName() const
{
    return SortFieldName(FEntriesSortOrder);
}

QString TdmMain::SortFieldName(int Order)
{
    // The position in this list is the stored sort order, so the names must not be rearranged, and
    // a new one needs a wider range in the catalogue row.
    static const QString names[] = {SearchResultFields::ReverseDateModified, EntryFields::Code,
                                    SearchResultFields::ReverseCreationOrder, EntryFields::Title};
    // Any other number gives the default order, which must itself be a position in the list.
    return Order >= 0 && Order < int(std::size(names)) ? names[Order] : names[DefaultEntriesSortOrder];
}

QDate TdmMain::CurrentDate()
{
    return QDate::currentDate();
}

void TdmMain::CleanupTempFiles() const
{
    // Only names made of digits, with or without ".zip", are touched; whatever else lies in the
    // folder stays.
    for (const ShellFiles::TFolderEntry& entry : EntriesOf(FExtractFolder))
        if (IsEntryFolder(entry) || IsEntryZip(entry))
            DeleteEntry(FExtractFolder, entry.Name);
}

void TdmMain::CleanupLeftovers() const
{
    // Temporary files go from both folders, finished archives only from the compression folder.
    // Those in the extraction folder are left to CleanupTempFiles, which depends on the user's
    // choice.
    for (const QString* folder : {&FCompressionFolder, &FExtractFolder})
        for (const ShellFiles::TFolderEntry& entry : EntriesOf(*folder))
            if (IsEntryZipTemporary(entry) || (folder == &FCompressionFolder && IsEntryZip(entry)))
                DeleteEntry(*folder, entry.Name);
}

void TdmMain::CleanupMailFolder() const
{
    // On the 10th this is the start of the 8th: an archive from the evening of the 7th goes, one
    // from any time on the 8th stays.
    const QDateTime before = CurrentDate().addDays(-2).startOfDay();
    for (const ShellFiles::TFolderEntry& entry : EntriesOf(FMailFolder)) {
        if (IsEntryZip(entry)) {
            if (FileTimeToLocalDateTime(entry.Modified) < before)
                DeleteEntry(FMailFolder, entry.Name);
        } else if (IsEntryFolder(entry) && entry.Kind == ShellFiles::TEntryKind::Folder) {
            // Only real folders get here, since IsEntryFolder lets other kinds pass. The old files
            // must go first, as that is what leaves subfolders without files for the next step.
            const QString folder = FMailFolder + entry.Name;
            // A folder goes only when no file is left in it: empty files written since stay with it.
            DeleteFilesOlderThan(folder, before);
            DeleteFileFreeFolders(folder);
            if (HoldsNoFile(folder))
                DeleteEntry(FMailFolder, entry.Name);
        }
    }
}

void TdmMain::LoadSystemImageLists()
{
    // Made before the two lists, which are built on it, one for 16 and one for 32 pixels.
    FSystemImages = std::make_unique<TSystemImageList>(FHooks.StandardIcon);
    FilSmall = std::make_unique<TImageList>(*FSystemImages, 16);
    FilLarge = std::make_unique<TImageList>(*FSystemImages, 32);
}

// Lets other code read and write under the same path as the catalogue rows, without a second copy
// of the text.
const QString& MostUsedCategoriesKey()
{
    return Keys::MostUsed;
}

// ---- BuildDeltaArray -------------------------------------------------------------------------------

QVariantList BuildDeltaArray(const QList<TClientDataSet*>& DataSets)
{
    // A full pass before any delta is taken: a row still being edited is posted first, so its
    // change is in the log when the logs are read.
    for (TClientDataSet* dataSet : DataSets)
        if (dataSet && dataSet->Active())
            dataSet->CheckBrowseMode();
    QVariantList deltas;
    // One element per data set, in the same order, so a receiver can match them by position. A
    // null, closed or unchanged one gives an invalid QVariant: of three sets with only the second
    // changed, the result is invalid, delta, invalid.
    for (const TClientDataSet* dataSet : DataSets)
        deltas.append(dataSet && dataSet->Active() && dataSet->ChangeCount() > 0
                          ? QVariant::fromValue(dataSet->Delta())
                          : QVariant());
    return deltas;
}
