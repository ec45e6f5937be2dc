#pragma once

#include "IUiServices.h"
#include "fStatusBar.h"

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class TBGroupBox;
class TResBitBtn;
class TResSpeedBtn3State;
class TdmMain;
class TdmMainMenus;

// The dialog that collects the title, keywords, category, source and comments of the entry a merge
// makes from several entries. Either all fields come from ONE of the entries (coOneEntry), or each is
// chosen separately from the values of the entries (or typed anew); both ways fill the same result
// controls of gbSeparate, which the getters read. The category is chosen among the entries' categories
// in coCategory or from the whole tree through the category menu; it is kept as its code. "Merge!"
// needs a title and a category.
class TfrmMergeEntries final : public TFrmStatusBar
{
    Q_OBJECT

public:
    // The category tree of Main; Menus: the shared popup menus (the category menu).
    TfrmMergeEntries(TdmMain& Main, TdmMainMenus& Menus, QWidget* Parent = nullptr);
    ~TfrmMergeEntries() override;

    // Fills the lists from Entries, in their order: coOneEntry and coTitle with every title, coKeywords
    // and coSource with the values that are not blank, meComments with the comments that are not blank
    // as lines, coCategory with each distinct category once.
    void SetEntries(const QList<TMergeEntryValues>& Entries);
    const TMergeEntryValues& GetEntry(int Index) const { return FEntries.at(Index); }
    QString GetTitle() const;
    QString GetKeywords() const;
    QString GetSource() const;
    QString GetComments() const;
    // The chosen values, the category's path included.
    TMergeEntryValues GetValues() const;

    // The code of the category chosen for the merged entry; 0 until one is chosen.
    int SelectedCategory = 0;

    // The handlers of the controls.
    void ToggleOneOrSeparate();
    // The values of the entry chosen in coOneEntry go into the result controls.
    void SelectOneEntry();
    // Pops the category menu up under the mouse.
    void btnSelectCategoryClick();
    // The category of the item chosen in coCategory.
    void coCategoryClick(int Index);
    // A category picked from the category menu: chosen, and listed in coCategory when it is not yet.
    void CategoryItemClick(int Code);
    // Whether the dialog may close with "Merge!": a title and a category are needed, else a message
    // says which is missing and the dialog stays open with the separate values shown.
    bool FormCloseQuery();

    TBGroupBox* gbMergeOptions = nullptr;
    QRadioButton* rbOneEntry = nullptr;
    QRadioButton* chSeparate = nullptr;
    TBGroupBox* gbOneEntry = nullptr;
    QComboBox* coOneEntry = nullptr;
    TBGroupBox* gbSeparate = nullptr;
    QComboBox* coTitle = nullptr;
    QComboBox* coKeywords = nullptr;
    QComboBox* coCategory = nullptr;
    TResSpeedBtn3State* btnSelectCategory = nullptr;
    QComboBox* coSource = nullptr;
    QPlainTextEdit* meComments = nullptr;
    TResBitBtn* btnSave = nullptr;
    TResBitBtn* btnCancel = nullptr;

public slots:
    void done(int Result) override;

protected:
    void FormShow() override;

private:
    // Shows the category of Code in coCategory, adding it with Path when it is not listed; Code 0
    // shows none.
    void ShowCategory(int Code, const QString& Path);

    TdmMain& FMain;
    TdmMainMenus& FMenus;
    QList<TMergeEntryValues> FEntries;
};
