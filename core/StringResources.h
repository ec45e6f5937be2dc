#pragma once

#include <QString>

// The named texts of the main program: every text that Lorvane shows in a message box, a balloon or a
// status line is one entry here, so that each is written once.
namespace StringResources {
// Start-up.
QString SDatabaseCouldNotStart();
QString SInitializationFailed();
// The splash and the About box: the word before the version number.
QString SVersion();
// Settings.
QString SEnterYourEmailAddress();
// The settings store's cache file: %1 its path, %2 what stands there ("a folder", "a FIFO ...").
QString SSettingsCacheNotAFile();
// %1 the path, %2 why it cannot be read, %3 the name it is kept under.
QString SSettingsCacheKeptAside();
// %1 the path, %2 why it cannot be read.
QString SSettingsCacheNotKeptAside();
// Search.
QString SSearchKeysCannotBeParsed();
// Categories.
QString SCategoryCannotMoveIntoItself();
// The category manager.
QString SNewCategoryCaption();
QString SEditCategoryCaption();
QString SCategoryHasEntries();
QString SCategoryHasSubcategories();
QString SCannotDeleteOnlyCategory();
QString SConfirmDeleteCategory();
QString SConfirmSaveCategoryChanges();
QString SNoRightsToManageCategories();
QString SSelectCategoryCaption();
// Entries: loading, saving and notices. Texts with %1 take their value through arg().
QString SEntryNotFound(); // %1 the code
QString SMustStoreAtLeastOneFile();
QString SEntryNotSaved();
QString SFilesStoredUnderTitle(); // %1 the title
QString SEntryStoredBalloonTitle();
QString STextTooLong(); // %1 the field's name, %2 the most characters it takes, %3 its characters
QString STitleFieldName();
QString SKeywordsFieldName();
QString SSourceFieldName();
QString SFilesNotStorable();  // %1 the names, one a line
QString SFilesNotExtracted(); // %1 the stored names, one a line
// File lists.
QString SRenameFileCaption();
QString SRenameFilePrompt();
QString SInvalidFileName(); // %1 the name typed
QString SFileNameTaken();   // %1 the name typed
// The folder-file menu.
QString SConfirmDeleteSelectedFiles();
QString SCannotCutAllEntryFiles();
QString SConfirmTakeFilesFromEntry();
QString SConfirmCutFromMonitoredFolder();
QString SConfirmMoveFromMonitoredFolder();
QString SFilesAlreadyInEntry();
// Entry storage.
QString SCompressionFolderMissing();    // %1 the folder without its trailing "/"
QString SErrorCompressingFiles();       // %1 the error's message
QString SErrorStoringCompressedFile();  // %1 the error's message
QString SCompressedFileTooLarge();      // %1 the archive's size, %2 the largest the database takes
QString STempCompressedNotDeleted();    // %1 the file
QString SErrorDeletingMonitoredFiles(); // %1 the error's message
QString SErrorExtractingFiles();        // %1 the error's message
QString STempExtractedNotDeleted();     // %1 the file
QString SEntryCouldNotBeExtracted();
// Entry manager.
QString SNewEntryTitle();
QString SNoRightsToCreateEntries();
QString SNoRightsToViewEntry();
QString SNoRightsToExtractEntries();
QString SNoRightsToDeleteEntries();
QString SNoRightsToModifySelectedEntries();
QString SNoRightsToAddPassword();
QString SNoRightsToRemovePassword();
QString SEntryAlreadyOpenViewIt(); // %1 the code, %2 the title
QString SEntryOpenCloseItFirst();  // %1 the code, %2 the title
QString SEntriesMovedToCategory();
QString SEntryCommandBalloonTitle();
QString SFolderNotCreated(); // %1 the folder
QString SNoRightsToModifyEntry();
QString SNoRightsToMergeEntries();
QString SNoRightsToMailEntries();
QString SEntryUsingMonitoredFolderOpen();
QString SEntriesOpenCloseBeforeMerging();
QString SEntriesOpenCloseBeforeMailing();
QString SEntriesMerged();
QString SMergedSourcesNotDeleted();    // %1 the merged entry's code
QString SConfirmReloadModifiedEntry(); // %1 the code, %2 the title
QString SFilesNotTransferred();        // %1 one line per file (SFileFailure)
QString SMailSettingsMissing();
QString SMailSizeExceeded(); // %1 the size in KB, %2 the limit in KB
QString SMailTooManyFiles(); // %1 the number of files
QString SMailSelectFewerEntries();
QString SMailAsZipAdvice();
QString SConfirmMailDecryptedFiles(); // %1 the code, %2 the title
// The entry editor.
QString SNewEntryCaption();
QString SEditEntryCaption();
QString SEntryNumber(); // %1 the code
QString SNoCategoryAssigned();
QString STitleRequired();
QString SCategoryRequired();
QString SNoFilesSelected();
QString STooManyFilesSelected();   // %1 the largest number of files
QString SSelectedFilesTooLarge();  // %1 the largest size in bytes
QString SConfirmStoreLargeFiles(); // %1 the size in bytes above which the user is asked
QString SConfirmSaveEntryChanges();
QString SPasswordProtectedNotice(); // %1 " " or SPasswordNotWord between blanks
QString SPasswordNotWord();
QString SAddPassword();
QString SRemovePassword();
QString SFilesNotMovedFromMonitoredFolder(); // %1 one line per file (SFileFailure)
// The password dialogs.
QString SPasswordsDoNotMatch();
QString SPasswordTooLong();          // %1 the largest number of characters
QString SEntryIsPasswordProtected(); // %1 the code, %2 the title
// Drop and paste capture.
QString SCannotCreateFile(); // %1 the file, %2 the reason
QString SCannotWriteFile();  // %1 the file, %2 the reason
QString SDroppedAddressRefused();
QString SDroppedFilesNotCopied(); // %1 one line per file (SFileFailure)
QString SFileFailure();           // %1 the file, %2 the reason
QString SFileNotFound();
// Bookmark sets.
QString SBookmarkSetNotFound();
// The merge and mail dialogs.
QString SEntryTitleMissing();
QString SEntryCategoryMissing();
QString SMailSubjectOrRecipientMissing();
QString SMailSent();
QString SMailSentInClear(); // %1 the mail server
QString SMailError();       // %1 the error's message
// The main window and its tray icon.
QString STrayIconTip();
QString SOpenEntriesModifiedCannotExit();
// Another entry is asked for while the one entry editor window is open.
QString SEntryEditorAlreadyOpen();
QString SMonitoredFolderChanged();
// The main menu.
QString SConfirmClearFolder();        // %1 the folder
QString SMonitoredFolderNotCleared(); // %1 why the folder is refused
QString SConfirmRestoreDatabase();
QString SHelpPageMissing(); // %1 the page's file
// The database maintenance dialogs.
QString SSelectBackupFolder();
QString SBackupFilesFilter();
QString SDatabaseCompacted();
QString SBackupFolderNotAbsolute(); // %1 the folder typed
QString SDatabaseBackedUp();        // %1 the backup file
QString SBackupFileDoesNotExist();  // %1 the name typed
QString SCloseEntriesBeforeRestore();
QString SDatabaseRestored();
// The entry browser.
QString SSearchWithoutKeysFetchesAll(); // %1 the number of entries
QString SEntriesFound();                // %1 the number, or "No"
QString SNoMatchingEntries();
QString SRowKeywords();
QString SRowCategory();
QString SRowSource();
QString SRowCreatedOn();
// The entry browser's commands.
QString SPasswordAdded();
QString SPasswordNotAdded();
QString SPasswordRemoved();
QString SPasswordNotRemoved();
QString SConfirmAddMonitoredFiles(); // %1 the names, each followed by a line break, %2 the code, %3 the title
QString SConfirmAddManyMonitoredFiles(); // %1 the number of files, %2 the code, %3 the title
QString SEntriesNotExtracted();
QString SEntriesExtracted();
QString SEntriesNotMerged();
QString SEntriesOpenCloseBeforeDeleting();
QString SConfirmDeleteListedEntries(); // %1 BuildMarkedEntriesText
QString SConfirmDeleteSelectedEntries();
QString SMarkedEntryLine(); // %1 the code, %2 the title
QString SEntriesDeleted();
QString SEntriesNotDeleted();
QString SBookmarksAdded();
QString SBookmarksNotAdded();
QString SBookmarksRemoved();
QString SBookmarksNotRemoved();
// The HTML export.
QString SEntriesOpenCloseBeforeExporting();
QString SEntriesNotExported();
QString SHtmlFilesFilter();
QString SConfirmReplaceExportPage();    // %1 the page
QString SConfirmReplaceForeignFolder(); // %1 the folder
} // namespace StringResources
