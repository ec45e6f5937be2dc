/*
 * Leads the user through making the database on five pages, all built by FormCreate and put into
 * the window one at a time by ShowPage. The first show opens page 1, Next leads to the languages
 * on page 2, and OK shows page 3 while an existing file is checked or a new one is created. The
 * work runs in the window's own thread and ends on page 4, or on page 5 with the error.
 * FCurrentPage ties the steps together: it decides which button Enter presses and whether Finish
 * starts Lorvane.
 */
#include "fLorvaneDbInit.h"

#include "DatabaseCreator.h"
#include "SettingsRows.h"
#include "SetupHelpers.h"

#include "DatabaseCheck.h"
#include "FormManagement.h"
#include "MessageDlg.h"
#include "SchemaNames.h"
#include "StrLib.h"
#include "bClasses.h"
#include "db/SqlDatabase.h"
#include "system/AppPaths.h"
#include "system/ConfigKeys.h"
#include "system/Exceptions.h"
#include "system/Processes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

// The pictures live in a resource of this static library; its registration must be pulled in by
// name, outside any namespace.
static void InitPicturesResource()
{
    Q_INIT_RESOURCE(DbInitPictures);
}

namespace {
const QString Caption = QStringLiteral("Lorvane database initialization");
// Used in two roles: the file name of the program that Finish starts, and the program name under
// which the language setting is stored. A change here affects both.
const QString MainProgram = QStringLiteral("Lorvane");
// Must equal an entry of Languages() letter for letter, since FormShow looks it up by exact match;
// otherwise the list opens with nothing selected.
const QString DefaultLanguage = QStringLiteral("Latin1_General");

const QString ErrorsFormat =
    QStringLiteral("Lorvane database has *NOT* been initialized. The following errors "
                   "occurred:\n\n%1\n\nClick \"Finish\" to exit.");
const QString CompletedText =
    QStringLiteral("Lorvane database has been initialized successfully.\n\nClick \"Finish\" to run Lorvane.");
const QString AdoptedFormat =
    QStringLiteral("A complete Lorvane database is already there:\n\"%1\"\nIt has been "
                   "kept as it is, and Lorvane will use it.\n\nClick \"Finish\" to "
                   "run Lorvane.");
// The same words as DatabaseCreator uses when it refuses an existing file, so the user reads one
// message whether the file was there at the check or appeared just before the creation.
const QString FileExistsFormat =
    QStringLiteral("Cannot create the database because file \"%1\" already exists.");

// Where the new database keeps its language: the value "Language" of the main program's settings key
// "Settings\Database", for all users and all computers.
const QString LanguageKey = QStringLiteral("Settings\\Database");
const QString LanguageValue = QStringLiteral("Language");

const QColor Blue(0x00, 0x00, 0xFF);
const QColor Green(0x00, 0x80, 0x00);
const QColor Red(0xFF, 0x00, 0x00);

// The row is the settings store's own, as the main program's store would write it.
void WriteDatabaseLanguage(SqlDatabase& db, const QString& language)
{
    namespace Columns = Schema::Settings;
    // Runs as the completion step of CreateDatabaseFromScript: the tables exist by then, and the
    // transaction is still open. An exception here therefore undoes the whole creation, and no
    // database is left without its language.
    const TSettingsRow row =
        SettingsRows::AllScopesValueRow(MainProgram, LanguageKey, LanguageValue, language);
    SqlStatement insert(
        db, QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?)")
                .arg(Columns::Table, Columns::User, Columns::Computer, Columns::Key, Columns::Values));
    // The values are bound and not put into the text, so quotes or backslashes in them, as in the
    // key "Settings\Database", need no escaping.
    insert.Bind(1, row.User).Bind(2, row.Computer).Bind(3, row.Key).Bind(4, row.Values);
    insert.Exec();
}

// A read-only borderless memo with centred text in one colour.
QTextEdit* NewMemo(QWidget* parent, const QString& name, const QColor& colour)
{
    auto* memo = new QTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    // Keeps the keyboard focus on the button or list that ShowPage chose, even after a click on
    // the text.
    memo->setFocusPolicy(Qt::NoFocus);
    QPalette palette = memo->palette();
    // A text edit paints its background with the Base colour; giving it the window's colour makes
    // the memo look like a label on the page.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    palette.setColor(QPalette::Text, colour);
    memo->setPalette(palette);
    return memo;
}

void SetMemoText(QTextEdit* memo, const QString& text)
{
    memo->setPlainText(text);
    QTextCursor cursor(memo->document());
    // Alignment belongs to each paragraph, so the whole document is selected after the text is
    // set. For a text with "\n\n" in it, this covers the empty paragraph and the one after it too.
    // Merging changes the alignment alone and leaves the rest of each paragraph's format.
    cursor.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(centred);
}

// A page: the white header with its title, subtitle and picture, and below it the page's contents.
QWidget* NewPage(QWidget* parent, const QString& name, const QString& title, const QString& subtitle,
                 const QImage& picture, QVBoxLayout*& body)
{
    // The page belongs to its parent, and everything made below belongs to the page, so the caller
    // deletes nothing. The layout for the contents comes back through body, which replaces the
    // pointer of the page made before.
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QFrame(page);
    header->setObjectName(QStringLiteral("paHeader"));
    // A plain child widget leaves its background to its parent; without this the white set below
    // would not be painted.
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, Qt::white);
    // Set together with the white: the labels inherit it, so under a dark desktop theme the title
    // does not become light text on white.
    palette.setColor(QPalette::WindowText, Qt::black);
    header->setPalette(palette);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 6, 6, 6);
    auto* texts = new QVBoxLayout;
    auto* laTitle = new QLabel(title, header);
    laTitle->setObjectName(QStringLiteral("laTitle"));
    QFont bold = laTitle->font();
    bold.setBold(true);
    laTitle->setFont(bold);
    texts->addWidget(laTitle);
    auto* laSubtitle = new QLabel(subtitle, header);
    laSubtitle->setObjectName(QStringLiteral("laSubtitle"));
    laSubtitle->setIndent(16);
    // The finish and error pages pass no subtitle; hiding the label keeps an empty line out of
    // their headers.
    laSubtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(laSubtitle);
    texts->addStretch();
    headerLayout->addLayout(texts, 1);
    auto* imHeader = new QLabel(header);
    imHeader->setObjectName(QStringLiteral("imHeader"));
    imHeader->setFixedSize(52, 52);
    imHeader->setPixmap(QPixmap::fromImage(picture));
    headerLayout->addWidget(imHeader, 0, Qt::AlignTop);
    layout->addWidget(header);

    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 8);
    layout->addLayout(body, 1);
    return page;
}
} // namespace

TfrmLorvaneDbInit::TfrmLorvaneDbInit(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("frmLorvaneDbInit"));
    FormCreate();
}

TfrmLorvaneDbInit::~TfrmLorvaneDbInit() = default;

const QStringList& TfrmLorvaneDbInit::Languages()
{
    // The list box shows the entries in this order, and the text of the chosen one is stored in
    // the new database as it stands. Changing the spelling of an entry thus changes the stored
    // value, not just what the user sees.
    static const QStringList languages = {
        QStringLiteral("Albanian"),
        QStringLiteral("Arabic"),
        QStringLiteral("Chinese_PRC"),
        QStringLiteral("Chinese_PRC_Stroke"),
        QStringLiteral("Chinese_Taiwan_Bopomofo"),
        QStringLiteral("Chinese_Taiwan_Stroke"),
        QStringLiteral("Croatian"),
        QStringLiteral("Cyrillic_General"),
        QStringLiteral("Czech"),
        QStringLiteral("Danish_Norwegian"),
        QStringLiteral("Estonian"),
        QStringLiteral("Finnish_Swedish"),
        QStringLiteral("French"),
        QStringLiteral("Georgian_Modern_Sort"),
        QStringLiteral("German_PhoneBook"),
        QStringLiteral("Greek"),
        QStringLiteral("Hebrew"),
        QStringLiteral("Hindi"),
        QStringLiteral("Hungarian"),
        QStringLiteral("Hungarian_Technical"),
        QStringLiteral("Icelandic"),
        QStringLiteral("Japanese"),
        QStringLiteral("Japanese_Unicode"),
        QStringLiteral("Korean_Wansung"),
        QStringLiteral("Korean_Wansung_Unicode"),
        QStringLiteral("Latin1_General"),
        QStringLiteral("Latvian"),
        QStringLiteral("Lithuanian"),
        QStringLiteral("Lithuanian_Classic"),
        QStringLiteral("FYRO Macedonian"),
        QStringLiteral("Mexican_Trad_Spanish"),
        QStringLiteral("Modern_Spanish"),
        QStringLiteral("Polish"),
        QStringLiteral("Romanian"),
        QStringLiteral("Slovak"),
        QStringLiteral("Slovenian"),
        QStringLiteral("Thai"),
        QStringLiteral("Turkish"),
        QStringLiteral("Ukrainian"),
        QStringLiteral("Vietnamese"),
    };
    return languages;
}

QString TfrmLorvaneDbInit::Resources()
{
    // The pictures are registered on the first call, before the path is handed out, so whoever
    // gets the root from here can open files below it. A path written out elsewhere would not have
    // that assurance.
    static const bool registered = [] {
        InitPicturesResource();
        return true;
    }();
    (void)registered;
    return QStringLiteral(":/dbinit");
}

void TfrmLorvaneDbInit::FormCreate()
{
    setWindowTitle(Caption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QImage picture;
    // One picture serves all five headers. If it is missing or cannot be read, the exception
    // leaves the constructor before any page is made, and main shows its message and ends with
    // exit code 1.
    LoadJpegFromInstance(picture, QStringLiteral("SetupIcon"), Resources());
    const QIcon icon(Resources() + QStringLiteral("/ICO_0"));
    // Set for the application as well, so that its other windows, such as message boxes, take the
    // same icon unless they have their own.
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
    // Read once, so the check, the creation and the messages all speak of the same file. The
    // application's names must be set before the form is made, since they place the data folder.
    FDataFileName = AppPaths::DatabaseFileName();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    paContainer = new QWidget(this);
    paContainer->setObjectName(QStringLiteral("paContainer"));
    auto* containerLayout = new QVBoxLayout(paContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(paContainer, 1);
    // Owns the pages that are not on display. It is in no layout and is never shown, so a page
    // moved here stays out of sight but keeps its contents.
    tsSwap = new QWidget(this);
    tsSwap->setObjectName(QStringLiteral("tsSwap"));
    tsSwap->hide();

    // Each NewPage call below points this at the layout of its own page, so a page's contents must
    // be added before the next page is made.
    QVBoxLayout* body = nullptr;
    paWelcome =
        NewPage(tsSwap, QStringLiteral("paWelcome"), QStringLiteral("Lorvane database initialization"),
                QStringLiteral("Running Lorvane for the first time..."), picture, body);
    QTextEdit* meWelcome = NewMemo(paWelcome, QStringLiteral("meWelcome"), Blue);
    SetMemoText(meWelcome, QStringLiteral("Before running Lorvane for the first time, its database must be "
                                          "initialized.\n\nClick \"Next\" to proceed."));
    body->addWidget(meWelcome);

    paCollation =
        NewPage(tsSwap, QStringLiteral("paCollation"), QStringLiteral("Select Lorvane database language"),
                QStringLiteral("Specify the language of the Lorvane database"), picture, body);
    QTextEdit* meCollation = NewMemo(paCollation, QStringLiteral("meCollation"), Blue);
    SetMemoText(meCollation,
                QStringLiteral("You must specify a language for the Lorvane database which will be "
                               "created.\n\nFrom the list box below, select a language and click OK "
                               "to proceed."));
    meCollation->setFixedHeight(72);
    body->addWidget(meCollation);
    lbCollation = new QListWidget(paCollation);
    lbCollation->setObjectName(QStringLiteral("lbCollation"));
    lbCollation->setSelectionMode(QAbstractItemView::SingleSelection);
    lbCollation->addItems(Languages());
    body->addWidget(lbCollation, 1);

    paProcess =
        NewPage(tsSwap, QStringLiteral("paProcess"), QStringLiteral("Creating Lorvane database"),
                QStringLiteral("Please wait while Lorvane database is being initialized..."), picture, body);
    meProcess = NewMemo(paProcess, QStringLiteral("meProcess"), palette().color(QPalette::WindowText));
    meProcess->hide();
    body->addWidget(meProcess);
    body->addStretch();

    paFinish = NewPage(tsSwap, QStringLiteral("paFinish"),
                       QStringLiteral("Lorvane database initialization completed"), QString(), picture, body);
    meFinish = NewMemo(paFinish, QStringLiteral("meFinish"), Green);
    SetMemoText(meFinish, CompletedText);
    body->addWidget(meFinish);

    paErrors = NewPage(tsSwap, QStringLiteral("paErrors"),
                       QStringLiteral("Lorvane database initialization failed"), QString(), picture, body);
    meErrors = NewMemo(paErrors, QStringLiteral("meErrors"), Red);
    SetMemoText(meErrors, ErrorsFormat);
    body->addWidget(meErrors);

    // The order gives the page numbers: page N is the entry at N - 1, so page 4 is paFinish.
    // ShowPage, DefaultButton and btnFinishClick all count on these numbers.
    FPages = {paWelcome, paCollation, paProcess, paFinish, paErrors};

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 8, 8, 8);
    // Set, since a nested layout takes the spacing of the one it is in, and that one has none.
    buttons->setSpacing(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this));
    buttons->addStretch();
    const auto newButton = [&](const QString& name, const QString& text) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        // A button that has the focus takes Enter itself.
        button->setAutoDefault(true);
        // Hidden until ShowPage picks the buttons of a page. A hidden button takes no room in the
        // row, and the stretch before the buttons keeps the visible ones at the right edge.
        button->hide();
        buttons->addWidget(button);
        return button;
    };
    btnNext = newButton(QStringLiteral("btnNext"), QStringLiteral("Next"));
    btnCreateDB = newButton(QStringLiteral("btnCreateDB"), QStringLiteral("OK"));
    QFont bold = btnCreateDB->font();
    bold.setBold(true);
    btnCreateDB->setFont(bold);
    btnCancel = newButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"));
    btnFinish = newButton(QStringLiteral("btnFinish"), QStringLiteral("Finish"));
    // All three can carry the mark because no two of them show on the same page. In a window that
    // is not a dialog, the mark does not bring Enter to the button; keyPressEvent does that.
    for (QPushButton* button : {btnNext, btnCreateDB, btnFinish})
        button->setDefault(true);
    layout->addLayout(buttons);

    connect(btnNext, &QPushButton::clicked, this, &TfrmLorvaneDbInit::btnNextClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLorvaneDbInit::btnCancelClick);
    connect(btnCreateDB, &QPushButton::clicked, this, &TfrmLorvaneDbInit::btnCreateDBClick);
    connect(btnFinish, &QPushButton::clicked, this, &TfrmLorvaneDbInit::btnFinishClick);

    // FormShow centres the window by this size, so it must be settled before the first show.
    setFixedSize(500, 380);
}

void TfrmLorvaneDbInit::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Restoring from the task bar shows the window again: only the first show starts the wizard.
    if (!Event->spontaneous() && FCurrentPage == 0)
        FormShow();
}

void TfrmLorvaneDbInit::FormShow()
{
    // The available area leaves out task bars and panels. With an area of 1920 by 1040 at 0, 0,
    // the centre is 959, 519; less half the window, 250 and 190, the window goes to 709, 329.
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    const auto found = lbCollation->findItems(DefaultLanguage, Qt::MatchExactly);
    if (!found.isEmpty())
        lbCollation->setCurrentItem(found.first());
    ShowPage(1);
}

void TfrmLorvaneDbInit::ShowPage(quint8 Page)
{
    // Pages count from 1, and 0 means that none has been shown yet. Any number outside the list
    // leaves the current page as it is.
    if (Page < 1 || Page > FPages.size())
        return;
    if (FCurrentPage != 0) {
        QWidget* shown = FPages[FCurrentPage - 1];
        shown->hide();
        // A new parent also takes the page out of the container's layout, so the layout holds one
        // page at a time and gives it the full height.
        shown->setParent(tsSwap);
    }
    QWidget* page = FPages[Page - 1];
    paContainer->layout()->addWidget(page);
    page->show();
    // Set before the focus is chosen below, since DefaultButton answers for the current page and
    // would otherwise name the button of the page just left.
    FCurrentPage = Page;
    // Page 3 matches none of these tests, so no button shows while the database is being made, and
    // there is nothing to cancel or start twice.
    btnNext->setVisible(Page == 1);
    btnCreateDB->setVisible(Page == 2);
    btnCancel->setVisible(Page == 1 || Page == 2);
    btnFinish->setVisible(Page == 4 || Page == 5);
    // On the language page the list gets the focus, so the arrow keys change the language at once;
    // Enter still reaches OK through keyPressEvent.
    if (Page == 2)
        lbCollation->setFocus(Qt::OtherFocusReason);
    else if (QPushButton* button = DefaultButton())
        button->setFocus(Qt::OtherFocusReason);
}

QPushButton* TfrmLorvaneDbInit::DefaultButton() const
{
    switch (FCurrentPage) {
    case 1:
        return btnNext;
    case 2:
        return btnCreateDB;
    case 4:
    case 5:
        return btnFinish;
    // Page 3, and the time before the first page: Enter has nothing to press.
    default:
        return nullptr;
    }
}

void TfrmLorvaneDbInit::keyPressEvent(QKeyEvent* Event)
{
    // Enter that no control took: the language list and the memos leave it to the window.
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        // Visibility is tested because click() works on a hidden button too.
        if (QPushButton* button = DefaultButton(); button && button->isVisible() && button->isEnabled()) {
            button->click();
            Event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(Event);
}

void TfrmLorvaneDbInit::BringToFront()
{
    // A window that is already visible keeps its state; one that is minimized or hidden must be
    // shown first, or there would be nothing to bring forward.
    if (isMinimized() || !isVisible())
        showNormal();
    ForceForegroundWindow(this);
}

void TfrmLorvaneDbInit::btnNextClick()
{
    ShowPage(2);
}

void TfrmLorvaneDbInit::btnCancelClick()
{
    // Cancel shows on the first two pages only, before a file is created or a setting is written,
    // so there is nothing to undo.
    close();
}

void TfrmLorvaneDbInit::btnCreateDBClick()
{
    const QList<QListWidgetItem*> selected = lbCollation->selectedItems();
    if (selected.isEmpty()) {
        ShowMessage(QStringLiteral("Please specify a language to proceed"), this);
        return;
    }
    // Copied before the page changes, so the rest of the work no longer depends on the list.
    const QString language = selected.first()->text();
    ShowPage(3);
    // Once, so that the page paints before the work; the user's input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        // A file in the database's place: a complete Lorvane database is adopted, anything else refused.
        if (DataFileExists()) {
            // Being a database is not enough: the file is held against the shape of the latest
            // schema, and one that falls short is refused and left in place.
            if (!CheckLorvaneDatabaseFile(FDataFileName, DatabaseCreator::LatestSchemaShape()).Complete) {
                ShowErrors(FileExistsFormat.arg(QDir::toNativeSeparators(FDataFileName)));
                return;
            }
            // An adopted file gets no language row: the language chosen on page 2 is written only
            // into a database created here.
            MarkDatabaseInitialized();
            ShowFinished(AdoptedFormat.arg(QDir::toNativeSeparators(FDataFileName)));
            return;
        }
        DeleteSetupTempFolder();
        RunScripts(language);
    } catch (const std::exception& error) {
        // Takes what the check of an existing file or the setting of the mark throws; RunScripts
        // shows its own errors.
        ShowErrors(MessageOf(error));
    }
}

void TfrmLorvaneDbInit::btnFinishClick()
{
    // Page 5 has the same button, but after a failure it only closes the window.
    if (FCurrentPage == 4)
        StartProgram(GetAppFolder() + MainProgram);
    close();
}

bool TfrmLorvaneDbInit::DataFileExists()
{
    const QFileInfo file(FDataFileName);
    // exists() follows a link to its target, so a link to a missing file answers false there; the
    // second test still counts the place as taken, as the creation itself would.
    return file.exists() || file.isSymLink();
}

void TfrmLorvaneDbInit::RunScripts(const QString& Language)
{
    try {
        TCursorRestore busy(crHourGlass);
        // A script set in FScript takes the place of the built-in one; the language and the schema
        // marks are added to either.
        const QString script = FScript.isEmpty() ? DatabaseCreator::CreationScript() : FScript;
        // Returns only after the commit. If a batch or the language row fails, it removes the
        // files it made and throws, so the user can run the wizard again without meeting a
        // leftover file. Language is captured by reference, which holds because the call is over
        // before this method returns.
        DatabaseCreator::CreateDatabaseFromScript(
            FDataFileName, script, [this](const QString& batch) { meProcess->setPlainText(batch); },
            [&Language](SqlDatabase& db) { WriteDatabaseLanguage(db, Language); });
        meProcess->clear();
        // Comes after the creation, so a failed script never leaves the setting saying that a
        // database is there.
        MarkDatabaseInitialized();
        ShowFinished(CompletedText);
    } catch (const std::exception& error) {
        meProcess->clear();
        ShowErrors(MessageOf(error));
    }
}

void TfrmLorvaneDbInit::MarkDatabaseInitialized()
{
    ConfigKeys::SetDatabaseInitialized(true);
}

void TfrmLorvaneDbInit::ShowFinished(const QString& Text)
{
    // The memo was filled with the text for a new database when the page was built; an adopted one
    // needs its own words, set before the page shows.
    SetMemoText(meFinish, Text);
    ShowPage(4);
}

void TfrmLorvaneDbInit::ShowErrors(const QString& Error)
{
    // The format is filled anew from the constant each time, and the error goes in as it is: a
    // "%1" inside its text is not replaced again.
    SetMemoText(meErrors, ErrorsFormat.arg(Error));
    ShowPage(5);
}
