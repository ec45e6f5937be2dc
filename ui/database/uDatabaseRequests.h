#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;
class QWidget;
class TResBitBtn;
class TdmConnection;

// What the database maintenance dialogs share.

// Runs one maintenance request on Gateway under the busy cursor, which goes again before anything else
// is shown; an error of the request is shown in an error box, as the program shows every error. True
// when the request succeeded.
bool RunDatabaseRequest(TdmConnection& Gateway, const std::function<void(TdmConnection& Gateway)>& Request);

// The head of a maintenance dialog: names Form Name, gives it Title and the help context HelpContext,
// and puts Text, word-wrapped, at the top of its vertical layout, which it answers for the rows below.
QVBoxLayout* NewDialogHead(QDialog& Form, const QString& Name, const QString& Title, int HelpContext,
                           const QString& Text);

// A push button named Name with Caption and, when given, Hint as its status tip.
TResBitBtn* DialogButton(const QString& Caption, const QString& Name, QWidget* Parent,
                         const QString& Hint = {});

// The buttons at the right end of a row, each at least 90 pixels wide.
QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> Buttons);

// Adds the label Caption and below it an edit named EditName with a "Browse..." button named
// ButtonName on its right; answers the edit, the button in Browse.
QLineEdit* AddBrowseRow(QVBoxLayout* Layout, const QString& Caption, const QString& EditName,
                        const QString& ButtonName, TResBitBtn*& Browse);

// Fixes Form at Width and at the height its layout needs at that width, so wrapped texts show every
// line (a layout's size hint measures them at a width of its own).
void FixDialogWidth(QDialog& Form, int Width);

// Shows Form modally, frees it and answers its result (Rejected when it went while shown).
int ExecAndFree(QDialog* Form);
