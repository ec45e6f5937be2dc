/*
 * Gives the settings pages their common ground: resetting the edited copy, reaching the layout's
 * optional interfaces and building widgets. A derived page calls NewGroupBoxPage or NewPanelPage,
 * and both end in MakePage, which hides the widget and records it for Page().
 */
#include "PreferencesPage.h"

#include "EngineVL.h"
#include "FormKit.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

void TPreferencesCopy::RestoreDefaults()
{
    // Settings without the Reset flag keep the value they already have in the copy.
    for (const TAppSettingDef& setting : AppSettingsCatalogue())
        if (setting.Reset)
            SetValue(setting.Name, setting.Default());
    Search.FSearchAllCategories = true;
    DefaultPanels = true;
    // Changes the entries present and adds none, so an empty list stays empty.
    for (bool& visible : PanelsVisible)
        visible = true;
}

ITaskAssistantSettings* TPreferencesContext::TaskAssistant() const
{
    // Null without a layout, so callers must test the result.
    return Parts.Layout ? Parts.Layout->TaskAssistant() : nullptr;
}

IToolbarSettings* TPreferencesContext::ToolbarAssistant() const
{
    return Parts.Layout ? Parts.Layout->ToolbarAssistant() : nullptr;
}

bool TPreferencesContext::EntriesOpen() const
{
    const TEntryManager* manager = Main.EntryManager();
    return manager && manager->OpenEntries().Count() > 0;
}

void TPreferencesPage::MakePage(QWidget* Page, int HelpContext)
{
    Page->setProperty("HelpContext", HelpContext);
    // A child never hidden explicitly would appear as soon as its parent is shown.
    Page->hide();
    FPage = Page;
}

QGroupBox* TPreferencesPage::NewGroupBoxPage(const QString& Name, const QString& Caption, int HelpContext)
{
    QGroupBox* page = NewGroupBox(FContext.Swap, Name, Caption);
    MakePage(page, HelpContext);
    return page;
}

QFrame* TPreferencesPage::NewPanelPage(const QString& Name, int HelpContext)
{
    QFrame* page = NewPanel(FContext.Swap, Name);
    MakePage(page, HelpContext);
    return page;
}

QLabel* TPreferencesPage::NewLabel(QWidget* Parent, const QString& Name, const QString& Caption)
{
    auto* label = new QLabel(Caption, Parent);
    label->setObjectName(Name);
    label->setWordWrap(true);
    return label;
}

QLineEdit* TPreferencesPage::NewEdit(QWidget* Parent, const QString& Name)
{
    auto* edit = new QLineEdit(Parent);
    edit->setObjectName(Name);
    return edit;
}
