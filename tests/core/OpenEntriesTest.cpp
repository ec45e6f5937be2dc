// The registry of open entries with test editors and host windows: who owns the entries and the
// windows in embedded and in modal mode, and what the editors are told.
#include "EntryFixture.h"
#include "StringResources.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Tells when the entry it watches is freed: the entry's folder list owns its observers.
class FreedProbe final : public IFilesObserver
{
public:
    // The flag is shared because the probe dies with its entry. The test holds its own reference,
    // so it can still read the flag after the entry is gone.
    explicit FreedProbe(std::shared_ptr<bool> Freed) : FFreed(std::move(Freed)) {}
    // Destruction is the whole signal: the folder list destroys its observers with itself, so the
    // flag turns true when the entry is freed, whoever frees it.
    ~FreedProbe() override { *FFreed = true; }
    void FilesChanged(const TFilesNotification&) override {}

private:
    std::shared_ptr<bool> FFreed;
};

class OpenEntriesTest : public EntryTest
{
protected:
    // The registry is looked up through Main on each call, so this may be used only while Main
    // exists. The test that resets Main reads flags and pointers afterwards, not the registry.
    TOpenEntries& Registry() { return Main->EntryManager()->OpenEntries(); }

    // A new entry (not stored) and the flag that tells when it is freed.
    std::unique_ptr<TEntryData> Make(std::shared_ptr<bool>& Freed)
    {
        // Each call makes a new flag instead of clearing the old one. A variable used for a second
        // entry therefore starts at false again, and the probe of the first entry keeps its own
        // flag.
        Freed = std::make_shared<bool>(false);
        auto entry = Main->EntryManager()->CreateEntry(false);
        entry->FolderFiles().AddObserver(std::make_unique<FreedProbe>(Freed));
        return entry;
    }

    // No event loop runs in a test, so objects given to deleteLater stay alive until their events
    // are sent by hand. The null receiver means the pending deletions of every object are carried
    // out.
    static void DeleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(OpenEntriesTest, EmbeddedEntriesShareOneHostWhileAnyIsOpen)
{
    // This setting chooses the embedded mode with one host window. The tests that leave it alone
    // get a modal editor.
    Main->FEditMultipleEntries = true;
    std::shared_ptr<bool> freedA, freedB, freedCopy;
    auto ownedA = Make(freedA);
    auto ownedB = Make(freedB);
    // The plain pointers are taken before the moves below, which leave the unique pointers null.
    // They stay valid as long as the registry owns the entries.
    TEntryData* a = ownedA.get();
    TEntryData* b = ownedB.get();
    // The second argument decides the mode call seen below: true ends in SetNewMode, false in
    // SetEditMode.
    Registry().ShowEntry(std::move(ownedA), true);
    Registry().ShowEntry(std::move(ownedB), false);
    ASSERT_EQ(Ui.Hosts().size(), 1);
    ASSERT_EQ(Ui.Editors().size(), 2);
    FakeOpenEntriesHost* host = Ui.Hosts()[0];
    EXPECT_EQ(Registry().Host(), host);
    EXPECT_EQ(Ui.Editors()[0]->parent(), host);
    const QString ca = QString::number(a->Code());
    const QString cb = QString::number(b->Code());
    // The order counts as well as the calls: the editor gets its entry first, is then put into the
    // host, and is told its mode last.
    EXPECT_EQ(Ui.Editors()[0]->Calls,
              (QStringList{u"SetEntryData "_s + ca, u"EmbedIn"_s, u"SetReadOnly 0"_s, u"SetNewMode"_s}));
    EXPECT_EQ(Ui.Editors()[1]->Calls,
              (QStringList{u"SetEntryData "_s + cb, u"EmbedIn"_s, u"SetReadOnly 0"_s, u"SetEditMode"_s}));
    EXPECT_FALSE(a->DeleteFilesAfterStore());

    // The same code again, as the same object or another: no second editor, the first comes to the front.
    Registry().ShowOpenEntry(a->Code());
    // A separate object is given the code of an entry already open. ShowEntry takes ownership even
    // though it does not show it, so the copy is freed at once and the object behind the first
    // editor stays.
    auto copy = Make(freedCopy);
    copy->SetCode(a->Code());
    Registry().ShowEntry(std::move(copy), false);
    EXPECT_TRUE(*freedCopy);
    EXPECT_FALSE(*freedA);
    EXPECT_EQ(Ui.Editors().size(), 2);
    EXPECT_EQ(host->Calls, (QStringList{u"Add "_s + ca, u"Show "_s + ca, u"Add "_s + cb, u"Show "_s + cb,
                                        u"Show "_s + ca, u"Show "_s + ca}));
    EXPECT_EQ(Registry().Count(), 2);
    EXPECT_EQ(Registry().FindEntry(b->Code()), b);
    // One open code among the given ones is enough: 99999 is not open, that of b is. An empty list
    // gives false.
    EXPECT_TRUE(Registry().AnyEntryOpen({99999, b->Code()}));
    EXPECT_FALSE(Registry().AnyEntryOpen({}));

    // Closing: the editor is unbound and the entry freed; the last one releases the host.
    Ui.Editors()[0]->DoFormClose();
    EXPECT_TRUE(*freedA);
    EXPECT_EQ(Ui.Editors()[0]->Calls.last(), u"SetEntryData none"_s);
    EXPECT_EQ(Registry().Host(), host);
    Ui.Editors()[1]->DoFormClose();
    EXPECT_TRUE(*freedB);
    // The first six host calls were compared above, so the check starts at index 6 and sees only
    // what closing added.
    EXPECT_EQ(host->Calls.mid(6), (QStringList{u"Remove "_s + ca, u"Remove "_s + cb}));
    EXPECT_EQ(Registry().Host(), nullptr);
    EXPECT_FALSE(Ui.Hosts()[0].isNull()); // released, not freed inside its editor's event
    DeleteLaterNow();
    EXPECT_TRUE(Ui.Hosts()[0].isNull());
    EXPECT_TRUE(Ui.Editors()[1].isNull()); // the host owned its editors

    // With the registry's host gone, the next entry needs a new one. The fake keeps a null pointer
    // for the freed host, which is why the count is 2 and the new host is at index 1.
    std::shared_ptr<bool> freedC;
    Registry().ShowEntry(Make(freedC), true);
    EXPECT_EQ(Ui.Hosts().size(), 2);
    EXPECT_EQ(Registry().Host(), Ui.Hosts()[1]);
}

TEST_F(OpenEntriesTest, AModalEditorShowsItsEntryOutsideTheListAndBothGoWhenItCloses)
{
    std::shared_ptr<bool> freed;
    auto owned = Make(freed);
    TEntryData* entry = owned.get();
    // It starts as true so that the false expected later also proves that the callback ran.
    bool modifiedCounted = true;
    // ShowEntry calls this while the modal editor is up and returns only after it has closed. The
    // entry pointer is therefore good inside the callback and dangling after ShowEntry.
    Ui.OnShowModal = [&](FakeEntryEditor& Editor) {
        EXPECT_EQ(Registry().ModalEditor(), &Editor);
        EXPECT_EQ(Registry().Count(), 0);
        EXPECT_EQ(Registry().FindEntry(entry->Code()), nullptr);
        // The change makes the entry modified, yet it must not count, because a modal entry is
        // kept apart from the list that AnyOpenEntryModified goes through.
        entry->SetTitle(u"changed"_s);
        modifiedCounted = Registry().AnyOpenEntryModified();
    };
    Registry().ShowEntry(std::move(owned), false);
    EXPECT_FALSE(modifiedCounted);
    ASSERT_EQ(Ui.Editors().size(), 1);
    EXPECT_TRUE(Ui.Editors()[0].isNull());
    EXPECT_TRUE(*freed);
    EXPECT_EQ(Registry().ModalEditor(), nullptr);
    EXPECT_TRUE(Ui.Hosts().isEmpty());
}

TEST_F(OpenEntriesTest, AModalEntryIsFreedAlsoWhenItsEditorNeverHandsItBack)
{
    std::shared_ptr<bool> freed;
    QStringList calls;
    Ui.OnShowModal = [&](FakeEntryEditor& Editor) {
        // The fake then returns from ShowModal without its form-close step, so the entry is not
        // handed back and ShowEntry has to free it by itself.
        Editor.CloseOnReturn = false;
        // The calls are copied here because the editor no longer exists when ShowEntry returns.
        calls = Editor.Calls;
    };
    auto entry = Make(freed);
    const QString code = QString::number(entry->Code());
    Registry().ShowEntry(std::move(entry), true);
    EXPECT_TRUE(*freed);
    EXPECT_EQ(calls,
              (QStringList{u"SetEntryData "_s + code, u"SetReadOnly 0"_s, u"SetNewMode"_s, u"ShowModal"_s}));

    // The exception has to leave ShowEntry, and on its way out the entry, the editor and the
    // registry's modal pointer must all be cleared.
    Ui.OnShowModal = [](FakeEntryEditor&) { throw Exception(u"broken editor"_s); };
    auto another = Make(freed);
    EXPECT_THROW(Registry().ShowEntry(std::move(another), false), Exception);
    EXPECT_TRUE(*freed);
    EXPECT_EQ(Registry().ModalEditor(), nullptr);
    // Index 1 is the editor of the second call; the one of the first call keeps its place in the
    // list.
    EXPECT_TRUE(Ui.Editors()[1].isNull());
}

TEST_F(OpenEntriesTest, AnotherEntryAskedForWhileTheModalEditorShowsIsRefusedAndTheEditorStays)
{
    std::shared_ptr<bool> freedFirst, freedSecond;
    auto ownedFirst = Make(freedFirst);
    auto second = Make(freedSecond);
    TEntryData* first = ownedFirst.get();
    const QString code = QString::number(first->Code());
    QStringList firstCalls;
    Ui.OnShowModal = [&](FakeEntryEditor& Editor) {
        // The message box opens inside the next call, so its answer has to be queued before it.
        // Each of the two refused requests uses up one answer.
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        Registry().ShowEntry(std::move(second), false); // another entry
        Ui.QueueAnswer(TMsgDlgBtn::mbOK);
        Registry().ShowOpenEntry(first->Code()); // the very entry shown
        // A refused entry is freed as well: ownership passed with the move, and the caller has
        // nothing left to delete.
        EXPECT_TRUE(*freedSecond);
        EXPECT_FALSE(*freedFirst);
        EXPECT_EQ(Registry().ModalEditor(), &Editor);
        EXPECT_EQ(Editor.Entry(), first);
        firstCalls = Editor.Calls;
    };
    Registry().ShowEntry(std::move(ownedFirst), false);
    EXPECT_EQ(Ui.BoxTexts(), QStringList(2, StringResources::SEntryEditorAlreadyOpen()));
    EXPECT_EQ(firstCalls,
              (QStringList{u"SetEntryData "_s + code, u"SetReadOnly 0"_s, u"SetEditMode"_s, u"ShowModal"_s}))
        << "the editor shown was neither closed nor shown again";
    ASSERT_EQ(Ui.Editors().size(), 1) << "no second editor was made";
    EXPECT_TRUE(Ui.Editors()[0].isNull());
    EXPECT_TRUE(*freedFirst);
    EXPECT_EQ(Registry().ModalEditor(), nullptr);
}

TEST_F(OpenEntriesTest, EntriesNeverShownAreFreedByCloseAndModifiedOnesCount)
{
    Main->FEditMultipleEntries = true;
    // The entry is saved and then loaded anew, so the object shown starts unmodified and the later
    // change of keywords is what makes it count.
    auto stored = NewEntry();
    Fill(*stored, {{u"a.txt"_s, "a"}});
    ASSERT_TRUE(stored->Save());
    Ui.ClearMessages();
    auto freedShown = std::make_shared<bool>(false);
    auto ownedShown = Main->EntryManager()->LoadEntry(stored->Code());
    TEntryData* shown = ownedShown.get();
    shown->FolderFiles().AddObserver(std::make_unique<FreedProbe>(freedShown));
    Registry().ShowEntry(std::move(ownedShown), false);
    EXPECT_FALSE(Registry().AnyOpenEntryModified());
    shown->SetKeywords(u"k"_s);
    EXPECT_TRUE(Registry().AnyOpenEntryModified());

    // An object of an open code that was never shown leaves the open one and its menu item alone.
    std::shared_ptr<bool> freedLoose;
    // CloseOpenEntry takes a plain pointer and frees the object, so the unique pointer has to let
    // go of it first; otherwise it would be deleted twice.
    TEntryData* loose = Make(freedLoose).release();
    loose->SetCode(shown->Code());
    Registry().CloseOpenEntry(loose);
    EXPECT_TRUE(*freedLoose);
    EXPECT_FALSE(*freedShown);
    EXPECT_EQ(Ui.Hosts()[0]->Calls.size(), 2); // Add, Show
    EXPECT_EQ(Registry().Count(), 1);
}

TEST_F(OpenEntriesTest, TheMainModuleFreesTheOpenEntriesTheirEditorsAndTheHost)
{
    Main->FEditMultipleEntries = true;
    std::shared_ptr<bool> freed;
    Registry().ShowEntry(Make(freed), false);
    // A guarded pointer is copied out before the reset, so that it turns null when the editor is
    // destroyed.
    const QPointer<FakeEntryEditor> editor = Ui.Editors()[0];
    Main.reset();
    // Deferred deletions are not sent by hand here: the entry, its editor and the host have to be
    // gone by the time the reset returns.
    EXPECT_TRUE(*freed);
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(Ui.Hosts()[0].isNull());
}
} // namespace
