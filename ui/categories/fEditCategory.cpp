/*
 * Edits the name and description of a category that is already in the main data module's tree, a
 * new one included. EditCategory or NewCategory must be called before the dialog runs: it binds
 * the code and fills the edits, and without a code OK finds nothing to store and does not close.
 * OK looks the category up again, writes both texts and accepts only if that worked.
 */
#include "fEditCategory.h"

#include "EngineVL.h"
#include "ResBtBtn.h"
#include "StringResources.h"
#include "dMainVL.h"
#include "uDatabaseRequests.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int CategoriesHelpContext = 48;
} // namespace

TfrmEditCategory::TfrmEditCategory(TdmMain& Main, QWidget* Parent) : TFrmPersistent(Parent), FMain(Main)
{
    setObjectName(u"frmEditCategory"_s);
    setWindowTitle(u"Edit / Add Category"_s);
    setProperty("HelpContext", CategoriesHelpContext);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    edName = new QLineEdit(this);
    edName->setObjectName(u"edName"_s);
    edName->setStatusTip(u"Type the category name here"_s);
    // The edit itself cuts off anything beyond 60 characters, so StoreCategory needs no length
    // check.
    edName->setMaxLength(MaxNameLength);
    edDescription = new QLineEdit(this);
    edDescription->setObjectName(u"edDescription"_s);
    edDescription->setStatusTip(u"Type the description of the category here"_s);
    edDescription->setMaxLength(MaxDescriptionLength);
    fields->addRow(u"Name"_s, edName);
    fields->addRow(u"Description"_s, edDescription);
    layout->addLayout(fields);
    btnOK = DialogButton(u"OK"_s, u"btnOK"_s, this);
    btnOK->SetResourceId(u"BMP_OK"_s);
    btnOK->setDefault(true);
    btnCancel = DialogButton(u"Cancel"_s, u"btnCancel"_s, this);
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    connect(btnOK, &QPushButton::clicked, this, &TfrmEditCategory::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // At least 380 wide, with the height left to the layout; read after all rows are added.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
    FormCreate();
}

TfrmEditCategory::~TfrmEditCategory()
{
    DestroyForm();
}

// The code is set before ShowCategory, which reads it. Editing and creating differ only in the
// caption passed here.
void TfrmEditCategory::Bind(int CategoryCode, const QString& Caption)
{
    setWindowTitle(Caption);
    FCategoryCode = CategoryCode;
    ShowCategory();
}

void TfrmEditCategory::EditCategory(int CategoryCode)
{
    Bind(CategoryCode, StringResources::SEditCategoryCaption());
}

void TfrmEditCategory::NewCategory(int CategoryCode)
{
    Bind(CategoryCode, StringResources::SNewCategoryCaption());
}

TCategory* TfrmEditCategory::FindCategory(int Code) const
{
    const TCategories* tree = FMain.Categories();
    // Code 0, the value before Bind, counts as no category and is not searched for.
    return tree && Code != 0 ? tree->FindByCode(Code) : nullptr;
}

void TfrmEditCategory::ShowCategory()
{
    // A category that is not found empties both edits, so no texts of an earlier one remain.
    const TCategory* category = FindCategory(FCategoryCode);
    edName->setText(category ? category->Name() : QString());
    edDescription->setText(category ? category->Description() : QString());
}

bool TfrmEditCategory::StoreCategory()
{
    TCategory* category = FindCategory(FCategoryCode);
    // Both conditions are tested before the first write, so the name is never stored without the
    // description.
    if (!category || edName->text().trimmed().isEmpty())
        return false;
    // The name as typed, blanks around it included.
    category->SetName(edName->text());
    category->SetDescription(edDescription->text());
    return true;
}

void TfrmEditCategory::btnOKClick()
{
    // On failure nothing is said and the dialog stays open with the typed texts.
    if (StoreCategory())
        accept();
}
