#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class TEntryData;

// An entry editor (the entry editor form) as the engine drives it; forms declare it with Q_INTERFACES.
class IEntryEditor
{
public:
    virtual ~IEntryEditor() = default;
    // The entry shown; nullptr unbinds the editor (the entry is about to go).
    virtual void SetEntryData(TEntryData* Entry) = 0;
    // Embeds the editor in the container panel of the open-entries host Host.
    virtual void EmbedIn(QObject* Host) = 0;
    virtual void SetReadOnly(bool Value) = 0;
    virtual void SetNewMode() = 0;
    virtual void SetEditMode() = 0;
    // Shows the editor modally; returns once it is closed.
    virtual void ShowModal() = 0;
    // Hides the editor and closes it through its close handler, which gives its entry to
    // TOpenEntries::CloseOpenEntry.
    virtual void DoFormClose() = 0;
};
Q_DECLARE_INTERFACE(IEntryEditor, "Lorvane.IEntryEditor/5E0C3B52-7A4D-4C1E-9B87-2F6A1D3C8E40")

class TOpenEntry;

// The one host window of embedded editors, with a menu item per open entry.
class IOpenEntriesHost
{
public:
    virtual ~IOpenEntriesHost() = default;
    virtual void AddOpenEntry(TOpenEntry& Entry) = 0;
    // Brings the editor of that code to the front.
    virtual void ShowOpenEntry(int Code) = 0;
    // Its menu item goes and another open entry is shown.
    virtual void RemoveOpenEntry(int Code) = 0;
};
Q_DECLARE_INTERFACE(IOpenEntriesHost, "Lorvane.IOpenEntriesHost/0B7D9E21-43F8-4A6C-A1E5-8C2F7B9D6E13")

// An entry open in an embedded editor: the registry owns the entry, the host window the editor.
class TOpenEntry final
{
public:
    TOpenEntry(std::unique_ptr<TEntryData> Entry, QObject* Editor);
    // Unbinds the editor (when it still exists), then frees the entry.
    ~TOpenEntry();
    TOpenEntry(const TOpenEntry&) = delete;
    TOpenEntry& operator=(const TOpenEntry&) = delete;

    TEntryData* Entry() const noexcept { return FEntry.get(); }
    QObject* Editor() const noexcept { return FEditor; }

private:
    QPointer<QObject> FEditor;
    std::unique_ptr<TEntryData> FEntry;
};

class TEntryManager;

// The entries open in editors. With "Edit multiple entries" on, every entry shown gets an editor
// embedded in the one host window, which exists exactly while an entry is open, and the registry owns
// the entries. With it off, one modal editor is shown at a time; its entry is not in the list (and
// does not count for FindEntry or AnyOpenEntryModified) and the registry frees it when the editor has
// closed, if the editor's close handler has not done so. While the modal editor is shown, a request to
// show another entry is refused with a warning (that entry is freed) and the editor shown stays.
class TOpenEntries final
{
public:
    explicit TOpenEntries(TEntryManager& Manager);
    // Frees the open entries (unbinding their editors), then the host window.
    ~TOpenEntries();
    TOpenEntries(const TOpenEntries&) = delete;
    TOpenEntries& operator=(const TOpenEntries&) = delete;

    // Shows Entry in an editor; the registry owns it from here. An entry whose code is open already
    // brings that editor to the front and Entry is freed.
    void ShowEntry(std::unique_ptr<TEntryData> Entry, bool IsNew);
    // Brings the editor of the open entry of that code to the front; while the modal editor is shown,
    // the request is refused with a warning and that editor stays. Nothing for a code not open.
    void ShowOpenEntry(int Code);
    // The entry's editor has closed: its menu item goes from the host, then the entry is freed (the
    // open one of the list, else Entry itself); the host window goes with the last open entry.
    void CloseOpenEntry(TEntryData* Entry);

    int Count() const noexcept { return int(FEntries.size()); }
    TOpenEntry* GetItem(int Index) const; // nullptr outside the list
    int IndexOfEntry(int Code) const;
    TEntryData* FindEntry(int Code) const;
    bool AnyEntryOpen(const QList<int>& Codes) const;
    bool AnyOpenEntryModified() const;
    // Entry is the object of an open entry, or the modal editor's entry.
    bool IsOpen(const TEntryData* Entry) const;
    // The host window while it exists (an IOpenEntriesHost).
    QObject* Host() const noexcept { return FHost; }
    // The modal editor while it is shown.
    QObject* ModalEditor() const noexcept { return FModalEditor; }

private:
    void SetMode(IEntryEditor& Editor, const TEntryData& Entry, bool IsNew) const;
    void ShowEmbedded(std::unique_ptr<TEntryData> Entry, bool IsNew);
    void ShowModal(std::unique_ptr<TEntryData> Entry, bool IsNew);
    void ReleaseHostWhenEmpty();
    IOpenEntriesHost* HostWindow() const;

    TEntryManager& FManager;
    QPointer<QObject> FModalEditor;
    std::unique_ptr<TEntryData> FModalEntry;
    std::vector<std::unique_ptr<TOpenEntry>> FEntries;
    QPointer<QObject> FHost;
};
