#pragma once

class QDialog;

// Runs Dialog modally and answers its result, as Dialog.exec() does, through the installed dialog
// runner (DialogRunner.h) when there is one. Every modal dialog of the forms is run this way.
int RunModal(QDialog& Dialog);
