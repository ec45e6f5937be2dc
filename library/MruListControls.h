#pragma once

// The most-recently-used lists on controls: TEditMRUListObserver shows a TMRUList under a line edit
// while the user types, and three routines keep the history of a combo box in the settings store.

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

class QComboBox;
class TMRUList;
class TfrmMRUList;

// Attaches a list to an edit. While the user types, the entries that begin with the typed text (letter
// case and accents ignored) show in the drop-down (TfrmMRUList) under the edit; Up and Down put the
// next or previous entry into the edit, wrapping round at either end; Ctrl+Down shows the entries of
// the text as typed; a click on an entry takes it; Enter, Esc and End close the drop-down. In keyword
// mode the edit holds several keywords separated by blanks (a keyword of several words in double
// quotes): the completion works on the keyword at the caret, End first ends the last keyword with a
// blank, and an entry of several words goes in quoted.
//
// The observer watches the edit through an event filter and its textChanged signal: the keys it
// handles itself (Up, Down) do not reach the edit; every other key, Enter and Esc included, goes on to
// the edit and its window as before. Its own writes into the edit (Active false meanwhile) load
// nothing, but the edit's other listeners see them as changes of the text.
//
// Owned by the form of the edit and destroyed before the edit (an edit destroyed first is forgotten).
// The list is not owned and must outlive the observer.
class TEditMRUListObserver final : public QObject
{
    Q_OBJECT

public:
    TEditMRUListObserver(QLineEdit* Edit, TMRUList* List, bool KeywordMode);
    // Closes the drop-down and leaves the edit as it found it.
    ~TEditMRUListObserver() override;

    QLineEdit* Edit() const { return FEdit; }
    TMRUList* List() const noexcept { return FList; }
    bool KeywordMode() const noexcept { return FKeywordMode; }
    // False: changes of the edit's text load and show nothing (the observer's own writes, or a form
    // binding its data).
    bool Active() const noexcept { return FActive; }
    void SetActive(bool Value) { FActive = Value; }

    // Adds every item of the edit's text, read as comma text (items separated by commas or blanks,
    // double quotes group), trimmed, to the list; blank items are skipped. Database errors raise; the
    // items before the failing one are added.
    void AddWordsToList();

    // The keyword the completion works on: the selection when there is one, else from the blank (the
    // double quote when the text holds an odd number of them) before the caret to the character after
    // the caret. Positions count from 0.
    void GetKeywordBounds(int& Start, int& Length) const;
    // The keyword in keyword mode, else the whole text.
    QString GetCurrentText() const;
    // Writes Text into the edit without loading: the whole text, caret at the end; in keyword mode in
    // place of the keyword (quoted when it holds several words), then selected.
    void PutText(const QString& Text);

    // Shows the list's entries under the edit (closes the drop-down when there are none).
    void ShowDropDown();
    // Closes the drop-down, whichever observer showed it.
    static void CloseDropDown();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void EditChange();
    void UpdateFilter();
    // Answers true when the key was handled (Key 0): it then goes no further.
    bool EditKeyDown(int Key, Qt::KeyboardModifiers Modifiers);
    void HandleKey(int& Key, Qt::KeyboardModifiers Modifiers);
    void EditExit();
    void ListMouseDown();
    // Moves to the next (Step 1) or previous (-1) entry, loading the list first when it is not loaded,
    // and puts the entry into the edit.
    void CycleEntries(int Step);

    QPointer<QLineEdit> FEdit;
    TMRUList* FList;
    bool FKeywordMode;
    bool FActive = true;
    QString FCurrentText;
    QString FLastFilter;
    QMetaObject::Connection FChangeConnection;
};

// Combo-box history. Each routine answers 0, or 1 when an exception occurred (nothing is raised).

// Adds Text ("___" stands for the combo's own text) unless it is blank after trimming or the combo
// holds it already (letter case ignored): at its alphabetical place in a sorted combo (insert policy
// InsertAlphabetically), else at the top; then a combo of more than 30 items loses its 31st.
int AddComboHistoryItem(QComboBox* Combo, const QString& Text);
// The combo's items := the value names under the combo's settings key in the scope Scope (0 this user
// on all computers, 1 all users on this computer, 2 all users on all computers, 3 this user on this
// computer; any other value keeps the scope selected). No update bracket of the store is opened.
int LoadComboHistory(QComboBox* Combo, int Scope);
// The value names under the combo's settings key in the scope Scope (as above) := the combo's items,
// in their order. A text the store cannot keep as a value name (one holding "=") answers 1; the texts
// before it are kept.
int SaveComboHistory(QComboBox* Combo, int Scope);
