/*
 * Runs the program once over a demo database and takes the pictures from inside its startup.
 * ShootLorvane prepares a scratch world, the database and silent message boxes, then replaces the
 * message loop with a function that walks through the windows and calls the other shooting
 * functions. They share one main window and one database, so entries and MRU texts added by an
 * early step are still there for later ones. An error on the way is kept and thrown on after the
 * program object is gone.
 */
#include "LorvaneShots.h"

#include "CategoryDialogShots.h"
#include "DatabaseDialogShots.h"
#include "DemoDatabase.h"
#include "EntryDialogShots.h"
#include "EntryShots.h"
#include "MruListShots.h"
#include "OpenEntriesShots.h"
#include "ShotSupport.h"
#include "SideBrowserShots.h"

#include "FileProperties.h"
#include "LorvaneProgram.h"
#include "MessageDlg.h"
#include "dMainVL.h"
#include "fEntryBrowser.h"
#include "fPreferences.h"
#include "fSplash.h"
#include "system/AppPaths.h"
#include "system/Exceptions.h"

#include <QFile>

#include <exception>
#include <memory>

namespace {
// A message box would wait for a click that never comes: these boxes keep the text, the reason to
// stop, and give the box's escape button.
class TRecordedBoxes final : public IMessageBoxes
{
public:
    // Returns at once without opening a window. The answer is picked from the buttons the caller
    // offered.
    TMsgDlgBtn Show(const QString&, const QString& Text, TMsgDlgType, TMsgDlgButtons Buttons,
                    QWidget*) override
    {
        Shown.append(Text);
        return EscapeButton(Buttons);
    }

    // The texts in the order they were shown; they become part of the error when the program does
    // not start.
    QStringList Shown;
};
} // namespace

const QStringList& PreferencesPages()
{
    // Each name is handed to OpenPage and also goes into a file name: laMail gives
    // Lorvane-FrmPreferences-laMail.png.
    static const QStringList pages{
        QStringLiteral("laDragDrop"),       QStringLiteral("laEntryBrowsing"),
        QStringLiteral("laEntryEditing"),   QStringLiteral("tsEntrySelection"),
        QStringLiteral("laTextHandling"),   QStringLiteral("laMRUCategories"),
        QStringLiteral("tsSearchOptions"),  QStringLiteral("laLimits"),
        QStringLiteral("laColours"),        QStringLiteral("laLayout"),
        QStringLiteral("laTrayBarOptions"), QStringLiteral("laTaskAssistantPanels"),
        QStringLiteral("laToolbarButtons"), QStringLiteral("laCleanupTemp"),
        QStringLiteral("laFolders"),        QStringLiteral("laMail"),
        QStringLiteral("laHTML"),
    };
    return pages;
}

void ShootLorvane(TShooter& Shooter)
{
    // Has to come first: it redirects the folders before the database path is asked for. Being the
    // first local, it is also destroyed last, after the program that uses its folders.
    TScratchWorld world;
    MakeDemoDatabase();
    const auto boxes = std::make_shared<TRecordedBoxes>();
    // In force until the function ends, so boxes raised while the program shuts down are recorded
    // as well.
    const TMessageBoxesScope recorded(boxes);
    // Declared outside the block so that it outlives the program object.
    std::exception_ptr failure;
    {
        TLorvaneProgram program(world.RuntimeFolder());
        TStartupSteps steps = program.Steps();
        // Runs within RunStartup below, while the locals it captures by reference are still alive.
        steps.RunMessageLoop = [&] {
            try {
                // The splash first: it goes by itself two seconds after the start.
                if (!frmSplash)
                    throw Exception(QStringLiteral("The splash did not show"));
                Shooter.Shoot(*frmSplash, QStringLiteral("Lorvane-frmSplash.png"));

                TfrmLorvaneMain& window = *program.MainWindow();
                window.show();
                Shooter.Shoot(window, QStringLiteral("Lorvane-frmLorvaneMain.png"));

                // The entry browser with a search result, its second row expanded and the files shown.
                auto* browser = window.findChild<TfrmEntryBrowser*>();
                if (!browser)
                    throw Exception(QStringLiteral("The main window holds no entry browser"));
                browser->ShowSearchBar();
                browser->btnSearchClick();
                // Rows count from 0, so this is the second row; the mark below goes on the first.
                browser->GoToRow(1);
                browser->ExpandRow(1);
                browser->SetRowMarked(0, true);
                browser->ShowEntryFiles();
                Shooter.Shoot(*browser, QStringLiteral("Lorvane-frmEntryBrowser.png"));
                // The same beside the side browser and the task pane, at the least screen size and at
                // a laptop's.
                const QSize first = window.size();
                // The file name carries the size asked for: 800 by 600 gives
                // Lorvane-frmLorvaneMain-800x600.png.
                for (const QSize size : {QSize(800, 600), QSize(1280, 800)}) {
                    window.resize(size);
                    Shooter.Shoot(window, QStringLiteral("Lorvane-frmLorvaneMain-%1x%2.png")
                                              .arg(size.width())
                                              .arg(size.height()));
                }
                // Puts the opening size back, so that the laptop size does not carry over into the
                // steps that follow.
                window.resize(first);
                browser->HideEntryFiles();

                const QString file = world.Folder(QStringLiteral("Release checklist.txt"));
                QFile text(file);
                if (!text.open(QIODevice::WriteOnly) || text.write("build, test, tag\n") < 0)
                    throw Exception(QStringLiteral("Cannot write %1").arg(file));
                // Closed before the dialog looks at the file, so its 17 bytes are on disk and no
                // longer in a buffer.
                text.close();
                TFilePropertiesDialog properties(file, &window);
                properties.show();
                Shooter.Shoot(properties, QStringLiteral("Lorvane-FileProperties.png"));
                properties.hide();

                // The About box with its credits.
                TfrmSplash about(&window);
                about.show();
                about.laCreditsClick();
                about.StartMarquee();
                Shooter.Shoot(about, QStringLiteral("Lorvane-AboutBox.png"));
                about.hide();

                ShootMRUDropDown(Shooter, *dmMain->KeywordsMRU(), &window);
                // Stores a further entry, which the search repeated further down can then find.
                ShootEntryWindows(Shooter, &window);
                ShootEntryDialogs(Shooter, &window);
                ShootDatabaseDialogs(Shooter, &window);

                // The settings dialog, every page.
                TFrmPreferences preferences(
                    *dmMain, ProgramPreferencesParts(*dmMain, window.LayoutManager.get()), &window);
                preferences.show();
                // The same dialog stays open for all pages; OpenPage switches it before each
                // picture.
                for (const QString& page : PreferencesPages()) {
                    preferences.OpenPage(page);
                    Shooter.Shoot(preferences, QStringLiteral("Lorvane-FrmPreferences-%1.png").arg(page));
                }
                preferences.hide();

                ShootCategoryDialogs(Shooter, &window);

                // The main window wider, with its toolbar, side panel, entry list and task pane over a
                // search result with two marked entries.
                window.resize(1100, 700);
                // The database has gained an entry since the first search. The marks follow the
                // search, so they land on the rows of the new result.
                browser->btnSearchClick();
                browser->SetRowMarked(0, true);
                browser->SetRowMarked(1, true);
                // Called after the marking, so the actions are worked out for two marked entries.
                window.RefreshActionStates();
                Shooter.Shoot(window, QStringLiteral("Lorvane-frmLorvaneMain-layout.png"));

                ShootOpenEntries(Shooter, &window, window.LayoutManager.get());
                ShootSideBrowsers(Shooter, window, window.LayoutManager.get());
            } catch (...) {
                // Keeps the exception from passing through RunStartup, which sees an ordinary
                // return of 0 and can finish its own course.
                failure = std::current_exception();
            }
            return 0;
        };
        const TStartupResult result = RunStartup(steps);
        // An error kept by the function above takes precedence over the outcome. Otherwise the
        // recorded texts explain the failed start, joined by spaces: "A" and "B" end the message
        // as "A B".
        if (!failure && result.Outcome != TStartupOutcome::Ran)
            failure = std::make_exception_ptr(
                Exception(QStringLiteral("Lorvane did not start over the demo database: %1")
                              .arg(boxes->Shown.join(u' '))));
    }
    // Outside the block, so the program has been taken down before the error travels on.
    if (failure)
        std::rethrow_exception(failure);
}
