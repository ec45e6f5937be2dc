/*
 * Holds what the database dialogs share: a guarded way to run a request, builders for their common
 * layout, and the modal run that frees the dialog. A dialog calls NewDialogHead first, adds its
 * rows to the returned layout, and calls FixDialogWidth once the content is complete.
 */
#include "uDatabaseRequests.h"

#include "FormKit.h"
#include "GuardedApplication.h"
#include "IUiServices.h"
#include "ModalDialogs.h"
#include "ResBtBtn.h"
#include "dConnectionVL.h"
#include "system/Exceptions.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

bool RunDatabaseRequest(TdmConnection& Gateway, const std::function<void(TdmConnection& Gateway)>& Request)
{
    return TGuardedApplication::DeliverGuarded([&] {
        // The busy object must be a named local: a temporary would be gone before Request runs.
        // Being inside the lambda, it is also released when Request throws.
        const auto busy = UiServices().BusyCursor(Qt::WaitCursor);
        Request(Gateway);
        // Reached only if Request returned normally, so callers may treat true as success.
        return true;
    });
}

QVBoxLayout* NewDialogHead(QDialog& Form, const QString& Name, const QString& Title, int HelpContext,
                           const QString& Text)
{
    Form.setObjectName(Name);
    Form.setWindowTitle(Title);
    Form.setProperty("HelpContext", HelpContext);
    // Passing the dialog installs the layout on it, which is what lets AddBrowseRow find the
    // dialog through parentWidget.
    auto* layout = new QVBoxLayout(&Form);
    auto* text = new QLabel(Text, &Form);
    text->setWordWrap(true);
    layout->addWidget(text);
    return layout;
}

TResBitBtn* DialogButton(const QString& Caption, const QString& Name, QWidget* Parent, const QString& Hint)
{
    return NewResButton(Parent, {.Name = Name, .Caption = Caption, .Hint = Hint});
}

QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> Buttons)
{
    for (QWidget* button : Buttons)
        button->setMinimumWidth(90);
    return NewButtonRow(Buttons);
}

QLineEdit* AddBrowseRow(QVBoxLayout* Layout, const QString& Caption, const QString& EditName,
                        const QString& ButtonName, TResBitBtn*& Browse)
{
    // Layout must already belong to a widget; otherwise this is null and the new widgets get no
    // parent from it.
    QWidget* parent = Layout->parentWidget();
    auto* label = new QLabel(Caption, parent);
    Layout->addWidget(label);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(EditName);
    label->setBuddy(edit);
    Browse = DialogButton(QStringLiteral("Browse..."), ButtonName, parent);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(Browse);
    Layout->addLayout(row);
    return edit;
}

void FixDialogWidth(QDialog& Form, int Width)
{
    // Wrapped text can need more height at this width than the size hint assumes. With hint 180
    // and 210 needed at width 440, the dialog becomes 440 by 210. heightForWidth gives -1 if the
    // height does not depend on width, and the hint wins.
    Form.setFixedSize(Width, std::max(Form.sizeHint().height(), Form.heightForWidth(Width)));
}

int ExecAndFree(QDialog* Form)
{
    // The guarded pointer turns null if the dialog is destroyed while it runs, for example
    // together with its owner. The result is then Rejected and the delete below does nothing.
    const QPointer<QDialog> form = Form;
    RunModal(*form);
    // Read before the delete, since the result is stored in the dialog.
    const int result = form ? form->result() : int(QDialog::Rejected);
    delete form.data();
    return result;
}
