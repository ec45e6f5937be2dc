/*
 * Lets the user pick one bookmark set from an embedded browser and hands back its code.
 * SelectBookmarkSetDialog builds the dialog on the open connection and runs it modally; on
 * acceptance it asks the dialog, which asks the browser, for the current set. Selection is
 * possible only if the browser has sets to offer when the dialog is shown.
 */
#include "fSelectBookmarkSet.h"

#include "ModalDialogs.h"
#include "ResBtBtn.h"
#include "dConnectionVL.h"
#include "fBookmarkSetBrowser.h"
#include "fMain.h"

#include "dataset/ClientDataSet.h"
#include "system/Exceptions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int HelpContext = 51;
}

TFrmSelectBookmarkSet::TFrmSelectBookmarkSet(TdmConnection& Connection, QWidget* Parent)
    : TFrmStatusBar(Parent)
{
    setObjectName(u"FrmSelectBookmarkSet"_s);
    setWindowTitle(u"Select bookmark set"_s);
    setProperty("HelpContext", HelpContext);
    setMinimumSize(330, 280);
    resize(330, 320);

    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    paBrowse = new QFrame(content);
    paBrowse->setObjectName(u"paBrowse"_s);
    auto* browse = new QVBoxLayout(paBrowse);
    browse->setContentsMargins(0, 0, 0, 0);
    FBrowser = new TfrmBookmarkSetBrowser(Connection, paBrowse);
    FBrowser->SetNotifyHost(false);
    browse->addWidget(FBrowser);
    layout->addWidget(paBrowse, 1);

    btnSelect = new TResBitBtn(u"Select"_s, content);
    btnSelect->setObjectName(u"btnSelect"_s);
    btnSelect->SetResourceId(u"BMP_OK"_s);
    btnSelect->setStatusTip(u"Selects the currently highlighted bookmark set and proceeds"_s);
    // Stays disabled until FormShow has looked at the browser's dataset.
    btnSelect->setEnabled(false);
    btnCancel = new TResBitBtn(u"Cancel"_s, content);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->SetResourceId(u"BMP_ARROWUP_FAT_RED_NORMAL"_s);
    btnCancel->setStatusTip(u"Cancels the operation"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    AddAboveHintBar(content, 1);
    connect(btnSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

void TFrmSelectBookmarkSet::FormShow()
{
    // The base class places the window first. An inactive dataset is ruled out before its records
    // are counted; with no sets, Cancel is the only button left to use.
    TFrmStatusBar::FormShow();
    const TClientDataSet& sets = FBrowser->GetDataset();
    btnSelect->setEnabled(sets.Active() && sets.RecordCount() > 0);
}

int TFrmSelectBookmarkSet::GetSelectedSetCode() const
{
    return FBrowser->GetCurrentSetCode();
}

// Code is written only when the dialog is accepted; on Cancel it keeps the caller's value and the
// result is false. Without a connection the function raises an exception before any window
// appears.
bool SelectBookmarkSetDialog(int& Code)
{
    if (!dmConnection)
        throw Exception(u"The database is not open."_s);
    TFrmSelectBookmarkSet dialog(*dmConnection, frmLorvaneMain);
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    // The dialog is closed by now but still exists, so its browser can still be asked.
    Code = dialog.GetSelectedSetCode();
    return true;
}
