#pragma once

// What the pages of the settings dialog share: the parts the dialog works with, the copy of the
// settings it edits, and the page base class. Each page makes its own controls on its own page widget,
// loads them from the copy, and checks and saves them into a copy; the dialog holds the index, shows
// one page at a time and runs Load and Save over all of them.

#include "dMainVL.h"
#include "uMainWindowInterfaces.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

// What the settings dialog works with besides its main data module. A part left empty: without a
// layout the task pane and toolbar pages are disabled; without a category picker the Select button of
// the search options is; the folder and colour pickers default to the program's own dialogs.
struct TPreferencesParts
{
    IMainWindowLayout* Layout = nullptr;
    // The category picker in several-selection mode, preselected with Codes; true on OK with the codes
    // picked, in the order they were picked.
    std::function<bool(QWidget* Owner, QList<int>& Codes)> SelectCategories;
    // A folder picker starting at Folder; true with the folder chosen in Folder.
    std::function<bool(QWidget* Owner, const QString& Caption, const QString& Prompt, QString& Folder)>
        BrowseForFolder;
    // A colour dialog starting at Colour; true with the colour chosen in Colour.
    std::function<bool(QWidget* Owner, QColor& Colour)> ChooseColour;
};

// The task pane's sides as the layout page and the pane know them.
constexpr int PaneLayoutLeft = 3;
constexpr int PaneLayoutRight = 4;

// The copy of the settings the dialog edits.
struct TPreferencesCopy
{
    // Catalogue values by value name.
    QHash<QString, QVariant> Values;
    TVeltraneSearchOptions Search;
    // The task pane: which panels show, and its side.
    QList<bool> PanelsVisible;
    int PaneLayout = PaneLayoutRight;
    // Restore defaults was chosen: Save puts the task pane's panels to their defaults first.
    bool DefaultPanels = false;
    // The HTML background as BBGGRR without leading zeros, as Save took it; the main data module turns
    // it into the catalogue's value.
    QString HtmlBackgroundBGR;

    QVariant Value(const QString& Name) const { return Values.value(Name); }
    void SetValue(const QString& Name, const QVariant& Value) { Values.insert(Name, Value); }
    // The catalogue, the search options and the panels of the task pane to their defaults, as "Restore
    // defaults" puts them.
    void RestoreDefaults();
};

// What every page is given: the main data module whose settings the dialog edits, the dialog, its parts
// and its copy.
struct TPreferencesContext
{
    explicit TPreferencesContext(TdmMain& Module) : Main(Module) {}

    TdmMain& Main;
    QWidget* Dialog = nullptr; // owner of the pickers and the message boxes
    QWidget* Swap = nullptr;   // holds the pages not shown
    TPreferencesParts Parts;
    TPreferencesCopy Copy;

    ITaskAssistantSettings* TaskAssistant() const;
    IToolbarSettings* ToolbarAssistant() const;
    // True while entries are open for editing: the settings they use are locked.
    bool EntriesOpen() const;
};

// One page of the settings dialog. A page is a group box or a plain panel, made hidden on the dialog's
// swap sheet with its help context in its "HelpContext" property.
class TPreferencesPage : public QObject
{
public:
    explicit TPreferencesPage(TPreferencesContext& Context) : FContext(Context) {}

    QWidget* Page() const { return FPage; }

    // The page's controls from Copy.
    virtual void Load(const TPreferencesCopy& Copy) = 0;
    // The page's controls checked and taken into Copy; raises Exception on a refused field, and the
    // dialog then drops Copy.
    virtual void Save(TPreferencesCopy& Copy) = 0;

protected:
    QGroupBox* NewGroupBoxPage(const QString& Name, const QString& Caption, int HelpContext);
    QFrame* NewPanelPage(const QString& Name, int HelpContext);
    // A label whose words wrap.
    static QLabel* NewLabel(QWidget* Parent, const QString& Name, const QString& Caption);
    static QLineEdit* NewEdit(QWidget* Parent, const QString& Name);

    TPreferencesContext& FContext;

private:
    void MakePage(QWidget* Page, int HelpContext);

    QWidget* FPage = nullptr;
};
