#pragma once

// The pages of "Exports": e-mail and HTML.

#include "PreferencesPage.h"

#include "Gui.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TClientDataSet;
class TFancyComboBox;

// ---- "e-Mail"
struct TMailControls
{
    QGroupBox* gbMail = nullptr;
    QLineEdit* edMailAddress = nullptr;
    QLineEdit* edMailHost = nullptr;
    QLineEdit* edMailSizeLimit = nullptr;
    QCheckBox* chMailAsZip = nullptr;
};

class TMailPage final : public TPreferencesPage
{
public:
    TMailPage(TPreferencesContext& Context, TMailControls& Controls);
    void Load(const TPreferencesCopy& Copy) override;
    // A size limit that is no number is taken as 1024.
    void Save(TPreferencesCopy& Copy) override;

private:
    TMailControls& C;
};

// ---- "HTML": the character set of exported pages and their background colour
struct THtmlControls
{
    QFrame* paHTML = nullptr;
    QCheckBox* chHTMLStoreCharset = nullptr;
    QLabel* laHTMLStoreCharset = nullptr;
    TFancyComboBox* coHTMLCharset = nullptr;
    QFrame* paHTMLColor = nullptr;
    QPushButton* btnHTMLColor = nullptr;
    std::unique_ptr<TClientDataSet> cdsCharSets;

    THtmlControls();
    ~THtmlControls();
    THtmlControls(const THtmlControls&) = delete;
    THtmlControls& operator=(const THtmlControls&) = delete;
};

class THtmlPage final : public TPreferencesPage
{
public:
    THtmlPage(TPreferencesContext& Context, THtmlControls& Controls);
    // The background colour is the main data module's, not the copy's.
    void Load(const TPreferencesCopy& Copy) override;
    void Save(TPreferencesCopy& Copy) override;

    // The colour shown on paHTMLColor.
    TColor HtmlColor() const { return FHtmlColor; }

private:
    void LoadCharsets(const TPreferencesCopy& Copy);
    void SetHtmlColor(TColor Colour);
    void chHTMLStoreCharsetClick();
    void coHTMLCharsetClick();
    void btnHTMLColorClick();

    THtmlControls& C;
    TColor FHtmlColor = 0xFFFFFF;
};
