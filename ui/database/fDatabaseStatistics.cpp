/*
 * Shows three counts from the database in a small fixed-size dialog. The constructor builds the
 * value labels with a placeholder, and FormShow runs one guarded request and replaces all three
 * texts once it has succeeded. The gateway is held by reference and used at each showing.
 */
#include "fDatabaseStatistics.h"

#include "ResBtBtn.h"
#include "dConnectionVL.h"
#include "uDatabaseRequests.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFrmDatabaseStatistics::TFrmDatabaseStatistics(TdmConnection& Gateway, QWidget* Parent)
    : TFrmPersistent(Parent), FGateway(Gateway)
{
    setObjectName(u"FrmDatabaseStatistics"_s);
    setWindowTitle(u"Database statistics"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"Currently, Lorvane database contains:"_s, this));
    auto* rows = new QGridLayout;
    rows->setContentsMargins(16, 4, 16, 4);
    // Column 2 holds no widget; it absorbs spare width so that captions and numbers stay together
    // on the left.
    rows->setColumnStretch(2, 1);
    int row = 0;
    // Each tuple carries the address of a label member, so the loop body creates the label and
    // stores it in that member in one go. A further count needs a line here, a member, and a
    // variable in FormShow.
    for (const auto& [caption, name, value] : {std::tuple{u"Entries"_s, u"laEntries"_s, &laEntries},
                                               {u"Categories"_s, u"laCategories"_s, &laCategories},
                                               {u"Bookmark sets"_s, u"laBookmarkSets"_s, &laBookmarkSets}}) {
        *value = new QLabel(u"---"_s, this);
        (*value)->setObjectName(name);
        (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (*value)->setMinimumWidth(60);
        rows->addWidget(new QLabel(caption, this), row, 0);
        rows->addWidget(*value, row, 1);
        ++row;
    }
    layout->addLayout(rows);
    btnCancel = DialogButton(u"OK"_s, u"btnCancel"_s, this);
    btnCancel->SetResourceId(u"BMP_OK"_s);
    layout->addLayout(ButtonRow({btnCancel}));
    // The single button only closes the dialog. It ends with Rejected, which does no harm because
    // ShowDatabaseStatistics ignores the result.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Measured after all rows are added. The width is at least 300 and the height is left to the
    // hint: a hint of 220 by 150 gives 300 by 150.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
    FormCreate();
}

TFrmDatabaseStatistics::~TFrmDatabaseStatistics()
{
    DestroyForm();
}

void TFrmDatabaseStatistics::FormShow()
{
    TFrmPersistent::FormShow();
    // The request fills these locals by reference and the labels are set only after it succeeded,
    // so a failure part way never shows a mixture of real and zero counts.
    int entries = 0;
    int categories = 0;
    int bookmarkSets = 0;
    if (!RunDatabaseRequest(FGateway, [&](TdmConnection& Gateway) {
            Gateway.GetDatabaseStatistics(entries, categories, bookmarkSets);
        }))
        return;
    laEntries->setText(QString::number(entries));
    laCategories->setText(QString::number(categories));
    laBookmarkSets->setText(QString::number(bookmarkSets));
}

void ShowDatabaseStatistics(TdmConnection& Gateway, QWidget* Owner)
{
    ExecAndFree(new TFrmDatabaseStatistics(Gateway, Owner));
}
