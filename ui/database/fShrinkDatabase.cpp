/*
 * Runs one compacting request on the given connection after a click, and closes whatever the
 * outcome. The dialog derives directly from QDialog, so it has no FormCreate or DestroyForm steps
 * and handles the help key itself.
 */
#include "fShrinkDatabase.h"

#include "MessageDlg.h"
#include "ResBtBtn.h"
#include "StringResources.h"
#include "dConnectionVL.h"
#include "uDatabaseRequests.h"
#include "uHelp.h"

#include <QKeyEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int HelpContext = 60;
} // namespace

TFrmShrinkDatabase::TFrmShrinkDatabase(TdmConnection& Gateway, QWidget* Parent)
    : QDialog(Parent), FGateway(Gateway)
{
    QVBoxLayout* layout = NewDialogHead(
        *this, u"FrmShrinkDatabase"_s, u"Compact Lorvane Database"_s, HelpContext,
        u"Click \"Compact\" if you wish the database to be \"shrinked\" so that it occupies as little disk "
        "space as possible. Please note that this procedure may last several seconds."_s);
    btnSave = DialogButton(u"Compact !"_s, u"btnSave"_s, this,
                           u"Start compacting the database (this may take a while)"_s);
    btnCancel = DialogButton(u"Cancel"_s, u"btnCancel"_s, this);
    layout->addLayout(ButtonRow({btnSave, btnCancel}));
    connect(btnSave, &QPushButton::clicked, this, &TFrmShrinkDatabase::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes after the text and buttons are in the layout, because the height is computed from
    // them.
    FixDialogWidth(*this, 360);
    btnCancel->setFocus();
}

void TFrmShrinkDatabase::btnSaveClick()
{
    // The message appears only on success; after a failure RunDatabaseRequest returns false and
    // this one is skipped.
    if (RunDatabaseRequest(
            FGateway, [](TdmConnection& Gateway) { Gateway.ShrinkDatabase(TdmConnection::LorvaneDatabase); }))
        MessageDlg(StringResources::SDatabaseCompacted(), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    // Reached in both cases, so an Accepted result does not mean that the database was compacted.
    accept();
}

void TFrmShrinkDatabase::keyPressEvent(QKeyEvent* Event)
{
    // Only F1 without modifiers is taken. Everything else, such as Shift+F1 or Escape, goes on to
    // QDialog, which closes the dialog on Escape.
    if (Event->key() == Qt::Key_F1 && Event->modifiers() == Qt::NoModifier) {
        // focusWidget can be null when no child has the focus; the dialog itself is used then.
        Help::ShowFor(focusWidget() ? focusWidget() : this);
        return;
    }
    QDialog::keyPressEvent(Event);
}

void ShowShrinkDatabase(TdmConnection& Gateway, QWidget* Owner)
{
    ExecAndFree(new TFrmShrinkDatabase(Gateway, Owner));
}
