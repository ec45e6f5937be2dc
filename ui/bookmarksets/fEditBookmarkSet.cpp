/*
 * Builds a small fixed-size form for a bookmark set's name and description, and a function that
 * creates a set from what was typed. The form only holds text: a caller chooses the mode, fills
 * both edits, runs it modally and reads them back after acceptance. CreateBookmarkSetDialog
 * follows that path, then passes the trimmed texts to a bookmark set data module opened on the
 * given connection.
 */
#include "fEditBookmarkSet.h"

#include "EllipsisLabel.h"
#include "FormKit.h"
#include "ModalDialogs.h"
#include "ResBtBtn.h"
#include "dBookmarkSets.h"
#include "dConnectionVL.h"

#include "system/Exceptions.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int HelpContext = 49;
}

TFrmEditBookmarkSet::TFrmEditBookmarkSet(QWidget* Parent)
    : TFrmPersistent(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"FrmEditBookmarkSet"_s);
    setWindowTitle(u"Edit / Add bookmark set"_s);
    setProperty("HelpContext", HelpContext);
    auto* layout = new QVBoxLayout(this);
    EllipsisLabel1 = new TEllipsisLabel(u"Name"_s, this);
    EllipsisLabel1->setObjectName(u"EllipsisLabel1"_s);
    QFont bold = EllipsisLabel1->font();
    bold.setBold(true);
    EllipsisLabel1->setFont(bold);
    edName = new QLineEdit(this);
    edName->setObjectName(u"edName"_s);
    edName->setStatusTip(u"Type a name for the bookmark set here"_s);
    EllipsisLabel2 = new TEllipsisLabel(u"Description"_s, this);
    EllipsisLabel2->setObjectName(u"EllipsisLabel2"_s);
    edDescription = new QLineEdit(this);
    edDescription->setObjectName(u"edDescription"_s);
    edDescription->setStatusTip(u"Type a description for the bookmark set here"_s);
    // The casts give the braced list one element type; with mixed pointer types the loop could not
    // deduce it.
    for (QWidget* row : {static_cast<QWidget*>(EllipsisLabel1), static_cast<QWidget*>(edName),
                         static_cast<QWidget*>(EllipsisLabel2), static_cast<QWidget*>(edDescription)})
        layout->addWidget(row);

    btnOK = NewResButton(this, {.Name = u"btnOK"_s,
                                .Caption = u"OK"_s,
                                .Hint = u"Saves changes to bookmark sets"_s,
                                .Picture = u"BMP_DISK_BLUE_NORMAL_15x14"_s,
                                .OnClick = [this] { btnOKClick(); }});
    // Enter in either edit now presses OK and so runs the name check.
    btnOK->setDefault(true);
    btnCancel = NewResButton(this, {.Name = u"btnCancel"_s,
                                    .Caption = u"Cancel"_s,
                                    .Hint = u"Exits without saving changes to bookmark sets"_s,
                                    .Picture = u"BMP_ARROWUP_FAT_RED_NORMAL"_s,
                                    .OnClick = [this] { reject(); }});
    layout->addStretch(1);
    layout->addLayout(NewButtonRow({btnOK, btnCancel}));
    // Taken once every row is in the layout, because the hint is read only here. The width is at
    // least 380 and the 0 leaves the height to the hint: 250 x 150 becomes 380 x 150.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
    edName->setFocus();
    FormCreate();
}

void TFrmEditBookmarkSet::SetNewMode(bool Value)
{
    FNewMode = Value;
    setWindowTitle(Value ? u"New bookmark set"_s : u"Edit bookmark set"_s);
}

QString TFrmEditBookmarkSet::GetName() const
{
    return edName->text();
}

void TFrmEditBookmarkSet::SetName(const QString& Value)
{
    edName->setText(Value);
}

QString TFrmEditBookmarkSet::GetDescription() const
{
    return edDescription->text();
}

void TFrmEditBookmarkSet::SetDescription(const QString& Value)
{
    edDescription->setText(Value);
}

// Returning without accept() keeps the dialog open. The trim serves the test only: " Set A "
// passes and GetName() still returns it with its blanks.
void TFrmEditBookmarkSet::btnOKClick()
{
    if (GetName().trimmed().isEmpty())
        return;
    accept();
}

int CreateBookmarkSetDialog(TdmConnection& Connection)
{
    QString name, description;
    {
        // The inner block destroys the dialog before the set is stored, so both texts are copied
        // out while its edits still exist.
        TFrmEditBookmarkSet dialog;
        dialog.SetNewMode(true);
        dialog.SetName(QString());
        dialog.SetDescription(QString());
        if (RunModal(dialog) != QDialog::Accepted)
            return -1;
        name = dialog.GetName().trimmed();
        description = dialog.GetDescription().trimmed();
    }
    TdmBookmarkSets sets(Connection);
    return sets.CreateBookmarkSet(name, description);
}
