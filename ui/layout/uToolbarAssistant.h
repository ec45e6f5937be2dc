#pragma once

// The main window's toolbar: a strip of 30 x 30 image buttons left of the logo, built from 33 button
// descriptions and 10 separators in the user's order and visibility (kept under "Toolbar buttons", this
// user and all computers). Each button runs a menu item of the main window or of its entry browser;
// buttons that do not fit beside the logo are hidden.

#include "uCommandLinks.h"
#include "uMainWindowInterfaces.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TBTransparentButton;

// One description: a button made from a menu item, or a separator (caption "(Separator)", no bitmap,
// no command).
class TToolbarAssistantButton final
{
public:
    TToolbarAssistantButton(QString Caption, TCommandRef Command, TCommandRule Rule, bool Visible,
                            QString Bitmap, QString Hint, QString Name, bool DefaultVisible)
        : Visible(Visible), Bitmap(std::move(Bitmap)), Name(std::move(Name)), Hint(std::move(Hint)),
          Caption(std::move(Caption)), Command(std::move(Command), Rule), DefaultVisible(DefaultVisible)
    {
    }
    bool IsSeparator() const;

    bool Visible;
    QString Bitmap;
    QString Name;
    QString Hint;
    QString Caption;
    TCommandLink Command;
    bool Enabled = true; // the last state the enabling rules set
    bool DefaultVisible;
};

class TToolbarAssistant final : public IToolbarSettings
{
public:
    static constexpr int ButtonSize = 30;
    static constexpr int FirstLeft = 7;
    static constexpr int ButtonTop = 8;
    static const QString SeparatorCaption;

    TToolbarAssistant(IMainWindowFrame& Window, const TCommandLinks& Links);
    ~TToolbarAssistant() override;

    // The 43 descriptions in their default order, then the default toolbar.
    void RegisterToolbarButtons();
    // The default order; the buttons' default visibility; separator 7 hidden, the others as they are.
    void ApplyDefaultToolbar();
    void LoadSettings();
    void SaveSettings();
    // The buttons on the toolbar panel again, from the order and visibility.
    void BuildToolbar();
    // How many buttons fit beside the logo; a change shows or hides the buttons.
    void SetCapacity(int Count);
    int Capacity() const noexcept { return FCapacity; }
    // The enabled states of the buttons, by the rules and the states of their menu items.
    void UpdateToolbarStates(const TCommandStates& States);

    TToolbarAssistantButton* GetButton(int Index) const { return FOrder.at(Index); }
    int ButtonCount() const { return int(FOrder.size()); }
    // The description of that name, letter case ignored; null when there is none.
    TToolbarAssistantButton* FindButton(const QString& Name) const;
    // The button made for a description, while the toolbar holds one.
    TBTransparentButton* ButtonWidget(const QString& Name) const;

    // The settings dialog's view.
    QList<TToolbarButtonChoice> Buttons() const override;
    QList<TToolbarButtonChoice> DefaultButtons() const override;
    void SetButtons(const QList<TToolbarButtonChoice>& Buttons) override;

private:
    void RegisterMenuItemButton(const QString& Name, const QString& Caption, const TCommandRef& Command,
                                const QString& Bitmap, bool DefaultVisible, TCommandRule Rule);
    void AddSeparator(bool DefaultVisible);
    // Whether the default toolbar shows the description.
    static bool DefaultVisibility(const TToolbarAssistantButton& Description);
    // Shows or hides the button of Index (-1: of every visible description) by the capacity.
    void ApplyCapacity(int Index);
    void ApplyButtonState(TToolbarAssistantButton& Description);

    IMainWindowFrame& FWindow;
    const TCommandLinks& FLinks;
    QList<TToolbarAssistantButton*> FOrder;                         // toolbar order, every description
    std::vector<std::unique_ptr<TToolbarAssistantButton>> FButtons; // registration order, owned
    int FCapacity = -1;
    int FSeparators = 0;
    TCommandStates FStates;
};
