/*
 * Builds the e-mail and HTML preference pages and moves their values between the widgets and a
 * TPreferencesCopy. Each constructor creates the widgets and publishes them through a controls
 * struct that the page holds by reference, so the struct has to outlive the page. Load fills the
 * widgets and Save writes them back; clicks in between leave the copy alone. The HTML page also
 * keeps a record set of character sets whose row order must match its combo box, and a colour
 * number beside the panel that shows it.
 */
#include "ExportPages.h"

#include "FancyComboBoxes.h"
#include "FormKit.h"
#include "dConnectionVL.h"
#include "dMainVL.h"

#include "SchemaNames.h"
#include "dataset/ClientDataSet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
namespace Names = AppSettingNames;
// The fields of the character sets' record set: the code a page names its character set by, and the
// name the list shows.
const QString CharsetCode = Schema::CharSets::Usercode;
const QString CharsetName = Schema::CharSets::Name;
} // namespace

// ---- "e-Mail" ----------------------------------------------------------------------------------------

TMailPage::TMailPage(TPreferencesContext& Context, TMailControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.gbMail = NewGroupBoxPage(u"gbMail"_s, u"e-Mail"_s, 36);
    QWidget* page = C.gbMail;
    auto* layout = new QGridLayout(page);
    C.edMailAddress = NewEdit(page, u"edMailAddress"_s);
    C.edMailHost = NewEdit(page, u"edMailHost"_s);
    C.edMailSizeLimit = NewEdit(page, u"edMailSizeLimit"_s);
    C.edMailSizeLimit->setMaximumWidth(80);
    C.chMailAsZip = NewCheck(page, u"chMailAsZip"_s, u"Send entries as compressed (.ZIP) files"_s);
    layout->addWidget(new QLabel(u"Your e-mail address:"_s, page), 0, 0);
    layout->addWidget(C.edMailAddress, 0, 1);
    layout->addWidget(new QLabel(u"SMTP host:"_s, page), 1, 0);
    layout->addWidget(C.edMailHost, 1, 1);
    layout->addWidget(new QLabel(u"Size limit (KB):"_s, page), 2, 0);
    layout->addWidget(C.edMailSizeLimit, 2, 1, Qt::AlignLeft);
    layout->addWidget(C.chMailAsZip, 3, 0, 1, 2);
    layout->setRowStretch(4, 1);
}

void TMailPage::Load(const TPreferencesCopy& Copy)
{
    C.edMailAddress->setText(Copy.Value(Names::MailAddress).toString());
    C.edMailHost->setText(Copy.Value(Names::MailHost).toString());
    // Goes through an int, so a stored value that cannot be read as a number shows as 0.
    C.edMailSizeLimit->setText(QString::number(Copy.Value(Names::MailSizeLimit).toInt()));
    C.chMailAsZip->setChecked(Copy.Value(Names::MailAsZip).toBool());
}

void TMailPage::Save(TPreferencesCopy& Copy)
{
    Copy.SetValue(Names::MailAddress, C.edMailAddress->text());
    Copy.SetValue(Names::MailHost, C.edMailHost->text());
    bool sizeOk = false;
    const int sizeLimit = C.edMailSizeLimit->text().trimmed().toInt(&sizeOk);
    // " 250 " is trimmed and stored as 250; an empty edit, "12x" or a number beyond the range of
    // an int fails the conversion and stores 1024.
    Copy.SetValue(Names::MailSizeLimit, sizeOk ? sizeLimit : 1024);
    Copy.SetValue(Names::MailAsZip, C.chMailAsZip->isChecked());
}

// ---- "HTML" ------------------------------------------------------------------------------------------

THtmlControls::THtmlControls() : cdsCharSets(std::make_unique<TClientDataSet>()) {}

// Defined here because the header only forward declares TClientDataSet, and the unique_ptr needs
// the complete type to delete it.
THtmlControls::~THtmlControls() = default;

THtmlPage::THtmlPage(TPreferencesContext& Context, THtmlControls& Controls)
    : TPreferencesPage(Context), C(Controls)
{
    C.paHTML = NewPanelPage(u"paHTML"_s, 37);
    QWidget* page = C.paHTML;
    auto* layout = new QGridLayout(page);
    C.chHTMLStoreCharset =
        NewCheck(page, u"chHTMLStoreCharset"_s, u"Store character set information in HTML pages"_s);
    C.laHTMLStoreCharset = NewLabel(page, u"laHTMLStoreCharset"_s, u"Character set:"_s);
    C.coHTMLCharset = new TFancyComboBox(page);
    C.coHTMLCharset->setObjectName(u"coHTMLCharset"_s);
    C.coHTMLCharset->setMaxVisibleItems(15);
    C.paHTMLColor = NewPanel(page, u"paHTMLColor"_s, QFrame::Box | QFrame::Plain);
    // The panel shows its colour through the Window role of its palette, which SetHtmlColor
    // changes; without the fill nothing of it would be painted.
    C.paHTMLColor->setAutoFillBackground(true);
    C.paHTMLColor->setFixedSize(60, 22);
    C.btnHTMLColor = NewPushButton(page, {.Name = u"btnHTMLColor"_s,
                                          .Caption = u"Background colour..."_s,
                                          .OnClick = [this] { btnHTMLColorClick(); }});
    layout->addWidget(C.chHTMLStoreCharset, 0, 0, 1, 2);
    layout->addWidget(C.laHTMLStoreCharset, 1, 0);
    layout->addWidget(C.coHTMLCharset, 1, 1);
    layout->addWidget(C.paHTMLColor, 2, 0);
    layout->addWidget(C.btnHTMLColor, 2, 1, Qt::AlignLeft);
    layout->setRowStretch(3, 1);
    // Both signals follow the user's actions and stay silent when code sets the state, so Load
    // calls the check box handler itself.
    connect(C.chHTMLStoreCharset, &QCheckBox::clicked, this, &THtmlPage::chHTMLStoreCharsetClick);
    connect(C.coHTMLCharset, &QComboBox::activated, this, &THtmlPage::coHTMLCharsetClick);
}

void THtmlPage::Load(const TPreferencesCopy& Copy)
{
    LoadCharsets(Copy);
    // The stored RRGGBB turned round into a colour value, whose low byte is red.
    bool ok = false;
    const uint bgr = FContext.Main.GetHtmlBackgroundColorBGR().toUInt(&ok, 16);
    // Text that is no hexadecimal number gives white.
    SetHtmlColor(ok ? TColor(bgr) : TColor(0xFFFFFF));
    C.chHTMLStoreCharset->setChecked(Copy.Value(Names::StoreCharset).toBool());
    chHTMLStoreCharsetClick();
}

// Pure red is held as 0x0000FF and leaves here as "FF"; pure blue is 0xFF0000 and leaves as
// "FF0000".
void THtmlPage::Save(TPreferencesCopy& Copy)
{
    // BBGGRR without leading zeros, padded and turned to RRGGBB by the main data module.
    Copy.HtmlBackgroundBGR = QString::number(uint(FHtmlColor), 16).toUpper();
    Copy.SetValue(Names::StoreCharset, C.chHTMLStoreCharset->isChecked());
    // With no row chosen or no open record set, the character set in the copy stays as it was.
    if (C.coHTMLCharset->currentIndex() >= 0 && C.cdsCharSets->Active()) {
        // Records count from 1 and combo box rows from 0, so row 3 is record 4.
        C.cdsCharSets->SetRecNo(C.coHTMLCharset->currentIndex() + 1);
        Copy.SetValue(Names::HtmlCharset, C.cdsCharSets->FieldByName(CharsetCode)->AsString());
    }
}

void THtmlPage::LoadCharsets(const TPreferencesCopy& Copy)
{
    TClientDataSet& charsets = *C.cdsCharSets;
    const QSignalBlocker quiet(C.coHTMLCharset);
    C.coHTMLCharset->clear();
    // value(0) gives an empty value instead of failing when the fetch returns an empty list.
    charsets.SetData(FContext.Main.Connection().FetchCharsets().value(0).value<TDataPacket>());
    // The sort has to come before the walk below: row n of the combo box is later taken for record
    // n + 1.
    charsets.SetIndexFieldNames(CharsetName);
    for (charsets.First(); !charsets.Eof(); charsets.Next())
        C.coHTMLCharset->addItem(charsets.FieldByName(CharsetName)->AsString());
    // A match moves the record set and the combo box follows it. Without one the combo box stays
    // on the first row, which Qt selects on filling, and First puts the record set there too.
    if (charsets.Locate(CharsetCode, Copy.Value(Names::HtmlCharset), TLocateOption::CaseInsensitive))
        C.coHTMLCharset->setCurrentIndex(charsets.RecNo() - 1);
    else
        charsets.First();
}

void THtmlPage::SetHtmlColor(TColor Colour)
{
    // Keeps the low 24 bits, so the text made by Save has at most six digits.
    FHtmlColor = Colour & 0xFFFFFF;
    QPalette palette = C.paHTMLColor->palette();
    palette.setColor(QPalette::Window, ToQColor(FHtmlColor));
    C.paHTMLColor->setPalette(palette);
}

void THtmlPage::chHTMLStoreCharsetClick()
{
    const bool on = C.chHTMLStoreCharset->isChecked();
    // Disabling keeps the choice, and Save stores it whether or not the box is ticked.
    C.coHTMLCharset->setEnabled(on);
    C.laHTMLStoreCharset->setEnabled(on);
}

void THtmlPage::coHTMLCharsetClick()
{
    if (C.cdsCharSets->Active())
        C.cdsCharSets->SetRecNo(C.coHTMLCharset->currentIndex() + 1);
}

void THtmlPage::btnHTMLColorClick()
{
    QColor colour = ToQColor(FHtmlColor);
    if (FContext.Parts.ChooseColour(FContext.Dialog, colour))
        SetHtmlColor(FromQColor(colour));
}
