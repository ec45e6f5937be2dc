// Enter in a dialog of resource buttons: the form's default button, the focused button, and keys that
// a record grid's owner consumed.
#include "DBOwnerDrawnGrid.h"
#include "ResBtBtn.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// A dialog with a record grid, an edit and two resource buttons; it notes what Enter did.
struct KeysDialog
{
    // Builds, shows and activates the dialog in one go, so a test can set focus and send keys as
    // soon as the object exists.
    explicit KeysDialog(bool OKIsDefault)
    {
        auto* layout = new QVBoxLayout(&Dialog);
        // The four widgets have Dialog as parent, which deletes them; the raw pointers are only
        // for access.
        gr = new TDBOwnerDrawnGrid(&Dialog);
        edTitle = new QLineEdit(&Dialog);
        btnOther = new TResBitBtn(QStringLiteral("Other"), &Dialog);
        btnOK = new TResBitBtn(QStringLiteral("OK"), &Dialog);
        for (QWidget* widget : {static_cast<QWidget*>(gr), static_cast<QWidget*>(edTitle),
                                static_cast<QWidget*>(btnOther), static_cast<QWidget*>(btnOK)})
            layout->addWidget(widget);
        btnOK->setDefault(OKIsDefault);
        QObject::connect(btnOK, &QPushButton::clicked, [this] { Pressed << QStringLiteral("OK"); });
        QObject::connect(btnOther, &QPushButton::clicked, [this] { Pressed << QStringLiteral("Other"); });
        // GridTakesEnter is read at each key press, not captured here, so a test may set it after
        // construction.
        gr->OnKeyDown = [this](TObedientScrollingGrid*, int& Key, TShiftState) {
            if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && GridTakesEnter) {
                Pressed << QStringLiteral("grid");
                // Key is a reference: zeroing it tells the grid that the key is consumed, and the
                // default button must then stay unpressed.
                Key = 0;
            }
        };
        Dialog.show();
        Dialog.activateWindow();
        // Without an active window QApplication::focusWidget() would not report the widget under
        // test. EXPECT is used because ASSERT macros cannot return from a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    }

    QDialog Dialog;
    TDBOwnerDrawnGrid* gr = nullptr;
    QLineEdit* edTitle = nullptr;
    TResBitBtn* btnOther = nullptr;
    TResBitBtn* btnOK = nullptr;
    bool GridTakesEnter = false;
    QStringList Pressed;
};
} // namespace

TEST(DialogKeysTest, EnterPressesTheFormsDefaultOrTheFocusedButtonAndNothingAConsumerTook)
{
    enum Focus
    {
        Grid,
        Edit,
        Other,
        OK
    };
    // Each row gives the setup and the buttons or grid expected to react, in order; an empty list
    // means Enter does nothing.
    const struct
    {
        const char* Name;
        bool OKIsDefault;
        Focus FocusOn;
        bool GridTakesEnter;
        QStringList Pressed;
    } cases[] = {
        {"record grid whose owner consumes Enter", true, Grid, true, {QStringLiteral("grid")}},
        {"record grid whose owner leaves Enter", true, Grid, false, {QStringLiteral("OK")}},
        {"edit", true, Edit, false, {QStringLiteral("OK")}},
        {"the default button", true, OK, false, {QStringLiteral("OK")}},
        {"a button that is not the default", true, Other, false, {QStringLiteral("Other")}},
        {"edit in a form without a default", false, Edit, false, {}},
        {"record grid in a form without a default", false, Grid, false, {}},
        {"a button in a form without a default", false, Other, false, {QStringLiteral("Other")}},
    };
    for (const auto& c : cases)
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(c.Name);
            SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "keypad Enter");
            // A new dialog for each row and key starts with an empty Pressed and a default flag
            // that earlier focus changes have not touched.
            KeysDialog d(c.OKIsDefault);
            d.GridTakesEnter = c.GridTakesEnter;
            QWidget* focus = c.FocusOn == Grid    ? static_cast<QWidget*>(d.gr)
                             : c.FocusOn == Edit  ? static_cast<QWidget*>(d.edTitle)
                             : c.FocusOn == Other ? static_cast<QWidget*>(d.btnOther)
                                                  : static_cast<QWidget*>(d.btnOK);
            focus->setFocus();
            // Stops the test here, since a press with the focus elsewhere would prove nothing
            // about this row.
            ASSERT_EQ(QApplication::focusWidget(), focus);
            QTest::keyClick(focus, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            // Comparing the joined lists also catches a double press: "OK,OK" differs from "OK",
            // and no press gives an empty string.
            EXPECT_EQ(d.Pressed.join(QLatin1Char(',')), c.Pressed.join(QLatin1Char(',')));
            // In a QDialog, an auto-default push button becomes the default when it gets focus;
            // these checks require that focusing Other leaves both flags as they were set.
            EXPECT_EQ(d.btnOK->isDefault(), c.OKIsDefault) << "the default stays the form's";
            EXPECT_FALSE(d.btnOther->isDefault());
            // Enter may click a button but must not close the dialog, as no handler here does so.
            EXPECT_TRUE(d.Dialog.isVisible());
        }
}
