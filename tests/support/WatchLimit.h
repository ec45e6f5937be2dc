#pragma once

#include <QString>

// Folder watches the system refuses, for real: the running test is run again in a child process of a
// user namespace of its own (the system's "unshare --user --map-root-user"), where the user may hold
// at most a given number of inotify watches, as if other programs had taken the rest.
//
//     if (!UnderWatchLimit(3))
//         return; // the child ran the test
//     ... the test, in the child, where the fourth watch is refused ...
//
// In the parent it runs the child, fails the test unless the child ran it and passed (the child's
// output then shows why), and answers false. In the child it sets the limit and answers true. Where
// the system makes no user namespaces for the user, the test is skipped with that reason.
bool UnderWatchLimit(int Watches);

// How many inotify watches the notification descriptor Descriptor of this process holds, as
// /proc/self/fdinfo shows them; -1 when it cannot be read.
int SystemWatchCount(int Descriptor);

// The system's text for "No space left on device", what a watch refused for the user's limit says.
QString WatchLimitReason();
