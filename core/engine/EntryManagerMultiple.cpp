/*
 * Merges several entries into one, or prepares several for mailing. Both commands refuse while one
 * of the entries is open in an editor, then work through the codes one by one in working folders
 * on disk. A merge extracts all sources, asks for the merged values, saves the new entry and only
 * then deletes the source rows. Mailing gathers attachments and text through PrepareMail and
 * checks the limits once everything is prepared, because the number and size of files are known
 * only then.
 */
#include "engine/EntryManager.h"

#include "GenLib.h"
#include "IUiServices.h"
#include "OwnedList.h"
#include "StringResources.h"
#include "UserMgrVL.h"
#include "bClasses.h"
#include "dConnectionVL.h"
#include "dDB.h"
#include "dMainVL.h"
#include "engine/Categories.h"
#include "engine/EngineSupport.h"
#include "engine/EntryData.h"
#include "engine/FileLists.h"
#include "engine/MostUsedCategories.h"
#include "engine/OpenEntries.h"
#include "uSystemImageList.h"

#include "SchemaNames.h"
#include "shell/DropComboTarget.h"
#include "shell/FileOperations.h"
#include "system/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

using namespace EngineSupport;
// The source rows are deleted only after the merged entry has been saved, so a cancelled dialog, a
// missing right or a failed save leaves the stored sources as they were.
bool TEntryManager::MergeEntries(const QList<int>& Codes)
{
    if (!CanMergeEntries(Codes)) {
        WarningBox(StringResources::SNoRightsToMergeEntries());
        return false;
    }
    if (FOpenEntries->AnyEntryOpen(Codes)) {
        WarningBox(StringResources::SEntriesOpenCloseBeforeMerging());
        return false;
    }
    // Owns the sources up to the end of the merge. It is declared before the guard, so the guard
    // still finds them alive when it deletes their files.
    std::vector<std::unique_ptr<TEntryData>> sources;
    // Decrypted files of protected sources never stay behind the merge.
    const auto cleanup = qScopeGuard([&sources] {
        for (const auto& source : sources)
            source->DeleteExtractedFiles();
    });
    QList<TMergeEntryValues> values;
    bool anyProtected = false;
    try {
        for (int code : Codes) {
            auto source = NewEntryData(false, code);
            // Leftovers from an earlier extraction would be picked up by the scan below and merged
            // as if they were stored files.
            source->DeleteExtractedFiles();
            // The source joins the list before it is extracted, so the guard also removes what an
            // extraction wrote before it threw.
            sources.push_back(std::move(source));
            TEntryData& entry = *sources.back();
            FMain.Storage().ExtractEntry(entry);
            entry.FolderFiles().ScanFolder(entry.GetFolder());
            entry.FolderFiles().SelectAll();
            // One protected source is enough to make the merged entry protected.
            anyProtected = anyProtected || entry.PasswordProtected();
            const TCategory* category = entry.Category();
            values.append({entry.Title(), entry.Keywords(), entry.Source(), entry.Comments(),
                           entry.CategoryCode(), category ? category->GetPathText() : QString()});
        }
    } catch (const Exception&) { // reported by the extraction, or a cancelled password
        return false;
    }
    TMergeEntryValues merged;
    // The dialog counts a category chosen there as used.
    if (!UiServices().ShowMergeDialog(values, merged))
        return false;
    // Protected contents stay protected: the merged entry gets a password of its own.
    QString password;
    if (anyProtected && !UiServices().AskNewEntryPassword(password))
        return false;

    const TdmMain& main = FMain;
    // The folder is watched only when the merged entry will be shown in an editor.
    auto entry = CreateEntry(main.FAutoEditMergedEntries);
    if (!entry)
        return false;
    TFolderFiles& files = entry->FolderFiles();
    // The copy throws for a list without a folder, so it is set before the first source.
    files.SetFolder(entry->GetFolder());
    // The target list is not rescanned between sources, so clashes are found on disk: if two
    // sources hold "notes.txt", the first keeps its name and the second arrives as a new code, "_"
    // and "notes.txt".
    for (const auto& source : sources)
        CopyEntryFolderFiles(*source, *entry);
    entry->SetCategory(merged.CategoryCode);
    entry->SetTitle(merged.Title);
    entry->SetKeywords(merged.Keywords);
    entry->SetSource(merged.Source);
    entry->SetComments(merged.Comments);
    // Protection and password have to be in place before Save, which stores the entry.
    if (anyProtected) {
        entry->SetPasswordProtected(true);
        entry->SetPassword(password);
    }
    files.ScanFolder(entry->GetFolder());
    files.SelectAll();
    // The editor opened at the end works on these files, so the save must leave them in the
    // folder.
    if (main.FAutoEditMergedEntries)
        entry->SetDeleteFilesAfterStore(false);
    if (!entry->Save())
        return false;
    UiServices().RefreshEntryBrowser();

    // The codes go as one comma-separated text, and an answer other than 1 counts as failure. The
    // merged entry stays stored even then, and the warning gives its code.
    if (main.Connection().DeleteEntryRows(IntListToCommaText(Codes)) != 1) {
        WarningBox(StringResources::SMergedSourcesNotDeleted().arg(entry->Code()));
        return false;
    }
    if (main.FNotifyEntryChanges)
        UiServices().ShowTrayBalloon(StringResources::SEntriesMerged(),
                                     StringResources::SEntryCommandBalloonTitle());
    // The entry has been saved by now, so it is shown as an existing one.
    if (main.FAutoEditMergedEntries)
        ShowEntry(std::move(entry), false);
    else
        entry->DeleteExtractedFiles();
    return true;
}

// Handles one entry per call and adds to the caller's lists and total, so the limits can be
// checked over all entries together. Failures on disk are thrown; false means only that the user
// declined.
bool TEntryManager::PrepareMail(int Code, QStringList& Attachments, QStringList& Body, qint64& Total)
{
    const TdmMain& main = FMain;
    const QString mailFolder = main.MailFolder();
    if (!QDir().mkpath(mailFolder))
        throw Exception(StringResources::SFolderNotCreated().arg(mailFolder));
    const QString name = QString::number(Code);
    std::unique_ptr<TEntryData> entry;
    QString error;
    if (main.FMailAsZip) {
        // Loading the record writes the archive into the extract folder, from where it is moved:
        // entry 12 becomes "12.zip" in the mail folder.
        entry = LoadEntryRecord(Code);
        const QString zip = name + QStringLiteral(".zip");
        if (!ShellFiles::MoveEntry(main.ExtractFolder(), zip, mailFolder, true, &error))
            throw Exception(StringResources::SFileFailure().arg(main.ExtractFolder() + zip, error));
        Attachments.append(PathInFolder(mailFolder, zip));
        Total += QFileInfo(Attachments.last()).size();
    } else {
        // Only the stored files go: the working folder is emptied before they are extracted into it.
        entry = NewEntryData(false, Code);
        entry->EmptyWorkingFolder();
        FMain.Storage().ExtractEntry(*entry);
        if (entry->PasswordProtected() &&
            UiServices().MessageDlg(
                StringResources::SConfirmMailDecryptedFiles().arg(Code).arg(entry->Title()),
                TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != TMsgDlgBtn::mbYes) {
            // The files were already decrypted by the extraction, so a refusal removes them again.
            entry->EmptyWorkingFolder();
            return false;
        }
        // An older mail folder of the entry is replaced as a whole.
        if (!ShellFiles::MoveEntry(main.ExtractFolder(), name, mailFolder, true, &error))
            throw Exception(StringResources::SFileFailure().arg(main.ExtractFolder() + name, error));
        // Each stored file becomes an attachment of its own and counts separately towards the
        // limit of number.
        Total += FilesBelow(PathInFolder(mailFolder, name), Attachments);
    }
    // Each entry adds its code and title, such as "12. Invoice", then its comments and a line of
    // 80 dashes that parts it from the next.
    Body.append(name + QStringLiteral(". ") + entry->Title());
    Body.append(entry->Comments());
    Body.append(QString(80, QLatin1Char('-')));
    return true;
}

// Open entries, mail settings and rights are checked before any file is prepared.
void TEntryManager::MailEntries(const QList<int>& Codes)
{
    if (FOpenEntries->AnyEntryOpen(Codes)) {
        UiServices().MessageDlg(StringResources::SEntriesOpenCloseBeforeMailing(), TMsgDlgType::mtInformation,
                                TMsgDlgBtn::mbOK);
        return;
    }
    const TdmMain& main = FMain;
    const QString address = main.FMailAddress.trimmed();
    if (main.FMailSmtpHost.trimmed().isEmpty() || address.isEmpty() ||
        main.FMailAddress == StringResources::SEnterYourEmailAddress()) {
        if (UiServices().MessageDlg(StringResources::SMailSettingsMissing(), TMsgDlgType::mtInformation,
                                    TMsgDlgBtn::mbYes | TMsgDlgBtn::mbCancel) == TMsgDlgBtn::mbYes)
            UiServices().ShowPreferences(QStringLiteral("laMail"));
        return;
    }
    if (!CanViewEntries(Codes)) {
        WarningBox(StringResources::SNoRightsToMailEntries());
        return;
    }
    QStringList attachments;
    QStringList body;
    qint64 total = 0;
    // One declined entry ends the whole mailing; the others are not sent without it.
    for (int code : Codes)
        if (!PrepareMail(code, attachments, body, total))
            return;
    // Files are counted, not entries: two entries of six files each make 12 and are refused, while
    // as archives they make only 2.
    constexpr int MaxAttachments = 10;
    if (attachments.size() > MaxAttachments) {
        WarningBox(StringResources::SMailTooManyFiles().arg(attachments.size()) + QLatin1Char('\n') +
                   (main.FMailAsZip ? StringResources::SMailSelectFewerEntries()
                                    : StringResources::SMailAsZipAdvice()));
        return;
    }
    // The limit is in units of 1024 bytes, so 2048 allows 2097152 bytes. It is widened before the
    // multiplication, as a limit of 2097152 or more would not fit a signed 32-bit product.
    if (total > qint64(main.FMailSizeLimit) * 1024) {
        WarningBox(StringResources::SMailSizeExceeded().arg(total / 1024).arg(main.FMailSizeLimit));
        return;
    }
    UiServices().ShowMailDialog(attachments, body.join(QLatin1Char('\n')));
}
