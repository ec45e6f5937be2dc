/*
 * Supplies the English wording the program shows: messages, questions, captions, labels and file
 * filters, one function per text. The functions keep no state and look nothing up, so they may be
 * called in any order. Many texts carry markers %1 to %3 that are returned unfilled; the caller
 * fills them with QString::arg(), in the order given by the numbers. A marker left unfilled stays
 * visible in the text, so adding or removing one means changing the callers too. QStringLiteral
 * lays the characters out at compile time, and neighbouring literals are joined with nothing
 * between them, which is why the pieces of a long text end in a space.
 */
#include "StringResources.h"

namespace StringResources {
// The text announces the end of the program, so it is true only where the caller terminates
// afterwards. The same holds for SInitializationFailed.
QString SDatabaseCouldNotStart()
{
    return QStringLiteral("Lorvane database could not be started. Application must now terminate.");
}

QString SInitializationFailed()
{
    return QStringLiteral("Lorvane could not be initialized properly and must be terminated.");
}

// A bare word with no space or colon after it; a caller that appends a number has to add the
// separator.
QString SVersion()
{
    return QStringLiteral("Version");
}

// The angle brackets are ordinary characters of the text. Where a widget is set to read rich text
// they would be taken for a tag and disappear unless escaped.
QString SEnterYourEmailAddress()
{
    return QStringLiteral("<Enter your e-mail address here>");
}

// %1 is the path and %2 says what stands in its place. %2 follows "is" directly, so it needs its
// own article: "a folder" gives "... is a folder, not a file."
QString SSettingsCacheNotAFile()
{
    return QStringLiteral("The settings file \"%1\" is %2, not a file.");
}

// %1 is the unreadable file, %2 the reason and %3 the name it now has. The reason stands in
// parentheses inside the sentence, so it reads best without a full stop of its own. The text
// promises that the file still exists under %3, so it fits only after the renaming has succeeded;
// SSettingsCacheNotKeptAside is the wording for when it has not.
QString SSettingsCacheKeptAside()
{
    return QStringLiteral("The settings file \"%1\" could not be read (%2). It has been kept as \"%3\"; "
                          "the settings stored in the database are used.");
}

// Takes two values, not the three of SSettingsCacheKeptAside, since there is no new name to
// report.
QString SSettingsCacheNotKeptAside()
{
    return QStringLiteral("The settings file \"%1\" could not be read (%2), nor kept aside under another "
                          "name. It has been left as it is.");
}

QString SSearchKeysCannotBeParsed()
{
    return QStringLiteral(
        "An error occurred while parsing the search keys. Please check the keywords and retry.");
}

QString SCategoryCannotMoveIntoItself()
{
    return QStringLiteral("A category cannot be moved into itself or one of its sub-categories.");
}

QString SNewCategoryCaption()
{
    return QStringLiteral("New category");
}

QString SEditCategoryCaption()
{
    return QStringLiteral("Edit category");
}

// Refuses because of entries, while SCategoryHasSubcategories refuses because of child categories.
// A category with both can be reported by either text, and the user then meets the other one on
// the next attempt.
QString SCategoryHasEntries()
{
    return QStringLiteral("You cannot delete this category because it has entries assigned to it. Before "
                          "deleting it, you must fisrt delete all its entries.");
}

QString SCategoryHasSubcategories()
{
    return QStringLiteral("You cannot delete this category because it has subcategories. Before deleting it, "
                          "you must first delete all its subcategories.");
}

QString SCannotDeleteOnlyCategory()
{
    return QStringLiteral(
        "You cannot delete the only category. You must first create a new one if you want to delete this "
        "category.");
}

QString SConfirmDeleteCategory()
{
    return QStringLiteral("Are you sure you want to delete the selected category?");
}

QString SConfirmSaveCategoryChanges()
{
    return QStringLiteral(
        "You have made changes to the list of categories. Do you want to save these changes?");
}

QString SNoRightsToManageCategories()
{
    return QStringLiteral("You do not have the rights to manage categories.");
}

QString SSelectCategoryCaption()
{
    return QStringLiteral("Select category");
}

// The spaces inside the brackets belong to the text: the value 12 gives "Entry [ 12 ] was not
// found in the Knowledge Base."
QString SEntryNotFound()
{
    return QStringLiteral("Entry [ %1 ] was not found in the Knowledge Base.");
}

QString SMustStoreAtLeastOneFile()
{
    return QStringLiteral("You must store at least one file in the entry.");
}

QString SEntryNotSaved()
{
    return QStringLiteral("Entry was NOT saved.");
}

// %1 is the field, %2 the limit and %3 the present length, both in characters. With "title", 100
// and 120 it reads "The title of an entry may hold at most 100 characters; this one has 120."
// Swapping the two numbers would still give a well-formed but false sentence.
QString STextTooLong()
{
    return QStringLiteral("The %1 of an entry may hold at most %2 characters; this one has %3. Shorten it to "
                          "save the entry.");
}

// Lower case because the word stands in mid-sentence when it fills %1 of STextTooLong; the same
// goes for SKeywordsFieldName and SSourceFieldName. Used as a heading it would need a capital.
QString STitleFieldName()
{
    return QStringLiteral("title");
}

QString SKeywordsFieldName()
{
    return QStringLiteral("keywords");
}

QString SSourceFieldName()
{
    return QStringLiteral("source");
}

// %1 is the list of names, placed after a blank line at the very end, so a list of several lines
// does not break the sentence. The text tells the user that the files are still in the folder, so
// it must not be shown once they have been removed.
QString SFilesNotStorable()
{
    return QStringLiteral(
        "These files were left out of the entry and stay in its folder, as their names hold "
        "characters an entry cannot keep (a control character, or bytes that are not "
        "UTF-8). Rename them to store them.\n\n%1");
}

// Tells of files skipped because their names lead outside the entry's folder, not of files that
// failed to be written; SErrorExtractingFiles is the wording for a failure.
QString SFilesNotExtracted()
{
    return QStringLiteral("These files of the entry were not extracted, as their names would place them "
                          "outside the entry's folder:\n\n%1");
}

QString SFilesStoredUnderTitle()
{
    return QStringLiteral("The selected file(s) have been successfully stored under the title \"%1\".");
}

// Differs from SEntryCommandBalloonTitle by its closing colon, so the two are not interchangeable.
QString SEntryStoredBalloonTitle()
{
    return QStringLiteral("[Lorvane]:");
}

QString SRenameFileCaption()
{
    return QStringLiteral("Rename file");
}

QString SRenameFilePrompt()
{
    return QStringLiteral("Enter filename");
}

QString SInvalidFileName()
{
    return QStringLiteral("\"%1\" is not a valid file name. A file name cannot contain \"/\" or \"\\\", and "
                          "cannot be \".\" or \"..\".");
}

QString SFileNameTaken()
{
    return QStringLiteral("A file named \"%1\" already exists in this folder.");
}

QString SConfirmDeleteSelectedFiles()
{
    return QStringLiteral("Are you sure you want to delete the selected file(s)?");
}

// "Cut" and "Merge" repeat the names of commands as plain text; renaming a command does not change
// them here.
QString SCannotCutAllEntryFiles()
{
    return QStringLiteral(
        "You cannot \"cut\" ALL the files of an entry, you must leave at least one.\nIf you want "
        "to move ALL entry files to another entry, then you should \"Merge\" the entries "
        "instead.");
}

// The order stated here is a promise to the user: the files leave the current entry, that entry is
// stored with the remaining files, and then the new entry is created. A change to that sequence
// needs a change to this text.
QString SConfirmTakeFilesFromEntry()
{
    return QStringLiteral(
        "The file(s) you have selected will be removed from current entry \nand the remaining "
        "files will be stored (in current entry) before creating a new entry. \nAre you sure "
        "you want to proceed?");
}

QString SConfirmCutFromMonitoredFolder()
{
    return QStringLiteral(
        "The file(s) you have selected will be removed from the monitored folder\nand will be "
        "stored in a new entry.\nAre you sure you want to proceed?");
}

// Unlike SConfirmCutFromMonitoredFolder, where a new entry receives the files, this one says that
// the user will be asked for an existing entry, so it has to come before that choice.
QString SConfirmMoveFromMonitoredFolder()
{
    return QStringLiteral(
        "The file(s) you have selected will be removed from the monitored folder\nand will be "
        "stored in an existing entry you will be asked to specify.\nAre you sure you want to "
        "proceed?");
}

QString SFilesAlreadyInEntry()
{
    return QStringLiteral("The selected file(s) already belong to this entry. Please choose another entry.");
}

QString SCompressionFolderMissing()
{
    return QStringLiteral("Directory <%1> does not exist. You must create it first or change the program "
                          "options to compress files in a different folder.");
}

QString SErrorCompressingFiles()
{
    return QStringLiteral("The following error occurred while compressing files: <%1>");
}

QString SErrorStoringCompressedFile()
{
    return QStringLiteral("The following error occurred while storing compressed file in database: <%1>");
}

// Both values are in bytes, as the unit is part of the text. The marker is %1 and not %L1, so an
// integer is written without group separators: 12000000 appears as 12000000.
QString SCompressedFileTooLarge()
{
    return QStringLiteral("The compressed files take %1 bytes, more than the %2 bytes one entry can hold.");
}

QString STempCompressedNotDeleted()
{
    return QStringLiteral("The temporary compressed file: <%1> could not be deleted.");
}

QString SErrorDeletingMonitoredFiles()
{
    return QStringLiteral("The following error occurred while deleting files from monitored folder: <%1>");
}

QString SErrorExtractingFiles()
{
    return QStringLiteral("The following error occurred while extracting files: <%1>");
}

QString STempExtractedNotDeleted()
{
    return QStringLiteral("The temporary extracted file: <%1> could not be deleted.");
}

// Names a wrong password as a possible cause, not as an established one, so it also suits an entry
// that failed to extract for another reason.
QString SEntryCouldNotBeExtracted()
{
    return QStringLiteral("Entry could not be extracted. \nIf the entry is password protected, try again and "
                          "make sure you provide the correct password.");
}

// Code that needs to tell an untouched title from one typed by the user should compare with this
// function's result, not with a copy of the text, or a change of wording would break the test.
QString SNewEntryTitle()
{
    return QStringLiteral("<Enter title here>");
}

QString SNoRightsToCreateEntries()
{
    return QStringLiteral("You have insufficient rights to create new entries.");
}

QString SNoRightsToViewEntry()
{
    return QStringLiteral("You have insufficient rights to view this entry.");
}

QString SNoRightsToExtractEntries()
{
    return QStringLiteral("You have insufficient rights to extract these entries.");
}

QString SNoRightsToDeleteEntries()
{
    return QStringLiteral("You have insufficient rights to delete these entries.");
}

QString SNoRightsToModifySelectedEntries()
{
    return QStringLiteral("You have insufficient rights to modify the selected entries.");
}

QString SNoRightsToAddPassword()
{
    return QStringLiteral("You have insufficient rights to add a password to this entry.");
}

QString SNoRightsToRemovePassword()
{
    return QStringLiteral("You have insufficient rights to remove the password from this entry.");
}

QString SNoRightsToModifyEntry()
{
    return QStringLiteral("You have insufficient rights to modify this entry.");
}

QString SNoRightsToMergeEntries()
{
    return QStringLiteral("You have insufficient rights to merge these entries.");
}

QString SNoRightsToMailEntries()
{
    return QStringLiteral("You have insufficient rights to send these entries by e-mail.");
}

QString SEntryUsingMonitoredFolderOpen()
{
    return QStringLiteral(
        "There is an open entry using the monitored folder. To proceed to this operation, you "
        "must first close this entry.");
}

QString SEntriesOpenCloseBeforeMerging()
{
    return QStringLiteral(
        "Some of the selected entries are open for editing. You must first close them before merging them.");
}

QString SEntriesOpenCloseBeforeMailing()
{
    return QStringLiteral(
        "Some of the selected entries are open for editing. You must first close them before "
        "sending them by e-mail.");
}

QString SEntriesMerged()
{
    return QStringLiteral("The selected entries have been successfully merged.");
}

// A half-finished outcome: the merged entry %1 exists and the selected entries exist too. It must
// not be shown together with SEntriesMerged, which reports full success, or with
// SEntriesNotMerged.
QString SMergedSourcesNotDeleted()
{
    return QStringLiteral(
        "The merged entry %1 has been stored, but the selected entries could not be deleted.");
}

// %1 and %2 identify the entry, as number and title: 12 and Invoices give Entry 12 "Invoices" has
// unsaved changes. Reloading discards those changes, so the question has to be answered before the
// reload starts.
QString SConfirmReloadModifiedEntry()
{
    return QStringLiteral("Entry %1 \"%2\" has unsaved changes, which reloading it from the database will "
                          "discard.\nDo you want to proceed?");
}

QString SFilesNotTransferred()
{
    return QStringLiteral("These files could not be moved or copied:\n%1");
}

QString SMailSettingsMissing()
{
    return QStringLiteral(
        "Before sending e-mail, you must define the SMTP host and your e-mail address. Do you "
        "want to do this now?");
}

// %1 is a plain number, as "KB" follows it in the text, but %2 has no unit after it and must bring
// its own: "12000" and "10 MB" give "is 12000 KB, which exceeds 10 MB." The settings page is named
// as plain text and has to follow any renaming of that menu path, here and in SMailAsZipAdvice.
QString SMailSizeExceeded()
{
    return QStringLiteral(
        "The size of the files you want to send by e-mail is %1 KB, which exceeds %2. \nYou "
        "cannot send this message.\n\nYou may increase the maximum allowed size from "
        "[Application -> Settings -> eMail], \nbut be aware that some recipients may NOT be "
        "able to receive large mail messages.");
}

QString SMailTooManyFiles()
{
    return QStringLiteral(
        "You have specified a large number of files to send (%1). This could be quite tedious "
        "for the recipients of the e-mail message.");
}

// A sentence of its own with no leading space or line break; a caller that joins it to
// SMailTooManyFiles must put the separator between them.
QString SMailSelectFewerEntries()
{
    return QStringLiteral("Please select fewer entries to send.");
}

QString SMailAsZipAdvice()
{
    return QStringLiteral(
        "It might be better if you requested the entries to be e-mailed as .ZIP files.\nGo to "
        "[Application -> Settings -> eMail] and check the box \"Send entries as compressed "
        "(.ZIP) files\".");
}

// A yes or no question that has to be asked before sending, since the files would leave in
// decrypted form.
QString SConfirmMailDecryptedFiles()
{
    return QStringLiteral("Entry %1 \"%2\" is password protected: its files would be sent decrypted.\nDo you "
                          "want to send them?");
}

QString SNewEntryCaption()
{
    return QStringLiteral("New entry");
}

QString SEditEntryCaption()
{
    return QStringLiteral("Edit entry");
}

// A digit typed straight after the marker would change its meaning: arg() reads up to two digits,
// so "%10" is marker 10, not marker 1 followed by a zero.
QString SEntryNumber()
{
    return QStringLiteral("Entry #%1");
}

QString SNoCategoryAssigned()
{
    return QStringLiteral("< Not assigned to any category >");
}

// Has the same wording as SEntryTitleMissing, as SCategoryRequired has with SEntryCategoryMissing.
// They are separate functions, so a change of wording has to be made in both to keep them alike.
QString STitleRequired()
{
    return QStringLiteral("You must enter a title for the entry before saving it.");
}

QString SCategoryRequired()
{
    return QStringLiteral("You must select a category before saving the entry.");
}

QString SNoFilesSelected()
{
    return QStringLiteral("You haven't selected any files to be stored in the entry. \nGo to the \"Embedded "
                          "files\" tab and select at least one file before saving this entry.");
}

// %1 is a number of files. In SSelectedFilesTooLarge the same place takes a size, which needs its
// unit in the inserted value because the text supplies none.
QString STooManyFilesSelected()
{
    return QStringLiteral(
        "The number of selected file(s) exceeds %1.\nIt is not recommended to store too many "
        "files in a single entry, \nbecause this will adversely affect performance when "
        "extracting this entry at a later time.\n\nPlease select fewer files to store.");
}

QString SSelectedFilesTooLarge()
{
    return QStringLiteral(
        "The size of selected file(s) exceeds %1.\nIt is not recommended to store too many (or "
        "too large) files in a single entry, \nbecause this will adversely affect performance "
        "when extracting this entry at a later time.\n\nPlease select fewer (or smaller) files "
        "to store.");
}

// Opens like SSelectedFilesTooLarge but asks whether to go on instead of refusing. The two
// therefore suit two different limits: a lower one that warns and a higher one that stops.
QString SConfirmStoreLargeFiles()
{
    return QStringLiteral(
        "The size of selected file(s) exceeds %1.\nThis will probably take  several seconds (or "
        "even minutes, for very large files) to store in the database.\n\nAre you sure you "
        "want to proceed?");
}

QString SConfirmSaveEntryChanges()
{
    return QStringLiteral("You have made changes to the entry. Do you want to save these changes?");
}

// The marker touches the words on both sides, so the inserted value must bring the spaces. A
// single space gives "( this entry is password protected )"; " NOT " gives "( this entry is NOT
// password protected )". An empty value would run the words together as "ispassword".
QString SPasswordProtectedNotice()
{
    return QStringLiteral("( this entry is%1password protected )");
}

// Comes without spaces; to fill SPasswordProtectedNotice it needs one added on either side.
QString SPasswordNotWord()
{
    return QStringLiteral("NOT");
}

QString SAddPassword()
{
    return QStringLiteral("Add password");
}

QString SRemovePassword()
{
    return QStringLiteral("Remove password");
}

// The entry itself has been stored; what failed is removing the listed files from the folder.
// Wording it as a failure to save would lead the user to store the same files twice.
QString SFilesNotMovedFromMonitoredFolder()
{
    return QStringLiteral("The entry was stored, but these files could not be moved out of the monitored "
                          "folder:\n%1");
}

QString SPasswordsDoNotMatch()
{
    return QStringLiteral("The passwords you have entered do not match. Please try again.");
}

// The limit is passed in by the caller, so this text stays right when the limit changes.
QString SPasswordTooLong()
{
    return QStringLiteral("The password is too long: a password may have at most %1 characters.");
}

QString SEntryIsPasswordProtected()
{
    return QStringLiteral("Entry [%1. %2] is password-protected !");
}

// Ends in a question and needs an answer from the user, while SEntryOpenCloseItFirst takes the
// same two values but only states a condition.
QString SEntryAlreadyOpenViewIt()
{
    return QStringLiteral("Entry \n[ %1. %2 ] \nis already open for editing. Do you wish to view it now?");
}

QString SEntryOpenCloseItFirst()
{
    return QStringLiteral("Entry \n[ %1. %2 ] \nis open for editing. To proceed to this operation, you must "
                          "first close this entry.");
}

QString SEntriesMovedToCategory()
{
    return QStringLiteral("The selected entries have been moved under the specified category.");
}

QString SEntryCommandBalloonTitle()
{
    return QStringLiteral("[Lorvane]");
}

QString SFolderNotCreated()
{
    return QStringLiteral("The folder <%1> could not be created.");
}

// %2 follows a full stop, so it should be a complete sentence with its own capital and closing
// stop. SCannotWriteFile is built the same way.
QString SCannotCreateFile()
{
    return QStringLiteral("Cannot create file \"%1\". %2");
}

QString SCannotWriteFile()
{
    return QStringLiteral("Cannot write file \"%1\". %2");
}

QString SDroppedAddressRefused()
{
    return QStringLiteral("The dropped Internet address holds control characters and was not saved.");
}

QString SDroppedFilesNotCopied()
{
    return QStringLiteral("The following dropped files could not be copied:\n%1");
}

// Joins a file name and a reason into one line. File names may hold "%", so both values should go
// in through one call, arg(name, reason). With chained calls, the name "a%2.txt" first gives
// "a%2.txt: %2", and the second call then fills both markers: "anot found.txt: not found".
QString SFileFailure()
{
    return QStringLiteral("%1: %2");
}

// Lower case and without a full stop so that it fits after the colon of SFileFailure: "report.pdf:
// not found".
QString SFileNotFound()
{
    return QStringLiteral("not found");
}

QString SBookmarkSetNotFound()
{
    return QStringLiteral("Bookmark set could not be located. Cannot proceed.");
}

QString SEntryTitleMissing()
{
    return QStringLiteral("You must enter a title for the entry before saving it.");
}

QString SEntryCategoryMissing()
{
    return QStringLiteral("You must select a category before saving the entry.");
}

QString SMailSubjectOrRecipientMissing()
{
    return QStringLiteral("You must first enter the subject and the recipient of the e-mail message.");
}

QString SMailSent()
{
    return QStringLiteral("e-mail message sent successfully.");
}

// A note that goes with a successful sending, not an error: the message has already left when this
// is shown. %1 is the mail server.
QString SMailSentInClear()
{
    return QStringLiteral("NOTE: the mail server %1 offers no encryption, so the message was sent over the "
                          "network in clear.");
}

QString SMailError()
{
    return QStringLiteral("ERROR: %1");
}

QString STrayIconTip()
{
    return QStringLiteral("[Lorvane] - (left-click to activate)");
}

QString SOpenEntriesModifiedCannotExit()
{
    return QStringLiteral("There are open entries which have been modified but not saved yet. You must first "
                          "close (or save) them before exiting the application.");
}

QString SEntryEditorAlreadyOpen()
{
    return QStringLiteral(
        "An entry is already open for editing. Close it first, and then open the next entry.");
}

// The menu path is plain text and has to be kept in step with the captions of the main menu.
QString SMonitoredFolderChanged()
{
    return QStringLiteral("Monitored folder files have changed.\nTo view monitored folder contents, select "
                          "\"Monitored folder -> Manage files\" from the main menu of the application.");
}

QString SConfirmClearFolder()
{
    return QStringLiteral("Are you sure you want to clear folder:\r\n%1 ?");
}

// The text adds the full stop after %1, so the reason should come without one.
QString SMonitoredFolderNotCleared()
{
    return QStringLiteral("The monitored folder is not cleared: %1.");
}

QString SConfirmRestoreDatabase()
{
    return QStringLiteral(
        "Restoring a database should normally be used only if the current database has been damaged, \r\n"
        "because the procedure overwrites all current data in Lorvane database by data that may be "
        "older.\r\n\r\n Are you sure you want to proceed?");
}

QString SHelpPageMissing()
{
    return QStringLiteral("The help page %1 is not installed.");
}

QString SSelectBackupFolder()
{
    return QStringLiteral("Select backup folder");
}

QString SBackupFilesFilter()
{
    return QStringLiteral("Lorvane backup files (*.dat)|*.dat");
}

QString SDatabaseCompacted()
{
    return QStringLiteral("Lorvane database has been compacted successfully.");
}

QString SBackupFolderNotAbsolute()
{
    return QStringLiteral("\"%1\" is not a full folder path. Please select the folder in which to create the "
                          "backup copy.");
}

QString SDatabaseBackedUp()
{
    return QStringLiteral("Lorvane database has been successfully backed up to file \"%1\"");
}

QString SBackupFileDoesNotExist()
{
    return QStringLiteral("Backup file %1 does not exist. Please select an existing backup file to proceed.");
}

// Tells the user that the program starts again after the restore, so the wording depends on the
// restore really ending in a restart.
QString SCloseEntriesBeforeRestore()
{
    return QStringLiteral("There are open entries. You must first close them before restoring the database; "
                          "Lorvane then starts again with the restored data.");
}

QString SDatabaseRestored()
{
    return QStringLiteral("Lorvane database has been successfully restored.");
}

// %1 is the number of entries in the whole database, so the caller has to know that count before
// it runs the search.
QString SSearchWithoutKeysFetchesAll()
{
    return QStringLiteral(
        "Searching without specifying any keys will fetch ALL %1 entries from the database. Are "
        "you sure you want to proceed?");
}

QString SEntriesFound()
{
    return QStringLiteral("%1 entries found.");
}

QString SNoMatchingEntries()
{
    return QStringLiteral("< No matching entries were found >");
}

// Ends at the colon, while SRowCategory, SRowSource and SRowCreatedOn end in a space. A value can
// be appended directly to those three; after this one the caller decides what separates the label
// from the keywords.
QString SRowKeywords()
{
    return QStringLiteral("Keywords:");
}

QString SRowCategory()
{
    return QStringLiteral("Category: ");
}

QString SRowSource()
{
    return QStringLiteral("Source: ");
}

QString SRowCreatedOn()
{
    return QStringLiteral("Created on: ");
}

QString SPasswordAdded()
{
    return QStringLiteral("Password was added succesfully.");
}

QString SPasswordNotAdded()
{
    return QStringLiteral("The password was NOT added to the selected entry.");
}

QString SPasswordRemoved()
{
    return QStringLiteral("Password was removed succesfully.");
}

QString SPasswordNotRemoved()
{
    return QStringLiteral("The password was NOT removed from the selected entry.");
}

// %1 is the list of files, %2 and %3 identify the entry. File names and titles are free text that
// may contain "%2" or "%3", so the three values should be passed in one arg() call, which does not
// search inserted text for markers.
QString SConfirmAddMonitoredFiles()
{
    return QStringLiteral(
        "Are you sure you want to add the following files:\n\n%1 \n\nto entry: \n\n[%2. %3]?");
}

// Takes a count in %1 where SConfirmAddMonitoredFiles takes the list; %2 and %3 mean the same in
// both, so a caller can switch between them by changing the first value alone. This keeps the
// question short when there are many files.
QString SConfirmAddManyMonitoredFiles()
{
    return QStringLiteral(
        "Are you sure you want to add the %1 files in the monitored folder to entry: \n[%2. %3]?");
}

QString SEntriesNotExtracted()
{
    return QStringLiteral("Entries could not be extracted.");
}

QString SEntriesExtracted()
{
    return QStringLiteral("The selected entries have been successfully extracted to disk.");
}

QString SEntriesNotMerged()
{
    return QStringLiteral("Entries were NOT merged.");
}

QString SEntriesOpenCloseBeforeDeleting()
{
    return QStringLiteral(
        "Some of the selected entries are open for editing. You must first close them before deleting.");
}

// %1 is a block of lines, one per entry, for which SMarkedEntryLine gives a fitting form.
// SConfirmDeleteSelectedEntries asks the same without a list, so it stays readable for a large
// selection.
QString SConfirmDeleteListedEntries()
{
    return QStringLiteral(
        "Are you sure you want to delete entries:\n\n%1\n\n and their included files from the database?");
}

QString SConfirmDeleteSelectedEntries()
{
    return QStringLiteral("Are you sure you want to delete the selected entries?");
}

// With 12 and Invoices it gives "[ 12. Invoices ]". It has no line break of its own, so whoever
// builds a list must add one between entries.
QString SMarkedEntryLine()
{
    return QStringLiteral("[ %1. %2 ]");
}

QString SEntriesDeleted()
{
    return QStringLiteral("The selected entries have been successfully deleted from the database.");
}

QString SEntriesNotDeleted()
{
    return QStringLiteral("Entries were NOT deleted.");
}

QString SBookmarksAdded()
{
    return QStringLiteral("Bookmarks were added succesfully.");
}

QString SBookmarksNotAdded()
{
    return QStringLiteral("Bookmarks were NOT added.");
}

QString SBookmarksRemoved()
{
    return QStringLiteral("Bookmarks were removed succesfully.");
}

QString SBookmarksNotRemoved()
{
    return QStringLiteral("Bookmarks were NOT removed.");
}

QString SEntriesOpenCloseBeforeExporting()
{
    return QStringLiteral("Some of the selected entries are open for editing. You must first close them "
                          "before exporting them to HTML.");
}

QString SEntriesNotExported()
{
    return QStringLiteral("Entries were NOT exported.");
}

// Follows the form QFileDialog reads: a description, then the patterns in parentheses separated by
// spaces. Commas or words inside the parentheses would be taken as part of a pattern.
QString SHtmlFilesFilter()
{
    return QStringLiteral("HTML files (*.htm *.html)");
}

// Concerns replacing something that already exists under the name in %1; the loss of a whole
// folder has its own, stronger wording in SConfirmReplaceForeignFolder.
QString SConfirmReplaceExportPage()
{
    return QStringLiteral("%1 already exists.\nDo you want to replace it?");
}

// States as a fact that the folder did not come from an export, so the caller must have
// established that first. Agreeing means losing everything in the folder, including files
// unrelated to the export, so the question has to come before anything is deleted.
QString SConfirmReplaceForeignFolder()
{
    return QStringLiteral("The folder %1 exists and was not written by an export of Lorvane.\nDo you want to "
                          "delete it with everything it holds and write the export's files there?");
}
} // namespace StringResources
