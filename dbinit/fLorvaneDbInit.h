#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QKeyEvent;
class QListWidget;
class QPushButton;
class QShowEvent;
class QTextEdit;

// The database initialisation wizard, the main window of LorvaneDBInit: it asks for the database's
// language, creates the database, sets the flag "Database initialized" and on Finish starts Lorvane.
//
// Pages, one at a time in paContainer (the others wait on tsSwap, hidden): 1 paWelcome, 2 paCollation
// (the language list lbCollation), 3 paProcess (while the database is made), 4 paFinish (done),
// 5 paErrors (failed, the errors in meErrors).
//
// The database is the file AppPaths::DatabaseFileName(). It is built in one transaction under a
// temporary name beside it and moved into place when complete, so neither a failure nor a kill leaves
// a file there (DatabaseCreator). A complete Lorvane database found there is adopted: only the flag
// is set.
// An empty or foreign file there is refused. The chosen language is kept in the new database, in
// the settings row of the key "Settings\Database" for all users and all computers, as the value
// "Language"; the database compares texts in the same way whatever the language.
class TfrmLorvaneDbInit final : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmLorvaneDbInit(QWidget* Parent = nullptr);
    ~TfrmLorvaneDbInit() override;
    TfrmLorvaneDbInit(const TfrmLorvaneDbInit&) = delete;
    TfrmLorvaneDbInit& operator=(const TfrmLorvaneDbInit&) = delete;

    // The languages of lbCollation, in their order.
    static const QStringList& Languages();
    // The resource root of the wizard's pictures ("SetupIcon", "ICO_0"), registered on first use.
    static QString Resources();

    // The page shown: 1 to 5; 0 before the first page is shown.
    quint8 CurrentPage() const { return FCurrentPage; }
    // Shows Page (1 to 5; another number changes nothing) and the buttons that page offers: Next on
    // page 1, OK on page 2, Cancel on pages 1 and 2, Finish on pages 4 and 5, none on page 3. Enter
    // presses the page's default button (Next, OK or Finish), or the button that has the focus; the
    // focus goes to the language list on page 2 and to the default button on the others.
    void ShowPage(quint8 Page);

    // Shows the window normally if it was minimized or hidden, and brings it to the front.
    void BringToFront();

    // A script to create the database with in place of the program's own (an empty one restores it).
    void SetCreationScript(const QString& Script) { FScript = Script; }

    QWidget* paContainer = nullptr;
    QWidget* tsSwap = nullptr;
    QWidget* paWelcome = nullptr;
    QWidget* paCollation = nullptr;
    QWidget* paProcess = nullptr;
    QWidget* paFinish = nullptr;
    QWidget* paErrors = nullptr;
    QListWidget* lbCollation = nullptr;
    QTextEdit* meProcess = nullptr; // hidden: the batch that runs
    QTextEdit* meFinish = nullptr;
    QTextEdit* meErrors = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCreateDB = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnFinish = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void FormCreate();
    void FormShow();
    void btnNextClick();
    void btnCancelClick();
    void btnCreateDBClick();
    void btnFinishClick();

    bool DataFileExists();
    void RunScripts(const QString& Language);
    void MarkDatabaseInitialized();
    void ShowFinished(const QString& Text);
    void ShowErrors(const QString& Error);
    // The default button of the page shown, null on page 3.
    QPushButton* DefaultButton() const;

    QList<QWidget*> FPages; // by page number - 1
    quint8 FCurrentPage = 0;
    QString FDataFileName;
    QString FScript;
};
