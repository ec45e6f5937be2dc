/*
 * Builds the uninstall window and carries out the removal it offers. The constructor creates the
 * widgets and connects the buttons; a click on Uninstall runs one sequence that takes the program
 * lock, asks about the database if needed, then deletes step by step. Two reading steps supply
 * what the later ones rely on: FInstalled with FInstallationDirectory for the installed files, and
 * FDataFolder for the user's data. Each must run before the deletes that use it, which do nothing
 * while it is false or empty. FRemoval gathers failures instead of stopping the sequence, and its
 * messages decide which closing message appears.
 */
#include "fUninstall.h"

#include "SetupHelpers.h"

#include "MessageDlg.h"
#include "bClasses.h"
#include "shell/FileOperations.h"
#include "system/AppPaths.h"
#include "system/ConfigKeys.h"
#include "system/SingleInstance.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLockFile>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

// The icon lives in a resource of this static library; its registration must be pulled in by name,
// outside any namespace.
static void InitPicturesResource()
{
    Q_INIT_RESOURCE(UninstallPictures);
}

namespace {
const QString Caption = QStringLiteral("Lorvane uninstall");
const QString CautionText = QStringLiteral(
    "CAUTION:\n\nIf you check \"Remove databases\", all data you have stored in Lorvane database "
    "will be permanently deleted.\nPlease make sure this is what you want, and, if not, "
    "UNCHECK the box again!");
const QString RunningText = QStringLiteral(
    "Lorvane is currently running. \nPlease terminate the application and then try to uninstall it. ");
const QString ConfirmText = QStringLiteral("You have requested to delete the database with all Lorvane data. "
                                           "Are you sure you want to do this?");
const QString RemovedText = QStringLiteral("Lorvane has been successfully removed from your computer.");
// %1 receives the noted failures, one per line.
const QString RemainsFormat =
    QStringLiteral("Lorvane could not be removed completely. These items are still there:\n\n%1\n\n"
                   "You can delete them yourself.");
// Splits the installed files between two steps: DeleteShortcuts takes the names with this ending,
// DeleteInstallationFolder the others.
const QLatin1String DesktopEntrySuffix(".desktop");
} // namespace

TfrmUninstall::TfrmUninstall(QString ProgramFolder, QString LockFolder, QWidget* Parent)
    : QWidget(Parent), FProgramFolder(std::move(ProgramFolder)), FLockFolder(std::move(LockFolder))
{
    setObjectName(QStringLiteral("frmUninstall"));
    FormCreate();
}

// Defined here because the header only forward-declares QLockFile, and the unique_ptr needs the
// complete type to destroy it.
TfrmUninstall::~TfrmUninstall() = default;

QString TfrmUninstall::Resources()
{
    // A function-local static runs the registration once, on the first call, so a path built from
    // the returned root finds its resource.
    static const bool registered = [] {
        InitPicturesResource();
        return true;
    }();
    (void)registered;
    return QStringLiteral(":/uninstall");
}

void TfrmUninstall::FormCreate()
{
    setWindowTitle(Caption);
    // CustomizeWindowHint switches off the default decorations, so only the title, system menu and
    // close button named here are requested; there is no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont tahoma = font();
    tahoma.setFamily(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    const QIcon icon(Resources() + QStringLiteral("/ICO_0"));
    // Set on the application too, so that windows without an icon of their own, such as message
    // boxes, show it.
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(10);
    Label1 = new QLabel(QStringLiteral("This will permanently remove Lorvane from your system."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QPalette red = Label1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(red);
    layout->addWidget(Label1);
    Label2 =
        new QLabel(QStringLiteral("If you are sure you want to continue, click \"Uninstall\", otherwise, "
                                  "click \"Cancel\"."),
                   this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    layout->addWidget(Label2);
    chRemoveDBs = new QCheckBox(QStringLiteral("Remove Lorvane database as well"), this);
    chRemoveDBs->setObjectName(QStringLiteral("chRemoveDBs"));
    layout->addWidget(chRemoveDBs);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnUninstall = new QPushButton(QStringLiteral("Uninstall"), this);
    btnUninstall->setObjectName(QStringLiteral("btnUninstall"));
    buttons->addWidget(btnUninstall);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(chRemoveDBs, &QCheckBox::toggled, this, &TfrmUninstall::chRemoveDBsClick);
    connect(btnUninstall, &QPushButton::clicked, this, &TfrmUninstall::btnUninstallClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmUninstall::btnCancelClick);

    setMinimumWidth(380);
    // Takes the larger value in each direction: a hint of 300 x 150 against the minimum of 380 x 0
    // gives a fixed 380 x 150. The hint is only complete once every widget is in the layout.
    setFixedSize(layout->sizeHint().expandedTo(minimumSize()));
}

void TfrmUninstall::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Spontaneous events come from the window system, for example on restoring a minimised window.
    // Together with FShown this centres the window once and leaves it where the user moved it
    // afterwards.
    if (Event->spontaneous() || FShown)
        return;
    FShown = true;
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // With the focus on Cancel, a stray press of Space closes the window instead of starting the
    // removal.
    btnCancel->setFocus();
}

void TfrmUninstall::chRemoveDBsClick(bool Checked)
{
    // Only ticking warns; the box keeps its state whatever happens to the message, and Uninstall
    // asks again before deleting.
    if (Checked)
        MessageDlg(CautionText, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
}

void TfrmUninstall::btnUninstallClick()
{
    Uninstall();
}

void TfrmUninstall::btnCancelClick()
{
    close();
}

bool TfrmUninstall::IsMainProgramRunning()
{
    if (FLock)
        return false; // ours since an earlier click
    bool running = false;
    // FLock owns the lock for as long as the window lives, so it stays held even when the user
    // then answers No to the database question.
    FLock = SingleInstance::HoldProgramLock(FLockFolder, running);
    return running;
}

void TfrmUninstall::ReadInstallationDirectory()
{
    // Paths from an earlier run must not survive into this one.
    FInstallationDirectory = {};
    // Without a list, the programs were not installed (they run from a build folder): nothing of
    // them is deleted.
    FInstalled = Installation::HasManifest(FProgramFolder);
    if (!FInstalled)
        return;
    QString error;
    if (!Installation::ReadManifest(FProgramFolder, FInstallationDirectory, &error)) {
        FRemoval.Note(error);
        // A list that cannot be used counts as no list, so no installed file is deleted from a
        // half-read one. The settings and data steps still run, and the noted error rules out the
        // success message.
        FInstalled = false;
    }
}

void TfrmUninstall::DeleteShortcuts()
{
    if (!FInstalled)
        return;
    for (const QString& file : std::as_const(FInstallationDirectory.Files))
        if (file.endsWith(DesktopEntrySuffix))
            FRemoval.DeleteFile(file);
}

void TfrmUninstall::DeleteProductKey()
{
    // Does not depend on FInstalled: the settings file goes even when the programs run without a
    // list. The file must go first, as its folder is removed only when empty.
    const QString fileName = ConfigKeys::FileName();
    FRemoval.DeleteFile(fileName);
    FRemoval.DeleteEmptyFolder(QFileInfo(fileName).path());
}

void TfrmUninstall::DeleteInstallationFolder()
{
    if (!FInstalled)
        return;
    // The list itself goes last: should anything fail, a later run still knows what was installed.
    const QString list = QDir(FInstallationDirectory.ProgramFolder).filePath(Installation::ManifestName);
    bool allGone = true;
    for (const QString& file : std::as_const(FInstallationDirectory.Files)) {
        // Skipped here, since the list would otherwise count as a remaining file and allGone could
        // never become true.
        if (file == list)
            continue;
        if (!file.endsWith(DesktopEntrySuffix))
            FRemoval.DeleteFile(file);
        // exists() follows links and is false for a dangling one, hence the extra isSymLink().
        // Desktop entries are checked as well, although DeleteShortcuts deletes them: one that
        // remains keeps the list.
        allGone = allGone && !QFileInfo(file).exists() && !QFileInfo(file).isSymLink();
    }
    if (allGone)
        FRemoval.DeleteFile(list);
    // The deepest folders come first, so a parent can be empty by the time its turn comes. A list
    // that was kept also keeps the program folder.
    for (const QString& folder : std::as_const(FInstallationDirectory.Folders))
        FRemoval.DeleteEmptyFolder(folder);
}

void TfrmUninstall::ReadDataFolder()
{
    FDataFolder.clear();
    const QString data = AppPaths::DataFolderPath();
    // A missing data folder is no failure: FDataFolder stays empty and nothing is noted. isDir()
    // follows links, so a link to a folder passes on to the check below.
    if (!QFileInfo(data).isDir())
        return;
    QString error;
    Installation::TFolderKind kind = Installation::CheckFolder(data, false, FDataFolder, &error);
    // A data folder that is a link is the folder it points to: the program made its files there.
    if (kind == Installation::TFolderKind::Link)
        kind = Installation::CheckFolder(QFileInfo(data).canonicalFilePath(), false, FDataFolder, &error);
    // CheckFolder may have filled in a path even though it refused; clearing it is what stops the
    // later steps.
    if (kind != Installation::TFolderKind::Folder) {
        FDataFolder.clear();
        FRemoval.Note(error);
    }
}

void TfrmUninstall::DeleteWorkingFiles()
{
    // With an empty FDataFolder the paths below would start at the root folder: "" + "/" + name.
    if (FDataFolder.isEmpty())
        return;
    for (const QString& name : AppPaths::WorkingFolderNames())
        FRemoval.DeleteTree(FDataFolder + QLatin1Char('/') + name);
    QList<ShellFiles::TFolderEntry> entries;
    QString error;
    if (!ShellFiles::ReadFolder(FDataFolder, entries, &error)) {
        FRemoval.Note(error);
        return;
    }
    // A folder whose name has the cache suffix is left alone; only files and links are deleted.
    for (const ShellFiles::TFolderEntry& entry : std::as_const(entries))
        if (entry.Name.endsWith(AppPaths::SettingsCacheSuffix) &&
            (entry.Kind == ShellFiles::TEntryKind::File || entry.Kind == ShellFiles::TEntryKind::Link))
            FRemoval.DeleteFile(FDataFolder + QLatin1Char('/') + entry.Name);
}

void TfrmUninstall::DeleteDatabaseFolder()
{
    if (!FDataFolder.isEmpty())
        FRemoval.DeleteTree(FDataFolder + QLatin1Char('/') + AppPaths::DatabaseFolderName);
}

void TfrmUninstall::DeleteEmptyFolders()
{
    // Uses the path as configured, not the resolved FDataFolder, so a data folder that is a link
    // stays. The parent comes second, because it can only be empty once the data folder is gone.
    const QString data = AppPaths::DataFolderPath();
    FRemoval.DeleteEmptyFolder(data);
    const QFileInfo parent(QFileInfo(data).path());
    // Guards against a data folder placed elsewhere: for ".../Org/App" the parent's name is "Org",
    // and only a match with the organisation's name lets it be removed.
    if (parent.fileName() == ConfigKeys::Organization)
        FRemoval.DeleteEmptyFolder(parent.filePath());
}

void TfrmUninstall::Uninstall()
{
    if (IsMainProgramRunning()) {
        ShowMessage(RunningText, this);
        return;
    }
    // Read once, so the question and the later delete act on the same choice.
    const bool removeDatabase = chRemoveDBs->isChecked();
    if (removeDatabase && !ConfirmYesNo(ConfirmText, this))
        return;
    {
        // The block ends before the closing message, so the busy cursor does not outlast the work.
        TCursorRestore busy(crHourGlass);
        FRemoval = {};
        ReadInstallationDirectory();
        DeleteShortcuts();
        DeleteProductKey();
        DeleteInstallationFolder();
        ReadDataFolder();
        DeleteWorkingFiles();
        DeleteSetupTempFolder();
        if (removeDatabase)
            DeleteDatabaseFolder();
        DeleteEmptyFolders();
    }
    if (FRemoval.Failures().isEmpty())
        ShowMessage(RemovedText, this);
    else
        MessageDlg(RemainsFormat.arg(FRemoval.Failures().join(QLatin1Char('\n'))), TMsgDlgType::mtWarning,
                   TMsgDlgBtn::mbOK, this);
    close();
}
