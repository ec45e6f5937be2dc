#pragma once

#include <QString>
#include <QStringList>

// Pictures of the database wizard: every page of its window rendered offscreen into Folder as
// "LorvaneDBInit-<page>-<panel>.png", the pages reached as a user reaches them (page 4 after a real
// creation, page 5 after a refused one). The data and config folders are temporary ones for the
// while, so the user's own database is never touched. Answers the files written, in page order;
// throws Exception when a page is not reached or a file cannot be written.
QStringList ShootWizardPages(const QString& Folder);
