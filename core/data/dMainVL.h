#pragma once

// The main data module: the application context of Lorvane. TdmMain creates and owns the long-lived
// objects of the run (search options, current user, settings store, category tree, icon lists), holds
// every application setting with its default, the colours of the current colour scheme and the working
// folders, and cleans up its folders at start and end. TVeltraneSearchOptions is the record of one
// search.

#include "Colors.h"
#include "GlobalScope.h"
#include "UserMgrVL.h"
#include "bClasses.h"

#include <QDate>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <exception>
#include <functional>
#include <memory>

class IMRUListProvider;
class ISettingsManager;
class TCategories;
class TEntryManager;
class TEventAssistant;
class TMostUsedCategories;
class TClientDataSet;
class TImageList;
class TMRUList;
class TSystemImageList;
class TdmConnection;
class TdmDB;
class TdmMain;
class TMonitoringSuspension;

// The main data module from before its start to after its shut-down, set and cleared by the composition
// root that made it (the scope of its globals, TdmMainGlobals).
extern TdmMain* dmMain;
using TdmMainScope = TGlobalScope<dmMain>;

// ---- Search options ----------------------------------------------------------------------------------

// The record of one search: the keys and how they combine, which categories, which parts of an entry,
// an optional creation-date range, and optional replacement texts for parts of the search statement
// (used to browse a bookmark set). Copies are independent (the category list is a value).
class TVeltraneSearchOptions final
{
public:
    // The parts of an entry searched (bits of FSearchIn, and GetSearchIn/SetSearchIn fields).
    enum TSearchInField
    {
        siTitles = 0,
        siKeywords = 1,
        siComments = 2,
        siFileNames = 3,
        siSource = 4,
        siCategoryNames = 5
    };
    // The number of values of a search request.
    static constexpr int RequestSize = 19;

    // Titles, keywords and comments; no categories, no dates, empty texts, both flags off, operator 0.
    TVeltraneSearchOptions() = default;

    void Assign(const TVeltraneSearchOptions& Source) { *this = Source; }

    // Bit Field of FSearchIn for 0 to 4; any other Field reads bit 5 (category names).
    bool GetSearchIn(int Field) const;
    // Sets or clears bit Field for 0 to 5; other values are ignored.
    void SetSearchIn(int Field, bool Value);

    // The codes of FCategories joined by commas, no blanks ("" for none).
    QString GetCategoryListText() const;
    // FCategories := the items of Text that are integers (others are skipped).
    void SetCategoryListText(const QString& Text);
    // The categories actually searched, joined by commas: without FIncludeSubcategories the list as it
    // stands; with it, each listed code followed by the codes of its whole subtree in Tree (pre-order),
    // each code once. A code that Tree does not hold (or no Tree) stays, with nothing added.
    QString GetSearchCategoryListText(const TCategories* Tree) const;

    // The 19 values of a search request, in order: custom select, from, where, tail; the keys; the
    // operator (integer); GetSearchCategoryListText(Tree); include sub-categories; all categories; the
    // six search-in flags (titles, keywords, comments, file names, source, category names); the date
    // range flag; the first and the last date of the range as local date-times at midnight; the values
    // of the custom parts' placeholders (a list).
    QVariantList BuildSearchRequest(const TCategories* Tree) const;

    // Read or write "Settings\Search options" in the scope the caller selected, inside the caller's
    // update bracket; the keys, the operator and the four replacement texts are never stored. A stored
    // date that does not convert raises EConvertError.
    void LoadFromSettings(ISettingsManager& Settings);
    void SaveToSettings(ISettingsManager& Settings) const;

    quint8 FSearchIn = 0x07;           // bit 0 titles ... bit 5 category names
    bool FSearchInDateRange = false;   // only entries created from FFromDate to FToDate
    bool FSearchAllCategories = false; // ignore the category filter
    QDate FFromDate;                   // no date in a new record
    QDate FToDate;
    QList<int> FCategories; // codes of the categories to search
    bool FIncludeSubcategories = false;
    QString FKeys;            // the keys as typed
    quint8 FKeysOperator = 0; // 0 all keys must match, 1 any key
    QString FCustomWhere;     // replaces every condition of the search statement
    QString FCustomTail;      // appended after the conditions
    QString FCustomSelect;    // replaces the select list
    QString FCustomFrom;      // replaces the from clause
    // Values bound to the placeholders ?1, ?2, ... of the custom parts, in order; never stored.
    QVariantList FCustomParameters;
};

// ---- Colour schemes --------------------------------------------------------------------------------

// The sixteen colours of a colour scheme.
struct TColourScheme
{
    TColor FColourFormBackground;     // form backgrounds, size grips
    TColor FColourFormFont;           // form font
    TColor FColourGridBackground;     // cells of the entry grid
    TColor FColourHighlightStart;     // start of highlight gradients (selected rows, trees, combo boxes)
    TColor FColourHighlightEnd;       // end of highlight gradients
    TColor FColourHighlightText;      // title of a highlighted entry row, active tab font
    TColor FColourListFont;           // font of tree views and grids
    TColor FColourCaptionText;        // captions inside entry-grid rows
    TColor FColourNoticeText;         // bold notices such as "< No matching entries were found >"
    TColor FColourMenuPen;            // pen of owner-drawn menus
    TColor FColourMenuBrush;          // brush of owner-drawn menus
    TColor FColourMRUMenuPen;         // pen of the most-used items of the category menu
    TColor FColourMRUMenuBrush;       // brush of those items
    TColor FColourSplitterArrow;      // splitter arrows
    TColor FColourSplitterButton;     // splitter buttons
    TColor FColourSplitterButtonHigh; // splitter button highlight

    friend bool operator==(const TColourScheme&, const TColourScheme&) = default;
};

// The number of colour schemes: 0 Dusk, 1 Simple, 2 Dawn, 3 Gold.
inline constexpr int ColourSchemeCount = 4;
// The colours of scheme 0 to 3 as defined (before any adjustment to the screen).
const TColourScheme& ColourSchemeColours(int Scheme);

// A form or component that re-applies the colour scheme: it reads the colours of the main data module it
// was given, applies them to itself and ends with ApplyColourSchemeToForm(this), so that the clients
// inside it follow.
class IColourSchemeClient
{
public:
    virtual ~IColourSchemeClient() = default;
    virtual void ApplyColourScheme() = 0;
};

// Tells the colour-scheme clients inside Form (its children at any depth, in creation order) that are
// not inside another client: each of those tells its own.
void ApplyColourSchemeToForm(QObject* Form);

// ---- The main data module --------------------------------------------------------------------------

// The working folders and the other folder settings; each is kept with one trailing "/".
enum class TAppFolder
{
    Compression, // where the zip of an entry is built
    Extract,     // below which entries are extracted, one folder per entry named by its code
    Monitored,   // the watched folder; drops and pastes are saved there
    Mail,        // attachments prepared for e-mail
    Export,      // HTML exports
    Backup       // database backup files
};

// Where the settings of the catalogue are stored.
enum class TSettingScope
{
    ThisUserThisComputer,
    ThisUserAllComputers
};

enum class TSettingType
{
    Boolean,
    Integer,
    String
};

class TdmMain;

// The value names of the catalogue's settings that the forms edit, each spelled here once.
namespace AppSettingNames {
inline const QString MonitoredFolder = QStringLiteral("Monitored folder");
inline const QString ExtractFolder = QStringLiteral("Extract folder");
inline const QString ExportFolder = QStringLiteral("Export folder");
inline const QString AutoEditAddedFiles = QStringLiteral("Auto edit entries if files added");
inline const QString AutoEditMerged = QStringLiteral("Auto edit merged entries");
inline const QString MultipleAction = QStringLiteral("Default action for multiple file entries");
inline const QString SingleAction = QStringLiteral("Default action for single file entries");
inline const QString EditMultiple = QStringLiteral("Edit multiple entries");
inline const QString AllowAnyFileSize = QStringLiteral("Allow any file size");
inline const QString PersistentSelection = QStringLiteral("Persistent entry selection search results");
inline const QString AutoSelectAddedFiles = QStringLiteral("Auto select added files");
inline const QString ShowTrayIcon = QStringLiteral("Show tray bar icon");
inline const QString NotifyMonitored = QStringLiteral("Notify when monitored folder contents are changed");
inline const QString NotifyEntries = QStringLiteral("Notify when entries are changed");
inline const QString ColourScheme = QStringLiteral("Color scheme");
inline const QString HtmlBackground = QStringLiteral("HTML background color");
inline const QString StoreCharset = QStringLiteral("Store charset in HTML");
inline const QString HtmlCharset = QStringLiteral("HTML charset");
inline const QString TextHandling = QStringLiteral("Clipboard text handling");
inline const QString OnDropAction = QStringLiteral("On drop action");
inline const QString ShowMostUsedFirst = QStringLiteral("Show most used categories first");
inline const QString MostUsedShown = QStringLiteral("Most used categories shown");
inline const QString MostUsedMethod = QStringLiteral("Most used categories method");
inline const QString Cleanup = QStringLiteral("Cleanup temporary files");
inline const QString MailAddress = QStringLiteral("Mail address");
inline const QString MailHost = QStringLiteral("Mail SMTP host");
inline const QString MailSizeLimit = QStringLiteral("Mail size limit");
inline const QString MailAsZip = QStringLiteral("Mail as .ZIP file");
} // namespace AppSettingNames

// One setting of the application catalogue. Values travel as QVariant of bool, int or QString.
struct TAppSettingDef
{
    QString Key;  // without the root key
    QString Name; // the value name
    TSettingScope Scope = TSettingScope::ThisUserAllComputers;
    TSettingType Type = TSettingType::Boolean;
    std::function<QVariant()> Default;
    // Integers: a stored value is first cut to its low eight bits for a byte field, and outside
    // Min .. Max reads as the default.
    bool Byte = false;
    int Min = 0;
    int Max = 0;
    bool Saved = true;   // written by SaveAppSettings
    bool Reset = true;   // put back by ResetAppSettings
    QVariant SavedValue; // when valid, written instead of the field
    std::function<QVariant(const TdmMain&)> Get;
    std::function<void(TdmMain&, const QVariant&)> Set; // the one setter of the field
};

// The catalogue, in the order of the settings dialog's pages.
const QList<TAppSettingDef>& AppSettingsCatalogue();

// What the program gives the main data module: the objects that may hold colour-scheme clients (the
// user interface's top-level windows), the style's standard icon of a file or folder, the settings
// store to make (empty: TDatabaseSettingsManager over the gateway; tests make one that fails on demand),
// and the category tree with every category, loaded beforehand over the same gateway (TCategories of it,
// Load(0, nullptr)), taken once where the module would load it; what it raises is the load's failure,
// and a null tree is loaded by the module. Any may be empty.
struct TdmMainHooks
{
    std::function<QObjectList()> ColourSchemeRoots;
    std::function<QIcon(bool Folder)> StandardIcon;
    std::function<std::shared_ptr<ISettingsManager>(const TUser& User, TdmConnection& Connection)>
        CreateSettingsStore;
    std::function<std::unique_ptr<TCategories>()> LoadedCategories;
};

// The main data module. Created once at start-up (after the database gateway and the storage module it
// is given, which both outlive it) and destroyed after the main window. It is made in two steps and goes in
// two, so that the composition root that makes it sets and clears its globals (dmMain, CurrentUser,
// SettingsManager, MRUListProvider: TdmMainGlobals) between them; TdmMainRun pairs the second step of each.
//
// Construction touches no global: the search options, the current user, the settings store (it downloads
// the settings) and the MRU-list provider, the objects the globals refer to. Start, once the globals are
// set, in this order: the application settings set to their defaults, a failure of the settings store
// raised, the application settings read (creating the five working folders), the icon lists, the
// start-up clean-up of the extract folder when the setting asks for it, the entry manager, the most-used
// categories, the category tree with every category (a deleted category leaves the most-used lists), the
// most-used lists loaded, the drop and paste assistant and the MRU lists "source", "keywords" and
// "Recent searches". An exception of any step leaves the module uninitialised (IsInitialized false); the
// program then ends.
//
// ShutDown, while the globals are still set, of an initialised module: the extract folder is emptied when
// the clean-up setting says so (0 or 1), old mail-folder files are removed, the recent categories are
// stored, the application settings are saved and the settings store uploads its changes; each step on
// its own, none stops the others. Then, initialised or not, the objects Start made are freed. The
// destructor, once the globals are cleared, frees the current user, the MRU-list provider and the
// settings store (a module not shut down is shut down first). The clean-ups delete only what the program
// made: entry folders named by a code and "<code>.zip" files; nothing else in a folder the user chose is
// touched, and no link is followed.
class TdmMain final : public QObject
{
    Q_OBJECT

public:
    TdmMain(TdmConnection& Connection, TdmDB& Storage, TdmMainHooks Hooks = {}, QObject* Parent = nullptr);
    ~TdmMain() override;
    TdmMain(const TdmMain&) = delete;
    TdmMain& operator=(const TdmMain&) = delete;

    // The second step of the construction and the first of the teardown (see above); ShutDown runs once.
    void Start();
    void ShutDown() noexcept;

    // What the globals refer to while the module runs: the current user, the settings store (empty
    // when it failed) and the MRU-list provider.
    TUser& User() const noexcept { return *FCurrentUser; }
    const std::shared_ptr<ISettingsManager>& SettingsStore() const noexcept { return FSettingsStore; }
    const std::shared_ptr<IMRUListProvider>& MRUProvider() const noexcept { return FMRUProvider; }

    bool IsInitialized() const noexcept { return FInitialized; }
    // Why the module is not initialised, for the user: the exception's text, naming the database file
    // when the database failed; empty after a creation that succeeded.
    const QString& InitializationError() const noexcept { return FInitializationError; }
    TdmConnection& Connection() const noexcept { return FConnection; }
    // The storage module, through which the entry engine stores and extracts entries.
    TdmDB& Storage() const noexcept { return FStorage; }

    // Writes what the run holds for the database as the end of the run does: the recent categories
    // (not after a restore), the application settings, and the settings store's change log, uploaded.
    // Runs before every backup, so that the backup holds the settings of this run. Raises on a failure.
    void UploadSettings();

    // The catalogue: read from the store (raises on a value that does not convert; creates the five
    // working folders), written to it (raises on a store error), or put back to the defaults in memory
    // (the five folders, the mail address, the SMTP host and the backup folder keep their values).
    void LoadAppSettings();
    void SaveAppSettings();
    void ResetAppSettings();

    // ---- objects
    TVeltraneSearchOptions& SearchOptions() const noexcept { return *FSearchOptions; }
    // The root of the category tree; nullptr until it was loaded.
    TCategories* Categories() const noexcept { return FCategories.get(); }
    // nullptr before they are made.
    TEntryManager* EntryManager() const noexcept { return FEntryManager.get(); }
    TMostUsedCategories* MostUsedCategories() const noexcept { return FMostUsedCategories.get(); }
    TEventAssistant* EventAssistant() const noexcept { return FEventAssistant.get(); }
    TSystemImageList* SystemImages() const noexcept { return FSystemImages.get(); }
    // The small (16 pixels) and large (32 pixels) icons of the file lists.
    TImageList* ilSmall() const noexcept { return FilSmall.get(); }
    TImageList* ilLarge() const noexcept { return FilLarge.get(); }
    // The MRU lists "source", "keywords" and "Recent searches"; nullptr until they were made.
    TMRUList* SourceMRU() const noexcept { return FSourceMRU.get(); }
    TMRUList* KeywordsMRU() const noexcept { return FKeywordsMRU.get(); }
    TMRUList* RecentSearchesMRU() const noexcept { return FRecentSearchesMRU.get(); }

    // ---- folders: every folder setting goes through SetFolder, which gives it one trailing "/"; a
    // change of the monitored folder emits MonitoredFolderChanged
    const QString& Folder(TAppFolder Which) const;
    void SetFolder(TAppFolder Which, const QString& Path);
    const QString& MonitoredFolder() const { return Folder(TAppFolder::Monitored); }
    const QString& ExtractFolder() const { return Folder(TAppFolder::Extract); }
    const QString& CompressionFolder() const { return Folder(TAppFolder::Compression); }
    const QString& MailFolder() const { return Folder(TAppFolder::Mail); }
    const QString& ExportFolder() const { return Folder(TAppFolder::Export); }
    const QString& BackupFolder() const { return Folder(TAppFolder::Backup); }

    // ---- colours
    // FColourScheme := Scheme; for 0 to 3 the sixteen colours of that scheme (others keep the colours).
    // On a screen of fewer than 24 bits per pixel the highlight start is lightened by 16 and the end
    // made equal to it. Then every colour-scheme client is told once.
    void SetColourScheme(quint8 Scheme);
    quint8 ColourScheme() const noexcept { return FColourScheme; }
    const TColourScheme& Colours() const noexcept { return FColours; }

    // ---- settings with effects
    // A change emits ShowTrayIconChanged; the same value does nothing.
    void SetShowTrayIcon(bool Value);
    bool ShowTrayIcon() const noexcept { return FShowTrayIcon; }
    // Stores Value and always emits NotifyMonitoredFolderChangesChanged. The setting decides whether a
    // change of the monitored folder shows a notice; it does not switch the folder's watch.
    void SetNotifyMonitoredFolderChanges(bool Value);
    bool NotifyMonitoredFolderChanges() const noexcept { return FNotifyMonitoredFolderChanges; }
    // Holds the watch of the monitored folder off while the answer lives: the program's own work in
    // that folder (an editor working in it, its clear, the monitored-folder dialog) is not announced.
    // Holds nest; MonitoringSuspensionChanged tells the first one made and the last one gone. Neither
    // the notification setting nor a stop by the user is touched.
    std::unique_ptr<TMonitoringSuspension> SuspendMonitoring();
    bool MonitoringSuspended() const noexcept { return FMonitoringSuspensions > 0; }
    // Six hexadecimal digits RRGGBB. A shorter text is padded with leading zeros, a longer one keeps its
    // last six characters; a text that is then not six hexadecimal digits stores "FFFFFF".
    void SetHtmlBackgroundColor(const QString& Value);
    const QString& HtmlBackgroundColor() const noexcept { return FHtmlBackgroundColor; }
    // The colour with its byte pairs reversed (BBGGRR).
    QString GetHtmlBackgroundColorBGR() const;
    // Value as BBGGRR: padded to six digits as above, reversed, then SetHtmlBackgroundColor.
    void SetHtmlBackgroundColorBGR(const QString& Value);

    // The index field name of the entry lists for FEntriesSortOrder: 0 ReverseDateModified, 1 Code,
    // 2 ReverseCreationOrder, 3 Title (EntryFields, SearchResultFields); the default order's name for any
    // other value.
    QString GetSortFieldName() const;
    // The same for an order value (the default order's name outside 0 .. 3).
    static QString SortFieldName(int Order);
    // The order the setting starts with.
    static constexpr quint8 DefaultEntriesSortOrder = 2;
    // Today's local date.
    static QDate CurrentDate();

    // Deletes the entry folders (named by a code) and "<code>.zip" files in the extract folder.
    void CleanupTempFiles() const;
    // Deletes what a program that was ended in the middle of its work leaves: the archives of stores in
    // the compression folder ("<code>.zip") and the temporary files of archives and written-out blobs
    // ("<code>.zip.XXXXXX") there and in the extract folder. Run at every start.
    void CleanupLeftovers() const;
    // In the mail folder's "<code>.zip" files and entry folders: deletes the files written before the
    // start of the day before yesterday, then the entry folders left empty.
    void CleanupMailFolder() const;
    // Makes the icon lists.
    void LoadSystemImageLists();

    // ---- plain settings, read and written by the forms (keys, defaults and ranges: the catalogue; the
    // module starts with the defaults)
    QString FHtmlCharset;
    bool FAutoExpandSearchEntries{};
    quint8 FFolderView{};            // 0 small icons in file lists, others large; always saved as 0
    quint8 FEntriesSortOrder{};      // see GetSortFieldName
    quint8 FClipboardTextHandling{}; // 1 automatic, 2 HTML, 3 text, 4 HTML without formatting
    bool FShowMostUsedCategoriesFirst{};
    int FMostUsedCategoriesShown{};     // at least 1
    quint8 FMostUsedCategoriesMethod{}; // 0 most recent, 1 most common
    bool FEditMultipleEntries{};
    bool FAutoSelectAddedFiles{};
    quint8 FMultipleFileEntryAction{}; // 0 open the main file, 1 edit, 2 open the folder
    quint8 FSingleFileEntryAction{};   // 0 view, 1 edit, 2 open the folder
    bool FAutoEditEntriesIfFilesAdded{};
    bool FAutoEditMergedEntries{};
    quint8 FCleanupTemporaryFiles{}; // 0 when each entry is closed, 1 at program exit, 2 at start
    bool FPersistentEntrySelection{};
    bool FNotifyEntryChanges{};
    int FMailSizeLimit{}; // kilobytes
    QString FMailAddress;
    QString FMailSmtpHost;
    bool FMailAsZip{};
    bool FStoreCharsetInHtml{};
    quint8 FOnDropAction{}; // 0 new entry, 1 save in the monitored folder
    bool FAllowAnyFileSize{};

signals:
    void ShowTrayIconChanged(bool Shown);
    void NotifyMonitoredFolderChangesChanged(bool Active);
    void MonitoringSuspensionChanged(bool Suspended);
    void MonitoredFolderChanged(const QString& Folder);

private:
    friend class TMonitoringSuspension;
    void ResumeMonitoring();
    // The settings store; raises Exception when it failed.
    ISettingsManager& Store() const;
    // After a restore replaced the database: the settings store drops its change log and downloads the
    // restored rows, and the application settings are read from them, so that nothing of this run is
    // written back over them; the recent categories, which name categories of the former database, are
    // no longer stored when the module goes. A failure is shown; it never leaves the slot.
    void DatabaseRestored();
    QString& FolderField(TAppFolder Which);

    TdmConnection& FConnection;
    TdmDB& FStorage;
    TdmMainHooks FHooks;
    bool FInitialized = false;
    QString FInitializationError;
    bool FDatabaseRestored = false;
    bool FShutDown = false;

    QString FMonitoredFolder;
    QString FExtractFolder;
    QString FCompressionFolder;
    QString FMailFolder;
    QString FExportFolder;
    QString FBackupFolder;
    QString FHtmlBackgroundColor;
    quint8 FColourScheme = 0;
    TColourScheme FColours;
    bool FShowTrayIcon = false;
    bool FNotifyMonitoredFolderChanges = false;
    int FMonitoringSuspensions = 0;

    std::unique_ptr<TVeltraneSearchOptions> FSearchOptions;
    // The objects of the globals; the settings store's failure is raised by Start.
    std::unique_ptr<TUser> FCurrentUser;
    std::shared_ptr<ISettingsManager> FSettingsStore;
    std::exception_ptr FSettingsStoreFailure;
    std::shared_ptr<IMRUListProvider> FMRUProvider;
    std::unique_ptr<TSystemImageList> FSystemImages;
    std::unique_ptr<TImageList> FilSmall;
    std::unique_ptr<TImageList> FilLarge;
    std::unique_ptr<TEntryManager> FEntryManager;
    std::unique_ptr<TMostUsedCategories> FMostUsedCategories;
    std::unique_ptr<TCategories> FCategories;
    std::unique_ptr<TEventAssistant> FEventAssistant;
    std::unique_ptr<TMRUList> FSourceMRU;
    std::unique_ptr<TMRUList> FKeywordsMRU;
    std::unique_ptr<TMRUList> FRecentSearchesMRU;
};

// The globals of a main data module, set by the composition root that made it for the life of this
// object: dmMain to the module, CurrentUser, SettingsManager and MRUListProvider to the objects it made;
// cleared in the reverse order. Made before the module's Start, gone after its ShutDown.
class TdmMainGlobals final
{
public:
    explicit TdmMainGlobals(TdmMain& Module)
        : FMain(&Module), FCurrentUser(&Module.User()), FSettingsManager(Module.SettingsStore()),
          FMRUListProvider(Module.MRUProvider())
    {
    }
    TdmMainGlobals(const TdmMainGlobals&) = delete;
    TdmMainGlobals& operator=(const TdmMainGlobals&) = delete;

private:
    TdmMainScope FMain;
    TCurrentUserScope FCurrentUser;
    TSettingsManagerScope FSettingsManager;
    TMRUListProviderScope FMRUListProvider;
};

// The run of a main data module, for the composition root that made it: made once the module's globals
// are set, it starts the module (TdmMain::Start); gone before they are cleared, it shuts it down
// (TdmMain::ShutDown).
class TdmMainRun final
{
public:
    explicit TdmMainRun(TdmMain& Module) : FModule(Module) { Module.Start(); }
    ~TdmMainRun() { FModule.ShutDown(); }
    TdmMainRun(const TdmMainRun&) = delete;
    TdmMainRun& operator=(const TdmMainRun&) = delete;

private:
    TdmMain& FModule;
};

// One hold of TdmMain::SuspendMonitoring; it outlives its module safely.
class TMonitoringSuspension final
{
public:
    explicit TMonitoringSuspension(TdmMain& Module) : FModule(&Module) {}
    ~TMonitoringSuspension();
    TMonitoringSuspension(const TMonitoringSuspension&) = delete;
    TMonitoringSuspension& operator=(const TMonitoringSuspension&) = delete;

private:
    QPointer<TdmMain> FModule;
};

// The settings key of the most-used categories.
const QString& MostUsedCategoriesKey();

// Posts a pending edit of every record set, then answers one element per record set: its change log
// (a TDataPacket) when it holds at least one change, else a null QVariant.
QVariantList BuildDeltaArray(const QList<TClientDataSet*>& DataSets);
