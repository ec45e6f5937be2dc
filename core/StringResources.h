#pragma once

#include <QString>

// The named texts of the main program: every text that Lorvane shows in a message box, a balloon or a
// status line is one entry here, so that each is written once.
namespace StringResources {
// Start-up.
QString SDatabaseCouldNotStart();
QString SInitializationFailed();
// Settings.
QString SEnterYourEmailAddress();
// Search.
QString SSearchKeysCannotBeParsed();
// Categories.
QString SCategoryCannotMoveIntoItself();
} // namespace StringResources
