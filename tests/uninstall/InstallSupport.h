#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Texts in the failure messages of these tests, as text.
void PrintTo(const QString& Text, std::ostream* Stream);

// Real installations of the build tree for the uninstaller's tests.

// Runs `cmake --install` of this build tree into Prefix (made when missing); fails the running test
// (with cmake's output) when it does not succeed.
void InstallBuildTree(const QString& Prefix);

// A copy of one installation of the build tree, made once per test program into a temporary prefix,
// at Prefix (made when missing). Answers the program folder of the copy.
QString CopyOfInstallation(const QString& Prefix);

// The program folder of an installation into Prefix.
QString ProgramFolderIn(const QString& Prefix);

// Copies the tree Source to Target (links copied as links).
void CopyTree(const QString& Source, const QString& Target);
