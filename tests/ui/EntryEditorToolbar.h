#pragma once

// The entry editor's five toolbar buttons as a user reaches them (header only): each clicked where it is
// drawn adds to the entry's working folder what its "Actions" item adds, in the modal editor and in the
// editor in front of the window of open entries alike.

#include "UserInput.h"

#include "FakeUiServices.h"
#include "ResBtBtn.h"
#include "TestFiles.h"
#include "dMainVL.h"
#include "fEntry.h"

#include <QApplication>
#include <QClipboard>
#include <QSet>

#include <functional>

#include <gtest/gtest.h>

inline void ExpectEachToolbarButtonAddsWhatItsItemAdds(TfrmEntry& Editor, FakeUiServices& Ui)
{
    TEntryData* entry = Editor.Entry();
    ASSERT_NE(entry, nullptr);
    const QString monitored = dmMain->MonitoredFolder();
    const struct
    {
        TBTransparentButton* TfrmEntry::*Button;
        std::function<void()> Prepare;
        QString Prefix; // of the one file that arrives
        QString Suffix;
        QByteArray Content; // found in it
    } cases[] = {
        {&TfrmEntry::btnAddClipboard,
         [] { QGuiApplication::clipboard()->setText(QStringLiteral("clipboard words")); },
         QStringLiteral("Text_"), QStringLiteral(".txt"), "clipboard words"},
        {&TfrmEntry::btnPasteAsHTML,
         [] { QGuiApplication::clipboard()->setText(QStringLiteral("htmlword")); }, QStringLiteral("Html_"),
         QStringLiteral(".html"), "htmlword"},
        {&TfrmEntry::btnPasteAsText,
         [] {
             dmMain->FClipboardTextHandling = 2; // HTML: the button pastes as text all the same
             QGuiApplication::clipboard()->setText(QStringLiteral("plain words"));
         },
         QStringLiteral("Text_"), QStringLiteral(".txt"), "plain words"},
        {&TfrmEntry::btnAddMonitoredFolderFiles,
         [&] { WriteFile(monitored + QStringLiteral("waiting.txt"), "waited"); }, QStringLiteral("waiting"),
         QStringLiteral(".txt"), "waited"},
        {&TfrmEntry::btnAddQuickNote, [&] { Ui.QueueText(QStringLiteral("quick words")); },
         QStringLiteral("Text_"), QStringLiteral(".txt"), "quick words"},
    };
    for (const auto& c : cases) {
        TBTransparentButton* button = Editor.*c.Button;
        SCOPED_TRACE(button->objectName().toStdString());
        dmMain->FClipboardTextHandling = 3; // always text
        c.Prepare();
        const quint8 setting = dmMain->FClipboardTextHandling;
        const QStringList before = FolderTree(entry->GetFolder()).keys();
        ClickWhereDrawn(button);
        const QMap<QString, QByteArray> after = FolderTree(entry->GetFolder());
        QStringList arrived;
        for (const QString& name : after.keys())
            if (!before.contains(name))
                arrived << name;
        ASSERT_EQ(arrived.size(), 1) << arrived.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(arrived[0].startsWith(c.Prefix) && arrived[0].endsWith(c.Suffix))
            << arrived[0].toStdString();
        EXPECT_TRUE(after.value(arrived[0]).contains(c.Content)) << after.value(arrived[0]).toStdString();
        EXPECT_GE(entry->FolderFiles().IndexOf(arrived[0]), 0) << "the list read the folder again";
        EXPECT_EQ(dmMain->FClipboardTextHandling, setting) << "the setting is as it was";
    }
    EXPECT_TRUE(FolderTree(monitored).isEmpty());
    EXPECT_TRUE(Ui.BoxTexts().isEmpty());
}
