/*
 * Builds four pages of the preferences dialog and carries their settings between the widgets and
 * the dialog's copy. Each constructor makes its page's widgets and stores their pointers in the
 * caller's controls struct, which the page keeps by reference, so the struct must outlive the
 * page. Load then fills the widgets from the copy, and Save writes their state back to it. Where
 * one widget governs what another shows, Load calls the handler itself and does not rely on a
 * signal. Only the colour page's apply button reaches past the copy, to the main window.
 */
#include "AppearancePages.h"

#include "FancyComboBoxes.h"
#include "FormKit.h"
#include "Gui.h"
#include "dMainVL.h"

#include "system/Exceptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
namespace Names = AppSettingNames;

// The position in this table is the scheme's number: the combo box index is saved as the setting
// and picks the picture. SchemeNames must keep the same order, and reordering both would change
// what an already stored number means.
const QString SchemePictures[ColourSchemeCount] = {u"BMP_COLOURSCHEME_DUSK"_s, u"BMP_COLOURSCHEME_SIMPLE"_s,
                                                   u"BMP_COLOURSCHEME_DAWN"_s, u"BMP_COLOURSCHEME_GOLD"_s};
const QString SchemeNames[ColourSchemeCount] = {u"Dusk"_s, u"Simple"_s, u"Dawn"_s, u"Gold"_s};

QImage JpegPicture(const QString& Name)
{
    // Stays a null image when loading throws before filling it; the label then simply shows
    // nothing.
    QImage picture;
    try {
        LoadJpegResource(picture, Name);
    } catch (const Exception&) {
        // A missing picture leaves its place empty; the setting is still chosen.
    }
    return picture;
}

// A label that shows a picture.
QLabel* NewPicture(QWidget* Parent, const QString& Name, QSize Size)
{
    auto* picture = new QLabel(Parent);
    picture->setObjectName(Name);
    picture->setFixedSize(Size);
    // The picture is stretched to the label's fixed size whatever its own size is, so the
    // proportions passed in Size decide how it looks.
    picture->setScaledContents(true);
    return picture;
}
} // namespace

// ---- "Colours" ---------------------------------------------------------------------------------------

TColoursPage::TColoursPage(TPreferencesContext& Context, TColoursControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.gbColours = NewGroupBoxPage(u"gbColours"_s, u"Colour scheme"_s, 29);
    QWidget* page = C.gbColours;
    auto* layout = new QGridLayout(page);
    C.coColourScheme = new TFancyComboBox(page);
    C.coColourScheme->setObjectName(u"coColourScheme"_s);
    for (const QString& name : SchemeNames)
        C.coColourScheme->addItem(name);
    C.imgColourScheme = NewPicture(page, u"imgColourScheme"_s, QSize(200, 150));
    C.btnApplyColorScheme = NewPushButton(page, {.Name = u"btnApplyColorScheme"_s,
                                                 .Caption = u"Apply colours"_s,
                                                 .OnClick = [this] { btnApplyColorSchemeClick(); }});
    layout->addWidget(C.coColourScheme, 0, 0);
    layout->addWidget(C.btnApplyColorScheme, 0, 1);
    layout->addWidget(C.imgColourScheme, 1, 0, 1, 2);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(2, 1);
    // Connected after the items were added: the first addItem makes index 0 current, which would
    // otherwise load a preview before Load has chosen the scheme.
    connect(C.coColourScheme, &QComboBox::currentIndexChanged, this, &TColoursPage::ShowColourSchemePreview);
}

void TColoursPage::Load(const TPreferencesCopy& Copy)
{
    {
        // Holds back currentIndexChanged, so that the picture is loaded once, by the call after
        // this block. That call is also needed when the index does not change, since no signal
        // would come then.
        const QSignalBlocker quiet(C.coColourScheme);
        // Keeps a stored number inside the list: -1 becomes 0, and a number past the end becomes
        // the last scheme. Without this the combo box could end up with no current item.
        C.coColourScheme->setCurrentIndex(
            std::clamp(Copy.Value(Names::ColourScheme).toInt(), 0, ColourSchemeCount - 1));
    }
    ShowColourSchemePreview();
}

void TColoursPage::Save(TPreferencesCopy& Copy)
{
    Copy.SetValue(Names::ColourScheme, C.coColourScheme->currentIndex());
}

void TColoursPage::ShowColourSchemePreview()
{
    // The index is -1 while nothing is selected; the check keeps it from reaching the picture
    // table, and the label keeps what it showed.
    const int scheme = C.coColourScheme->currentIndex();
    if (scheme < 0 || scheme >= ColourSchemeCount)
        return;
    C.imgColourScheme->setPixmap(QPixmap::fromImage(JpegPicture(SchemePictures[scheme])));
}

void TColoursPage::btnApplyColorSchemeClick()
{
    // The check has to come before the conversion to quint8, which would turn -1 into 255.
    const int scheme = C.coColourScheme->currentIndex();
    if (scheme < 0)
        return;
    // The dialog's copy follows.
    FContext.Main.SetColourScheme(quint8(scheme));
    FContext.Copy.SetValue(Names::ColourScheme, scheme);
}

// ---- "Layout" ----------------------------------------------------------------------------------------

TLayoutPage::TLayoutPage(TPreferencesContext& Context, TLayoutControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.gbLayout = NewGroupBoxPage(u"gbLayout"_s, u"Task assistant"_s, 30);
    QWidget* page = C.gbLayout;
    auto* layout = new QGridLayout(page);
    // The group makes the two radio buttons exclusive and gives each the pane layout value as its
    // id, so a checked id can go into the copy without translation.
    FSide = new QButtonGroup(page);
    C.rbLayoutLeft = NewRadio(page, u"rbLayoutLeft"_s, u"Task assistant left"_s, *FSide, PaneLayoutLeft);
    C.rbLayoutRight = NewRadio(page, u"rbLayoutRight"_s, u"Task assistant right"_s, *FSide, PaneLayoutRight);
    C.imLayoutLeft = NewPicture(page, u"imLayoutLeft"_s, QSize(160, 120));
    C.imLayoutRight = NewPicture(page, u"imLayoutRight"_s, QSize(160, 120));
    // Labels have no click signal, so the page watches both pictures for presses, and for the
    // moves and resizes that the frame has to follow.
    C.imLayoutLeft->installEventFilter(this);
    C.imLayoutRight->installEventFilter(this);
    C.imLayoutLeft->setPixmap(QPixmap::fromImage(JpegPicture(u"BMP_LAYOUT_LEFT"_s)));
    C.imLayoutRight->setPixmap(QPixmap::fromImage(JpegPicture(u"BMP_LAYOUT_RIGHT"_s)));
    layout->addWidget(C.imLayoutLeft, 0, 0);
    layout->addWidget(C.imLayoutRight, 0, 1);
    layout->addWidget(C.rbLayoutLeft, 1, 0);
    layout->addWidget(C.rbLayoutRight, 1, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(2, 1);
    C.shapeLayout = NewPanel(page, u"shapeLayout"_s, QFrame::Box | QFrame::Plain);
    C.shapeLayout->setLineWidth(2);
    // The frame lies on top of the chosen picture and would otherwise take the mouse presses meant
    // for it.
    C.shapeLayout->setAttribute(Qt::WA_TransparentForMouseEvents);
    // idClicked comes from clicks, not from setChecked, which is why Load calls ChooseSide itself.
    connect(FSide, &QButtonGroup::idClicked, this, &TLayoutPage::ChooseSide);
    // The task pane is the layout's: without it the page has nothing to edit.
    C.gbLayout->setEnabled(FContext.TaskAssistant() != nullptr);
}

void TLayoutPage::Load(const TPreferencesCopy& Copy)
{
    // Any value but PaneLayoutLeft counts as right, so a copy without a valid side still gets a
    // definite choice.
    ChooseSide(Copy.PaneLayout == PaneLayoutLeft ? PaneLayoutLeft : PaneLayoutRight);
}

void TLayoutPage::Save(TPreferencesCopy& Copy)
{
    // checkedId is -1 while no button is checked, so Load must have run before this.
    Copy.PaneLayout = FSide->checkedId();
}

void TLayoutPage::ChooseSide(int Id)
{
    // The button is checked first because PlaceLayoutShape reads the side from the radio buttons.
    CheckButtonById(*FSide, Id, PaneLayoutRight);
    PlaceLayoutShape();
}

void TLayoutPage::PlaceLayoutShape()
{
    const QLabel* picture = C.rbLayoutLeft->isChecked() ? C.imLayoutLeft : C.imLayoutRight;
    // Both widgets share the page's coordinates, so the geometry can be taken over directly. Three
    // pixels are added on each side: a 160 by 120 picture at (10, 10) gets a 166 by 126 frame at
    // (7, 7), and the line of width 2 stays clear of the picture.
    C.shapeLayout->setGeometry(picture->geometry().adjusted(-3, -3, 3, 3));
    C.shapeLayout->raise();
}

bool TLayoutPage::eventFilter(QObject* Watched, QEvent* Event)
{
    // The frame follows its picture wherever the page's layout puts it; a click on a picture chooses
    // its side.
    if (Event->type() == QEvent::Move || Event->type() == QEvent::Resize)
        PlaceLayoutShape();
    // Other mouse buttons, like the moves and resizes handled above, go on to the base class.
    if (Event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        // The constructor installs this filter on the two pictures only, so a press that is not on
        // the left one is on the right one.
        ChooseSide(Watched == C.imLayoutLeft ? PaneLayoutLeft : PaneLayoutRight);
        return true;
    }
    return TPreferencesPage::eventFilter(Watched, Event);
}

// ---- "Tray bar options" ------------------------------------------------------------------------------

TTrayBarPage::TTrayBarPage(TPreferencesContext& Context, TTrayBarControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.paTrayBarOptions = NewPanelPage(u"paTrayBarOptions"_s, 31);
    QWidget* page = C.paTrayBarOptions;
    auto* layout = new QVBoxLayout(page);
    C.chShowInTrayBar = NewCheck(page, u"chShowInTrayBar"_s, u"Show icon in Windows \"Tray Bar\""_s);
    C.gbNotifications = NewGroupBox(page, u"gbNotifications"_s, u"Notifications"_s);
    auto* notices = new QVBoxLayout(C.gbNotifications);
    C.chNotifyOnEntryChanges = NewCheck(C.gbNotifications, u"chNotifyOnEntryChanges"_s,
                                        u"Notify me when entries are modified / deleted / merged"_s);
    C.chNotifyOnMonitoredFolderChanges =
        NewCheck(C.gbNotifications, u"chNotifyOnMonitoredFolderChanges"_s,
                 u"Notify me when contents of \"monitored folder\" change"_s);
    notices->addWidget(C.chNotifyOnEntryChanges);
    notices->addWidget(C.chNotifyOnMonitoredFolderChanges);
    layout->addWidget(C.chShowInTrayBar);
    layout->addWidget(C.gbNotifications);
    layout->addStretch(1);
    // The clicked signal does not come from setChecked, so Load has to update the group's
    // visibility on its own.
    connect(C.chShowInTrayBar, &QCheckBox::clicked, this, &TTrayBarPage::ToggelShowTrayIcon);
}

void TTrayBarPage::Load(const TPreferencesCopy& Copy)
{
    C.chShowInTrayBar->setChecked(Copy.Value(Names::ShowTrayIcon).toBool());
    C.chNotifyOnEntryChanges->setChecked(Copy.Value(Names::NotifyEntries).toBool());
    C.chNotifyOnMonitoredFolderChanges->setChecked(Copy.Value(Names::NotifyMonitored).toBool());
    ToggelShowTrayIcon();
}

void TTrayBarPage::Save(TPreferencesCopy& Copy)
{
    // All three values are written even while the notifications group is hidden, so switching the
    // icon off does not lose the notification choices.
    Copy.SetValue(Names::ShowTrayIcon, C.chShowInTrayBar->isChecked());
    Copy.SetValue(Names::NotifyEntries, C.chNotifyOnEntryChanges->isChecked());
    Copy.SetValue(Names::NotifyMonitored, C.chNotifyOnMonitoredFolderChanges->isChecked());
}

void TTrayBarPage::ToggelShowTrayIcon()
{
    // Hiding leaves the boxes inside as they are; they come back with the same ticks when the icon
    // is chosen again.
    C.gbNotifications->setVisible(C.chShowInTrayBar->isChecked());
}

// ---- "Task assistant panels" -------------------------------------------------------------------------

TTaskPanelsPage::TTaskPanelsPage(TPreferencesContext& Context, TTaskPanelsControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.gbTaskPanels = NewGroupBoxPage(u"gbTaskPanels"_s, u"Visible task assistant panels"_s, 32);
    QWidget* page = C.gbTaskPanels;
    auto* layout = new QVBoxLayout(page);
    const struct
    {
        // Points at the pointer in the controls struct, so that the loop below can store each new
        // check box there.
        QCheckBox** Box;
        QString Name;
        QString Panel;
    } boxes[PanelCount] = {
        {&C.chTaskNewEntry, u"chTaskNewEntry"_s, u"Create new entry"_s},
        {&C.chTaskCurrentEntry, u"chTaskCurrentEntry"_s, u"Current entry"_s},
        {&C.chTaskMonitoredFolder, u"chTaskMonitoredFolder"_s, u"Monitored folder files"_s},
        {&C.chTaskSelectionActions, u"chTaskSelectionActions"_s, u"Selection actions"_s},
        {&C.chTaskSelectedEntries, u"chTaskSelectedEntries"_s, u"Selected entries"_s},
        {&C.chTaskBrowse, u"chTaskBrowse"_s, u"Browse"_s},
        {&C.chTaskCategories, u"chTaskCategories"_s, u"Categories"_s},
        {&C.chTaskBookmarks, u"chTaskBookmarks"_s, u"Bookmarks"_s},
        {&C.chTaskSorting, u"chTaskSorting"_s, u"Sorting"_s},
    };
    for (const auto& box : boxes) {
        *box.Box = NewCheck(page, box.Name, u"\"%1\""_s.arg(box.Panel));
        layout->addWidget(*box.Box);
    }
    layout->addStretch(1);
    // The task pane is the layout's: without it the page has nothing to edit.
    C.gbTaskPanels->setEnabled(FContext.TaskAssistant() != nullptr);
}

QList<QCheckBox*> TTaskPanelsPage::TaskPanelBoxes() const
{
    // The position in this list is the panel's index in PanelsVisible, for Load and Save alike.
    // The order must match the task pane's panel numbering, or a tick would show or hide a
    // different panel.
    return {C.chTaskNewEntry,         C.chTaskCurrentEntry,    C.chTaskMonitoredFolder,
            C.chTaskSelectionActions, C.chTaskSelectedEntries, C.chTaskBrowse,
            C.chTaskCategories,       C.chTaskBookmarks,       C.chTaskSorting};
}

void TTaskPanelsPage::Load(const TPreferencesCopy& Copy)
{
    // A panel without a stored value counts as visible: with three values in the copy, the boxes
    // at 3 to 8 are ticked.
    const QList<QCheckBox*> panels = TaskPanelBoxes();
    for (int i = 0; i < panels.size(); ++i)
        panels[i]->setChecked(Copy.PanelsVisible.value(i, true));
}

void TTaskPanelsPage::Save(TPreferencesCopy& Copy)
{
    // Emptied first because the loop appends: otherwise a copy that already holds nine values
    // would grow to eighteen, with the old ones still in front.
    Copy.PanelsVisible.clear();
    for (const QCheckBox* box : TaskPanelBoxes())
        Copy.PanelsVisible.append(box->isChecked());
}
