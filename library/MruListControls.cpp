/*
 * Completes what is typed into a line edit from a list of recent entries shown in a drop-down, and
 * keeps combo-box histories in the settings store. A text change passes through EditChange and
 * UpdateFilter, which reload the list and show the drop-down; Up, Down and clicks pass through
 * PutText, which writes the entry back with Active off so that the write starts no new search. All
 * observers share the one drop-down held in frmMRUList. The combo routines at the end are
 * independent of the observer and turn exceptions into the result 1.
 */
#include "MruListControls.h"

#include "DBOwnerDrawnGrid.h"
#include "GenLib.h"
#include "MruLists.h"
#include "SizeGripPanel.h"
#include "StrLib.h"
#include "bClasses.h"
#include "fMRUList.h"

#include "dataset/ClientDataSet.h"
#include "system/Exceptions.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>

namespace {
const QChar Blank = QLatin1Char(' ');
const QChar Quote = QLatin1Char('"');
// Rows of the drop-down shown before it scrolls.
constexpr int MaxRowsShown = 5;

// Drops the other modifier bits, such as the keypad flag, so that the exact comparisons in
// HandleKey still match for arrows that carry it.
Qt::KeyboardModifiers HeldModifiers(Qt::KeyboardModifiers Modifiers)
{
    return Modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

QString CurrentEntryText(const TMRUList& List)
{
    return List.Items().FieldByName(TMRUList::TextField)->AsString();
}
} // namespace

// ---- TEditMRUListObserver ------------------------------------------------------------------------

TEditMRUListObserver::TEditMRUListObserver(QLineEdit* Edit, TMRUList* List, bool KeywordMode)
    : FEdit(Edit), FList(List), FKeywordMode(KeywordMode), FLastFilter(Edit->text().toLower())
{
    FEdit->installEventFilter(this);
    FChangeConnection = connect(FEdit, &QLineEdit::textChanged, this, [this] { EditChange(); });
}

TEditMRUListObserver::~TEditMRUListObserver()
{
    CloseDropDown();
    disconnect(FChangeConnection);
    // FEdit is a guarded pointer and is null here when the edit was destroyed first.
    if (FEdit)
        FEdit->removeEventFilter(this);
}

void TEditMRUListObserver::AddWordsToList()
{
    for (const QString& item : CommaTextToList(FEdit->text())) {
        const QString word = item.trimmed();
        if (!word.isEmpty())
            FList->Add(word);
    }
}

void TEditMRUListObserver::GetKeywordBounds(int& Start, int& Length) const
{
    // A selection counts as the keyword as it stands. PutText leaves its entry selected in keyword
    // mode, so the next Up or Down replaces that whole entry, quotes included.
    if (FEdit->hasSelectedText()) {
        Start = FEdit->selectionStart();
        Length = int(FEdit->selectedText().size());
        return;
    }
    const QString text = FEdit->text();
    // An odd number of quotes means one is still open. In foo "bar ba with the caret at the end
    // (11), the walk back stops after the quote at 4, giving Start 5 and Length 7; a blank as
    // delimiter would have given only ba.
    const QChar delimiter = CountOccurrences(text, QString(Quote)) % 2 == 1 ? Quote : Blank;
    const int caret = FEdit->cursorPosition();
    int position = caret;
    while (position > 0 && text[position - 1] != delimiter)
        --position;
    Start = position;
    // The count includes one character past the caret, so at the end of the text it runs one over;
    // mid() in GetCurrentText clips that and PutText limits it itself.
    Length = caret - Start + 1;
}

QString TEditMRUListObserver::GetCurrentText() const
{
    if (!FKeywordMode)
        return FEdit->text();
    int start = 0;
    int length = 0;
    GetKeywordBounds(start, length);
    return FEdit->text().mid(start, length);
}

void TEditMRUListObserver::PutText(const QString& Text)
{
    const bool wasActive = FActive;
    FActive = false;
    // The guard puts the earlier value back on every way out, exceptions included, so a form that
    // had switched the observer off finds it still off.
    const auto restore = qScopeGuard([&] { FActive = wasActive; });
    if (!FKeywordMode) {
        FEdit->setText(Text);
        FEdit->end(false);
        return;
    }
    int start = 0;
    int length = 0;
    GetKeywordBounds(start, length);
    const QString text = FEdit->text();
    // A keyword begun with a double quote is replaced with its quote, so that the quote is not doubled.
    if (!FEdit->hasSelectedText() && start > 0 && text[start - 1] == Quote &&
        CountOccurrences(text, QString(Quote)) % 2 == 1) {
        --start;
        ++length;
    }
    // The range must end within the text. For foo "bar ba it is now 4 and 8 and is cut to 7; the
    // entry bar baz then goes in with quotes, giving foo "bar baz".
    length = std::min<int>(length, int(text.size()) - start);
    const QString replacement = CountLeadingParts(Text, QString(Blank)) == 1 ? Text : Quote + Text + Quote;
    FEdit->setSelection(start, length);
    FEdit->insert(replacement);
    FEdit->setSelection(start, int(replacement.size()));
}

void TEditMRUListObserver::EditChange()
{
    if (!FActive)
        return;
    FCurrentText = GetCurrentText();
    UpdateFilter();
}

void TEditMRUListObserver::UpdateFilter()
{
    const QString filter = FCurrentText.toLower();
    // Letter case alone is no change: going from ab to AB gives the same filter and does not load
    // again.
    if (filter == FLastFilter)
        return;
    FLastFilter = filter;
    FList->Load(filter);
    ShowDropDown();
}

bool TEditMRUListObserver::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FEdit) {
        if (Event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(Event);
            if (EditKeyDown(key->key(), key->modifiers()))
                return true;
        } else if (Event->type() == QEvent::FocusOut) {
            // The window losing activation, or a context menu of the edit, leaves the edit its window's
            // focused control: the drop-down stays.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(Event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                EditExit();
        }
    }
    return QObject::eventFilter(Watched, Event);
}

bool TEditMRUListObserver::EditKeyDown(int Key, Qt::KeyboardModifiers Modifiers)
{
    FCurrentText = GetCurrentText();
    HandleKey(Key, Modifiers);
    // HandleKey may have inserted a blank, and that change can open the drop-down again, so End
    // closes it afterwards.
    if (Key == Qt::Key_End)
        CloseDropDown();
    return Key == 0;
}

void TEditMRUListObserver::HandleKey(int& Key, Qt::KeyboardModifiers Modifiers)
{
    const Qt::KeyboardModifiers held = HeldModifiers(Modifiers);
    switch (Key) {
    case Qt::Key_End:
        if (held == Qt::NoModifier && FKeywordMode) {
            const int oldLength = int(FEdit->text().size());
            if (oldLength > 0 && !FEdit->text().endsWith(Blank)) {
                FEdit->deselect();
                FEdit->end(false);
                FEdit->insert(QString(Blank));
            }
            // The edit's own handling of End then moves the caret to the end.
            FEdit->setCursorPosition(oldLength);
        }
        break;
    case Qt::Key_Down:
        // Ctrl+Down loads even when the text equals the last filter, which UpdateFilter would
        // skip. Key stays as it is, so the edit receives the key too.
        if (held == Qt::ControlModifier) {
            FList->Load(FCurrentText);
            ShowDropDown();
        } else if (held == Qt::NoModifier) {
            CycleEntries(1);
            Key = 0;
        }
        break;
    case Qt::Key_Up:
        if (held == Qt::NoModifier) {
            CycleEntries(-1);
            Key = 0;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        CloseDropDown();
        break;
    default:
        break;
    }
}

void TEditMRUListObserver::CycleEntries(int Step)
{
    // With entries A, B, C and C current, Next stays on C and sets Eof, so First gives A; Up from
    // A reaches C through Bof in the same way.
    TClientDataSet& items = FList->Items();
    if (items.Active()) {
        if (Step > 0)
            items.Next();
        else
            items.Prior();
    } else {
        FList->Load(FCurrentText);
    }
    // Past either end (and, going up, right after loading) the other end comes next.
    if (Step > 0 && items.Eof())
        items.First();
    else if (Step < 0 && items.Bof())
        items.Last();
    if (items.RecordCount() > 0)
        PutText(CurrentEntryText(*FList));
}

void TEditMRUListObserver::EditExit()
{
    if (!frmMRUList)
        return;
    // The focus has moved on when the edit is told; the drop-down stays while its grid holds it.
    const QWidget* focused = QApplication::focusWidget();
    if (focused && frmMRUList->isAncestorOf(focused))
        return;
    CloseDropDown();
}

void TEditMRUListObserver::ShowDropDown()
{
    const int count = FList->Items().Active() ? FList->Items().RecordCount() : 0;
    if (count == 0) {
        CloseDropDown();
        return;
    }
    // The drop-down lives on the edit's window; one shown for another edit goes first.
    if (frmMRUList && frmMRUList->parentWidget() != FEdit->window())
        CloseDropDown();
    TfrmMRUList* form = frmMRUList;
    if (!form) {
        form = new TfrmMRUList(FEdit->window());
        if (MRUListProvider)
            MRUListProvider->StyleListForm(form);
        form->setMinimumSize(FEdit->width(), form->gr->DefaultRowHeight() + form->SizeGripPanel1->height() +
                                                 TfrmMRUList::FrameHeight);
    }
    const int height = form->gr->DefaultRowHeight() * std::min(count, MaxRowsShown) +
                       form->SizeGripPanel1->height() + TfrmMRUList::FrameHeight;
    form->resize(form->width(), height);
    form->gr->SetDataset(&FList->Items());
    // A drop-down already showing only needs its new height and dataset; its place, handlers and
    // focus were settled when it was first shown.
    if (form->isVisible() && form->OnListClick)
        return;
    const QPoint origin = FEdit->mapTo(FEdit->window(), QPoint(0, 0));
    form->setGeometry(origin.x(), origin.y() + FEdit->height(), FEdit->width(), height);
    form->OnListClick = [this] { ListMouseDown(); };
    form->OnClose = [] { CloseDropDown(); };
    form->raise();
    form->show();
    // Typing has to go on in the edit, so the focus returns to it after the drop-down is shown.
    FEdit->setFocus();
}

void TEditMRUListObserver::ListMouseDown()
{
    PutText(CurrentEntryText(*FList));
    CloseDropDown();
}

void TEditMRUListObserver::CloseDropDown()
{
    TfrmMRUList* form = frmMRUList;
    if (!form)
        return;
    // frmMRUList is cleared before the form is touched, so a nested call made while the form is
    // being hidden finds nothing to close, and the next ShowDropDown creates a fresh form.
    frmMRUList = nullptr;
    // The form may be in the middle of its own event (a click on it): it goes once that has returned.
    form->OnListClick = nullptr;
    form->OnClose = nullptr;
    // The dataset belongs to the list, and the form lives on until deleteLater takes effect, so
    // the grid lets go of it now.
    form->gr->SetDataset(nullptr);
    form->hide();
    form->deleteLater();
}

// ---- Combo-box history ---------------------------------------------------------------------------

namespace {
constexpr int MaxComboHistory = 30;
const QString OwnTextMark = QStringLiteral("___");

void SelectScope(ISettingsManager& Settings, int Scope)
{
    switch (Scope) {
    case 0:
        Settings.UseThisUserAllComputers();
        break;
    case 1:
        Settings.UseAllUsersThisComputer();
        break;
    case 2:
        Settings.UseAllUsersAllComputers();
        break;
    case 3:
        Settings.UseThisUserThisComputer();
        break;
    default:
        break;
    }
}

// Throws when no store is installed; both callers run it inside a try block and so answer 1.
ISettingsManager& Settings()
{
    if (!SettingsManager)
        throw Exception(QStringLiteral("The settings store is not available."));
    return *SettingsManager;
}

QStringList ItemsOf(const QComboBox& Combo)
{
    QStringList items;
    items.reserve(Combo.count());
    for (int i = 0; i < Combo.count(); ++i)
        items.append(Combo.itemText(i));
    return items;
}
} // namespace

int AddComboHistoryItem(QComboBox* Combo, const QString& Text)
{
    try {
        const QString text = Text == OwnTextMark ? Combo->currentText() : Text;
        if (text.trimmed().isEmpty())
            return 0;
        // MatchFixedString compares whole texts without regard to letter case, so adding Abc to a
        // combo holding abc inserts nothing.
        if (Combo->findText(text, Qt::MatchFixedString) < 0) {
            int index = 0;
            if (Combo->insertPolicy() == QComboBox::InsertAlphabetically)
                while (index < Combo->count() &&
                       QString::compare(Combo->itemText(index), text, Qt::CaseInsensitive) < 0)
                    ++index;
            Combo->insertItem(index, text);
        }
        // Items count from 0, so index 30 is the 31st. One removal is enough for a combo that held
        // at most 30 before the call.
        if (Combo->count() > MaxComboHistory)
            Combo->removeItem(MaxComboHistory);
        return 0;
    } catch (const std::exception&) {
        return 1; // the history of a combo is a convenience: a failure never stops the caller
    }
}

int LoadComboHistory(QComboBox* Combo, int Scope)
{
    try {
        ISettingsManager& settings = Settings();
        SelectScope(settings, Scope);
        const QString key = settings.GetControlKey(Combo, Combo->window());
        QStringList names;
        if (settings.ReadSection(names, nullptr, key) != 0)
            return 1;
        // The combo is emptied only after a successful read, so a failing store leaves its items
        // alone.
        Combo->clear();
        Combo->addItems(names);
        return 0;
    } catch (const std::exception&) {
        return 1; // as above
    }
}

int SaveComboHistory(QComboBox* Combo, int Scope)
{
    try {
        ISettingsManager& settings = Settings();
        SelectScope(settings, Scope);
        const QString key = settings.GetControlKey(Combo, Combo->window());
        // The key holds the combo's items and nothing else: texts the combo dropped do not come back.
        settings.DeleteKey(key);
        return settings.WriteSection(ItemsOf(*Combo), nullptr, key) == 0 ? 0 : 1;
    } catch (const std::exception&) {
        return 1; // as above
    }
}
