#pragma once

#include <QString>

// Opening with the associated program, and the move and copy of one entry.

// Opens a document or folder (an absolute path, or a file: URL) with its associated program, or an
// http, https or mailto address in the desktop's program for it. An executable file or a .desktop
// launcher is opened only after the user said Yes. Nothing goes through a shell. True when it was
// handed to the desktop.
bool ShellOpenFile(const QString& FileName);

// Moves SourceFolder/Name to DestinationFolder/Name, never asking; an existing target is replaced
// only when Overwrite. True when moved.
bool ShellMoveFiles(const QString& SourceFolder, const QString& Name, const QString& DestinationFolder,
                    bool Overwrite = false, QString* Error = nullptr);

// Copies SourceFolder/Name (a file, or a folder with its contents) to DestinationFolder/Name, never
// asking; an existing target is replaced only when Overwrite. True when copied.
bool ShellCopyFiles(const QString& SourceFolder, const QString& Name, const QString& DestinationFolder,
                    bool Overwrite = false, QString* Error = nullptr);
