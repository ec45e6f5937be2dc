#pragma once

class QWidget;
class TMRUList;
class TShooter;

// Pictures of the MRU drop-down under a keywords edit in keyword mode, on a small window over Parent,
// the list Keywords given a few texts first: "Lorvane-MRUList-prefix.png" after a prefix was typed and
// "Lorvane-MRUList-down.png" after Down took a keyword of two words. Throws Exception when a state is
// not reached or a file cannot be written.
void ShootMRUDropDown(TShooter& Shooter, TMRUList& Keywords, QWidget* Parent);
