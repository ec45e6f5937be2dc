#pragma once

#include <QString>

// The small demo knowledge base the pictures are taken over: the database the wizard creates, with a
// few categories in two levels and an entry or two in each, and the flag that says it exists. Made in
// the data and config folders in force (a TScratchWorld's); answers the database file. Throws
// Exception when it cannot be made.
QString MakeDemoDatabase();
