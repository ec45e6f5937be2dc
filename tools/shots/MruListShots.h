#pragma once

#include <QString>
#include <QStringList>

// Pictures of the MRU drop-down: a keywords edit in keyword mode over a new database whose list
// "keywords" holds a few texts, once after a prefix was typed and once after Down took a keyword of
// two words, written into Folder as "Lorvane-MRUList-<state>.png". Answers the files written; throws
// Exception when a state is not reached or a file cannot be written.
QStringList ShootMRUDropDown(const QString& Folder);
