#pragma once

#include "fPersistent.h"

class QLineEdit;
class TCategory;
class TResBitBtn;
class TdmMain;

// Edits the name and the description of one category of its main data module's tree, named by its
// code and looked up whenever it is read or written. OK stores both into the category and its row; a
// name that is blank after trimming keeps the dialog open without a message. Cancel changes nothing.
class TfrmEditCategory final : public TFrmPersistent
{
    Q_OBJECT

public:
    // The longest name and description the categories table takes.
    static constexpr int MaxNameLength = 60;
    static constexpr int MaxDescriptionLength = 255;

    // Main: the module whose category tree the dialog edits; it must outlive the dialog.
    explicit TfrmEditCategory(TdmMain& Main, QWidget* Parent = nullptr);
    ~TfrmEditCategory() override;

    // Caption "Edit category" or "New category", then the category's values in the edits.
    void EditCategory(int CategoryCode);
    void NewCategory(int CategoryCode);
    int CategoryCode() const noexcept { return FCategoryCode; }

    void ShowCategory();
    // False, storing nothing, for a blank name or a category no longer in the tree.
    bool StoreCategory();
    void btnOKClick();

    QLineEdit* edName = nullptr;
    QLineEdit* edDescription = nullptr;
    TResBitBtn* btnOK = nullptr;
    TResBitBtn* btnCancel = nullptr;

private:
    void Bind(int CategoryCode, const QString& Caption);
    // The category of Code in the tree; nullptr when none.
    TCategory* FindCategory(int Code) const;

    TdmMain& FMain;
    int FCategoryCode = 0;
};
