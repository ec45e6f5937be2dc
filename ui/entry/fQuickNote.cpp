/*
 * Builds the quick-note dialog around a single text box that holds its only state: each change of
 * the text decides anew whether Save is enabled, and Text() reads the box whenever it is asked.
 */
#include "fQuickNote.h"

#include "FormKit.h"
#include "ResBtBtn.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {
constexpr int HelpContext = 41;
} // namespace

TFrmQuickNote::TFrmQuickNote(QWidget* Parent) : TFrmStatusBar(Parent)
{
    setObjectName(u"FrmQuickNote"_s);
    setWindowTitle(u"Enter a \"Quick Note\""_s);
    setProperty("HelpContext", HelpContext);
    resize(520, 360);

    meText = new QPlainTextEdit(this);
    meText->setObjectName(u"meText"_s);
    meText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    meText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meText->setStatusTip(u"Type the text for the \"Quick note\" you wish to create"_s);
    connect(meText, &QPlainTextEdit::textChanged, this, &TFrmQuickNote::meTextChange);

    btnSave = NewResButton(
        this, {.Name = u"btnSave"_s,
               .Caption = u"Save"_s,
               .Hint = u"Saves the changes to the text and proceeds to create the \"Quick Note\""_s,
               .OnClick = [this] { accept(); }});
    // The box starts empty and has sent no textChanged yet, so the first state is set by hand.
    btnSave->setEnabled(false);
    btnCancel = NewResButton(this, {.Name = u"btnCancel"_s,
                                    .Caption = u"Exit"_s,
                                    .Hint = u"Cancels the operation"_s,
                                    .OnClick = [this] { reject(); }});

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(meText, 1);
    layout->addLayout(NewButtonRow({btnSave, btnCancel}));
    AddAboveHintBar(body, 1);
    // Comes after the widgets are built and placed. This class does not override it, so the
    // inherited version runs.
    FormCreate();
}

TFrmQuickNote::~TFrmQuickNote() = default;

// Gives the text as typed, with blanks at either end; trimming happens only in the test for Save.
QString TFrmQuickNote::Text() const
{
    return meText->toPlainText();
}

void TFrmQuickNote::CopyTextToClipboard() const
{
    QApplication::clipboard()->setText(Text());
}

// A text of two blanks and a line break trims to nothing and keeps Save disabled; " a " enables
// it.
void TFrmQuickNote::meTextChange()
{
    btnSave->setEnabled(!Text().trimmed().isEmpty());
}
