/*
 * Wraps the bookmark set browser in a dialog with Select and Cancel and hands back the highlighted
 * set's code. The browser keeps the data set and the current row; the dialog asks it for them when
 * shown and once accepted.
 */
#include "fSelectBookmarkSet.h"

#include "ModalDialogs.h"
#include "ResBtBtn.h"
#include "dConnectionVL.h"
#include "fBookmarkSetBrowser.h"
#include "uPickerButtons.h"

#include "dataset/ClientDataSet.h"
#include "system/Exceptions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int HelpContext = 51;
}

TFrmSelectBookmarkSet::TFrmSelectBookmarkSet(TdmMain& Main, QWidget* Parent) : TFrmStatusBar(Parent)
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
    FBrowser = new TfrmBookmarkSetBrowser(Main, paBrowse);
    FBrowser->SetNotifyHost(false);
    browse->addWidget(FBrowser);
    layout->addWidget(paBrowse, 1);

    // Sets btnSelect and btnCancel, which are null until here; FormShow uses btnSelect without a
    // check.
    layout->addLayout(NewPickerButtonRow(*this, content,
                                         u"Selects the currently highlighted bookmark set and proceeds"_s,
                                         u"Cancels the operation"_s, btnSelect, btnCancel));
    AddAboveHintBar(content, 1);
    FormCreate();
}

void TFrmSelectBookmarkSet::FormShow()
{
    TFrmStatusBar::FormShow();
    const TClientDataSet& sets = FBrowser->GetDataset();
    // Evaluated once per showing. A closed data set counts as empty, and Active() is tested first
    // so that only an open one is asked for its count.
    btnSelect->setEnabled(sets.Active() && sets.RecordCount() > 0);
}

int TFrmSelectBookmarkSet::GetSelectedSetCode() const
{
    return FBrowser->GetCurrentSetCode();
}

bool SelectBookmarkSetDialog(TdmMain& Main, int& Code, QWidget* Owner)
{
    TFrmSelectBookmarkSet dialog(Main, Owner);
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    // Read while the dialog, and the browser inside it, still exist.
    Code = dialog.GetSelectedSetCode();
    return true;
}
