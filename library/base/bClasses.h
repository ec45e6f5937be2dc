#pragma once

#include "GlobalScope.h"

#include <QDate>
#include <QDateTime>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <exception>
#include <memory>

class QObject;
class QWidget;
class TClientDataSet;

// What the library shares with the rest of the program without depending on it: the settings store
// and the MRU-list provider (implemented by the core, reached through the two global variables
// below), the optional settings key of a control, and the scoped busy cursor.

// A control that keeps its settings under a key of its own. The settings store asks every control it
// is given for this interface (dynamic_cast); an empty key makes the store use its default key.
class ISettingsKeyProvider
{
public:
    virtual ~ISettingsKeyProvider() = default;
    virtual QString GetSettingsKey() = 0;
};

// The settings store: registry-like keys holding named text values in four scopes (this user or
// "ALL" times this computer or "ALL"). Reads take (Name, Default, Key) and return the value; writes
// take (Name, Value, Key). Key "*" stands for the key opened last. The order of the operations is
// part of the contract.
class ISettingsManager
{
public:
    virtual ~ISettingsManager() = default;

    virtual QString GetRootKey() = 0;
    virtual void SetRootKey(const QString& Value) = 0;
    virtual QString GetCurrentKey() = 0;
    // Opens Key in the current scope, creating its row when missing.
    virtual void OpenKey(const QString& Key) = 0;
    // Reserved: does nothing and answers true.
    virtual bool ReadPlaceholder(qint32 Value, const QString& Key) = 0;
    virtual bool ReadBool(const QString& Name, bool Default, const QString& Key) = 0;
    virtual QDate ReadDate(const QString& Name, const QDate& Default, const QString& Key) = 0;
    virtual QDateTime ReadDateTime(const QString& Name, const QDateTime& Default, const QString& Key) = 0;
    virtual double ReadFloat(const QString& Name, double Default, const QString& Key) = 0;
    virtual int ReadInteger(const QString& Name, int Default, const QString& Key) = 0;
    virtual QString ReadString(const QString& Name, const QString& Default, const QString& Key) = 0;
    // The whole value text of Key as lines; false when reading it failed.
    virtual bool ReadStrings(QStringList& List, const QString& Key) = 0;
    virtual QTime ReadTime(const QString& Name, const QTime& Default, const QString& Key) = 0;
    // Reserved: does nothing.
    virtual void WritePlaceholder(qint32 Value, const QString& Key) = 0;
    virtual void WriteBool(const QString& Name, bool Value, const QString& Key) = 0;
    virtual void WriteDate(const QString& Name, const QDate& Value, const QString& Key) = 0;
    virtual void WriteDateTime(const QString& Name, const QDateTime& Value, const QString& Key) = 0;
    virtual void WriteFloat(const QString& Name, double Value, const QString& Key) = 0;
    virtual void WriteInteger(const QString& Name, int Value, const QString& Key) = 0;
    virtual void WriteString(const QString& Name, const QString& Value, const QString& Key) = 0;
    virtual void WriteStrings(const QStringList& List, const QString& Key) = 0;
    virtual void WriteTime(const QString& Name, const QTime& Value, const QString& Key) = 0;
    virtual void UseAllUsersAllComputers() = 0;
    virtual void UseAllUsersThisComputer() = 0;
    virtual void UseThisUserAllComputers() = 0;
    virtual void UseThisUserThisComputer() = 0;
    // Deletes Key and every key below it in the current scope.
    virtual void DeleteKey(const QString& Key) = 0;
    // The settings key of a control on the window Form (the control's QWidget::window()); never throws
    // ("Unknown\" on failure: no control, or no window where the key is made from it).
    virtual QString GetControlKey(QObject* Control, const QObject* Form) = 0;
    // Clears List and adds the value names of the open key.
    virtual void GetValueNames(QStringList& List) = 0;
    // Appends the value names of Key to Names and, when Values is given, the values to Values;
    // 0 on success, 1 when it failed.
    virtual int ReadSection(QStringList& Names, QStringList* Values, const QString& Key) = 0;
    // Writes Names[i] with Values[i] (the empty text when Values is absent); 0 on success, 1 on failure.
    virtual int WriteSection(const QStringList& Names, const QStringList* Values, const QString& Key) = 0;
    // True when the open key's value of that name is not empty.
    virtual bool ValueExists(const QString& Name) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Sends the changes accumulated during the run to the database.
    virtual void FlushSettings() = 0;
};

// The key argument that stands for the key opened last.
inline const QString OpenedSettingsKey = QStringLiteral("*");

// Runs Body inside an update bracket of Settings (BeginUpdate ... EndUpdate), closed also when Body
// raises; Body's exception is then the one that travels on.
template <class Body> void InSettingsUpdate(ISettingsManager& Settings, Body&& body)
{
    Settings.BeginUpdate();
    auto closeOnFailure = qScopeGuard([&Settings] {
        try {
            Settings.EndUpdate();
        } catch (const std::exception&) {
            // The failure of the body is the one to report.
        }
    });
    body();
    closeOnFailure.dismiss();
    Settings.EndUpdate();
}

// The drop-down form of the most-recently-used lists, as the MRU-list provider colours it. Colours are
// colour values (low byte red, then green, then blue).
class IMRUListForm
{
public:
    virtual ~IMRUListForm() = default;
    // The highlight gradient of the list's current row and the colour of its size grip.
    virtual void SetListColours(std::int32_t HighlightStart, std::int32_t HighlightEnd,
                                std::int32_t SizeGripColour) = 0;
};

// The database side of the most-recently-used lists.
class IMRUListProvider
{
public:
    virtual ~IMRUListProvider() = default;
    // Stores Text in the list ListCode for the current user unless the list holds it already.
    virtual void AddItem(int UserCode, int ListCode, const QString& Text) = 0;
    // Colours the drop-down form of an MRU list (an IMRUListForm); any other object raises Exception.
    virtual void StyleListForm(QObject* Form) = 0;
    // Fills DataSet with the items of the list ListName whose text begins with Prefix (all items
    // when Prefix is empty), ordered by text; answers the list's code, 0 when there is no such list.
    virtual int LoadItems(const QString& ListName, const QString& Prefix, TClientDataSet& DataSet) = 0;
    virtual int GetUserCode() = 0;
};

// Both start empty. The composition root that makes the main data module fills them with the objects
// the module made, each with a scope of its own, and releases them when the module has shut down,
// MRUListProvider first and SettingsManager second (its scopes are made in the other order). Should a
// scope outlive the program, static destruction releases the two in that order as well.
extern std::shared_ptr<ISettingsManager> SettingsManager;
extern std::shared_ptr<IMRUListProvider> MRUListProvider;
using TSettingsManagerScope = TGlobalScope<SettingsManager>;
using TMRUListProviderScope = TGlobalScope<MRUListProvider>;

// The busy cursors of long work.
inline constexpr Qt::CursorShape crHourGlass = Qt::WaitCursor;
inline constexpr Qt::CursorShape crAppStart = Qt::BusyCursor;

// The handle of a shown busy cursor: the cursor returns when it goes.
class ICursorRestore
{
public:
    virtual ~ICursorRestore() = default;
};

// Shows NewCursor (over the whole application) until the object goes, also when an exception leaves
// the scope. A cursor equal to the one shown already changes nothing. Objects nest: each one restores
// what it found. Held as a local object, or as std::unique_ptr<ICursorRestore> where it is made on
// a condition.
class TCursorRestore final : public ICursorRestore
{
public:
    explicit TCursorRestore(Qt::CursorShape NewCursor);
    ~TCursorRestore() override;
    TCursorRestore(const TCursorRestore&) = delete;
    TCursorRestore& operator=(const TCursorRestore&) = delete;

private:
    bool FPushed = false; // an override cursor of ours is on Qt's stack
};
