/*
 * Offers to compact the database and runs that as a single request. ShowShrinkDatabase shows the
 * dialog modally, and its Compact button passes the work to RunDatabaseRequest. This is a plain
 * QDialog, so unlike the restore dialog it keeps no placement, and its caller gets no result.
 */
#include "fShrinkDatabase.h"

#include "MessageDlg.h"
#include "ResBtBtn.h"
#include "StringResources.h"
#include "dConnectionVL.h"
#include "uDatabaseRequests.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrmShrinkDatabase::TFrmShrinkDatabase(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(u"FrmShrinkDatabase"_s);
    setWindowTitle(u"Compact Lorvane Database"_s);
    auto* layout = new QVBoxLayout(this);
    auto* text =
        new QLabel(u"Click \"Compact\" if you wish the database to be \"shrinked\" so that it occupies as "
                   "little disk space as possible. Please note that this procedure may last several "
                   "seconds."_s,
                   this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSave = new TResBitBtn(u"Compact !"_s, this);
    btnSave->setObjectName(u"btnSave"_s);
    btnSave->setStatusTip(u"Start compacting the database (this may take a while)"_s);
    btnCancel = new TResBitBtn(u"Cancel"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    for (TResBitBtn* button : {btnSave, btnCancel}) {
        button->setMinimumWidth(90);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, &TFrmShrinkDatabase::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(360, sizeHint().height());
    // Compacting takes a deliberate move to the other button, since Space acts on the focused one.
    btnCancel->setFocus();
}

void TFrmShrinkDatabase::btnSaveClick()
{
    // The success message depends on the request's result, but the dialog closes either way; a
    // second try means opening it again.
    if (RunDatabaseRequest(
            [](TdmConnection& Gateway) { Gateway.ShrinkDatabase(TdmConnection::LorvaneDatabase); }))
        MessageDlg(StringResources::SDatabaseCompacted(), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    accept();
}

void ShowShrinkDatabase(QWidget* Owner)
{
    // Guards against the owner deleting the form during exec, which would otherwise make the
    // delete below a second one.
    const QPointer<TFrmShrinkDatabase> form = new TFrmShrinkDatabase(Owner);
    form->exec();
    delete form.data();
}
