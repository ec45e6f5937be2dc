/*
 * Builds a read-only properties dialog from a file name and shows it modally. The constructor does
 * all the work: it reads the entry once, turns its values into text and puts each text in a
 * labelled row, so the dialog does not follow later changes of the file. A name that does not
 * exist still gives a dialog, with its name and location filled in, a note as its type and the
 * other rows empty.
 */
#include "FileProperties.h"

#include "FileOp.h"
#include "ModalDialogs.h"

#include "shell/FileOperations.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QVBoxLayout>

void ShowFileProperties(const QString& FileName, QWidget* Parent)
{
    // The dialog lives on the stack, so it must not be given WA_DeleteOnClose.
    TFilePropertiesDialog dialog(FileName, Parent);
    RunModal(dialog);
}

namespace {
QLabel* AddRow(QFormLayout* Form, const QString& Caption, const QString& ObjectName, const QString& Text)
{
    // The label has no parent here; it becomes a child of the dialog when the form is added to the
    // dialog's layout.
    auto* label = new QLabel(Text);
    label->setObjectName(ObjectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A file name may contain tags such as <b>, which QLabel's automatic format would render
    // instead of showing.
    label->setTextFormat(Qt::PlainText);
    Form->addRow(Caption, label);
    return label;
}

QString PermissionsText(QFile::Permissions P)
{
    // A set flag gives its letter, a clear one a dash, so mode 0644 reads rw-r--r--.
    const auto bit = [P](QFile::Permission Flag, char Ch) {
        return QLatin1Char(P.testFlag(Flag) ? Ch : '-');
    };
    QString text;
    text += bit(QFile::ReadOwner, 'r') + bit(QFile::WriteOwner, 'w') + bit(QFile::ExeOwner, 'x');
    text += bit(QFile::ReadGroup, 'r') + bit(QFile::WriteGroup, 'w') + bit(QFile::ExeGroup, 'x');
    text += bit(QFile::ReadOther, 'r') + bit(QFile::WriteOther, 'w') + bit(QFile::ExeOther, 'x');
    return text;
}
} // namespace

TFilePropertiesDialog::TFilePropertiesDialog(const QString& FileName, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("TFilePropertiesDialog"));
    const QFileInfo info(FileName);
    setWindowTitle(QStringLiteral("%1 Properties").arg(info.fileName()));

    ShellFiles::TFolderEntry entry;
    const bool exists = ShellFiles::StatEntry(FileName, entry);
    const QLocale locale;
    QString type;
    QString size;
    QString modified;
    if (exists) {
        if (entry.Kind == ShellFiles::TEntryKind::Link)
            type = QStringLiteral("Symbolic link");
        else if (entry.Kind == ShellFiles::TEntryKind::Folder)
            type = QStringLiteral("Folder");
        else
            type = QMimeDatabase().mimeTypeForFile(info).comment();
        // Only a folder is summed up; the sum is complete before the dialog can appear, as this
        // runs in the constructor.
        const qint64 bytes = entry.Kind == ShellFiles::TEntryKind::Folder
                                 ? GetFolderSize(info.absoluteFilePath())
                                 : entry.Size;
        // In an English locale 1536 bytes read "1.50 KiB (1,536 bytes)".
        size = QStringLiteral("%1 (%2 bytes)").arg(locale.formattedDataSize(bytes), locale.toString(bytes));
        modified = locale.toString(FileTimeToLocalDateTime(entry.Modified), QLocale::LongFormat);
    } else
        type = QStringLiteral("(does not exist)");

    auto* form = new QFormLayout;
    laName = AddRow(form, QStringLiteral("Name:"), QStringLiteral("laName"), info.fileName());
    laFolder = AddRow(form, QStringLiteral("Location:"), QStringLiteral("laFolder"), info.absolutePath());
    laType = AddRow(form, QStringLiteral("Type:"), QStringLiteral("laType"), type);
    laSize = AddRow(form, QStringLiteral("Size:"), QStringLiteral("laSize"), size);
    laModified = AddRow(form, QStringLiteral("Modified:"), QStringLiteral("laModified"), modified);
    // A missing file gets an empty text, not nine dashes that would look like real permissions.
    laPermissions = AddRow(form, QStringLiteral("Permissions:"), QStringLiteral("laPermissions"),
                           exists ? PermissionsText(info.permissions()) : QString());
    // For anything but a link laLinkTarget stays null, so test it before use.
    if (exists && entry.Kind == ShellFiles::TEntryKind::Link)
        laLinkTarget =
            AddRow(form, QStringLiteral("Link to:"), QStringLiteral("laLinkTarget"), info.symLinkTarget());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->setObjectName(QStringLiteral("btnClose"));
    // Close has the reject role, so the box answers a click with rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}
