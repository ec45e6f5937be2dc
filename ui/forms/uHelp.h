#pragma once

#include <QString>

class QWidget;

// The program's help: one HTML page per help context, "<context>.html" in the folder "help" beside the
// program, opened in the desktop's browser. Widgets carry their context in the property "HelpContext";
// F1 in a form opens the page of the focused control's context (or its nearest parent's).
namespace Help {
inline constexpr int Contents = 1000;
inline constexpr int LicenceAgreement = 1001;
inline constexpr int HowDoI = 62;
inline constexpr int QuickStart = 18;

// The folder of the pages, with a trailing "/".
QString Folder();
// Another folder of pages (tests); empty puts back the program's own.
void SetFolder(const QString& Folder);
QString PageFile(int Context);
// The context of Widget or of its nearest parent that has one; 0 when none has.
int ContextOf(const QWidget* Widget);
// Opens the page of Context; a context without a page of its own opens the contents. Without either,
// a warning names the missing page.
void Show(int Context);
// F1 in a form: the page of Focused's context (see ContextOf), the contents when it has none.
void ShowFor(const QWidget* Focused);
} // namespace Help
