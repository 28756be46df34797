/*
 * Drives QtDialogs::Form as a user would, and checks what the dialog shows, which handlers run and
 * which result comes back. Form blocks until its dialog closes, so each test first queues its user
 * actions with WhenModalOpens and then calls Form. The actions run inside the dialog's loop and
 * copy what they see into locals, which are compared after Form has returned. Widgets are found by
 * object name: a field's or button's id, with "Label" added for the label beside a field.
 */
#include "ModalDriver.h"
#include "support/qt/QtTestApplication.h"

#include "platform/qt/QtDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <stdexcept>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using namespace qt;

using platform::FieldKind;
using platform::FormHandlers;
using platform::FormRequest;
using platform::FormResult;
using platform::IForm;

// One field of each kind, and a button of the dialog's own.
FormRequest SampleRequest() {
    FormRequest request;
    request.title = "Host Settings";
    // The values in order are id, kind, label, starting text, choices, lowest and highest number,
    // longest text and hint. Numbers and checks start from text too: "28" days within 0 to 365,
    // and "1" for checked. In a label, & marks the access key and && stands for a plain ampersand.
    request.fields = {
        {"provider",
         FieldKind::Choice,
         "&Provider:",
         "DuckDNS",
         {"Built-in", "DuckDNS", "Custom URL"},
         0,
         0,
         255,
         "Who keeps the host's record"},
        {"login", FieldKind::Text, "&Login && name:", "alice", {}, 0, 0, 8, "The account's name"},
        {"secret", FieldKind::Secret, "&Update token:", "s3cret", {}, 0, 0, 64, "From the account page"},
        {"refresh", FieldKind::Number, "&Refresh (days):", "28", {}, 0, 365, 255, "Days between updates"},
        {"ipv6", FieldKind::Check, "Send &IPv6", "1", {}, 0, 0, 255, "Also the AAAA record"},
        {"file",
         FieldKind::Note,
         "Settings &file:",
         "/home/alice/.config/quorvik/quorvik.ini",
         {},
         0,
         0,
         255,
         "Where the keys are kept"},
    };
    request.buttons = {{"test", "&Test"}};
    return request;
}

// Finds a widget by both name and type, and throws if either does not match, so callers need no
// null check. Control<QWidget> accepts a widget of any type.
template <typename Widget> Widget& Control(QWidget& modal, const char* id) {
    auto* widget = modal.findChild<Widget*>(QString::fromUtf8(id));
    if (!widget) {
        throw std::runtime_error(std::string("no control ") + id);
    }
    return *widget;
}

QPushButton& Button(QWidget& modal, const char* name) {
    return Control<QPushButton>(modal, name);
}

QLabel& Outcome(QWidget& modal) {
    return Control<QLabel>(modal, "Outcome");
}

// The controls that Tab reaches from the first field on, once round, by object name (a spin box's
// own line takes the focus for it).
QStringList TabStops(QWidget& modal) {
    QStringList stops;
    // The access keys need the dialog active, which a loaded machine may grant a while after the
    // dialog shows; Tab and the keys go to the dialog's own focus, active or not.
    modal.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&modal));
    Control<QWidget>(modal, "provider").setFocus(Qt::TabFocusReason);
    // The round normally ends on returning to the first stop. The limit of 20, well above the nine
    // stops expected, ends it if focus never gets back there.
    for (int presses = 0; presses < 20; ++presses) {
        QWidget* focused = modal.focusWidget();
        if (!focused) {
            break;
        }
        // The inner line has the focus but the spin box has the field's id, so the parent is the
        // one recorded.
        if (qobject_cast<QAbstractSpinBox*>(focused->parentWidget())) {
            focused = focused->parentWidget();
        }
        if (!stops.isEmpty() && focused->objectName() == stops.front()) {
            break;
        }
        stops << focused->objectName();
        // The key goes to the widget that really has the focus, since `focused` may by now be the
        // spin box around it.
        QTest::keyClick(modal.focusWidget(), Qt::Key_Tab);
    }
    return stops;
}

class QtFormDialogTest : public ::testing::Test {
protected:
    QtDialogs dialogs{nullptr};
};

TEST_F(QtFormDialogTest, EachKindOfFieldIsItsControlNamedByItsLabelAndDescribedByItsHint) {
    struct Shown {
        std::string id;
        QString className, accessibleName, labelText, hint;
        bool buddied = false, spans = false;
    };
    std::vector<Shown> shown;
    QString title;
    // The starting values here and below differ from the expected ones, so an action that never
    // ran cannot pass for a correct dialog.
    QLineEdit::EchoMode secretEcho = QLineEdit::Normal;
    int loginMaxLength = 0, refreshMinimum = -1, refreshMaximum = -1;
    bool ipv6Checked = false, noteReadOnly = false, okDefault = false;
    QStringList providers;
    QString providerText, checkCaption, noteText, testName;
    WhenModalOpens([&](QWidget& modal) {
        title = modal.windowTitle();
        auto& layout = *modal.findChild<QFormLayout*>();
        for (const platform::FormField& field : SampleRequest().fields) {
            QWidget& widget = Control<QWidget>(modal, field.id.c_str());
            int row = -1;
            QFormLayout::ItemRole role = QFormLayout::FieldRole;
            // The role tells a control beside a label from one that takes the whole row, as the
            // check box does.
            layout.getWidgetPosition(&widget, &row, &role);
            auto* label = modal.findChild<QLabel*>(QString::fromStdString(field.id + "Label"));
            // A check box has no label widget, so a null label is a valid case: it gives an empty
            // text and no buddy.
            shown.push_back({field.id, widget.metaObject()->className(), widget.accessibleName(),
                             label ? label->text() : QString(), widget.toolTip(), label && label->buddy() == &widget,
                             role == QFormLayout::SpanningRole});
            // One hint serves both as the tooltip and as the description that assistive tools
            // read.
            EXPECT_EQ(widget.accessibleDescription(), widget.toolTip()) << field.id;
        }
        auto& provider = Control<QComboBox>(modal, "provider");
        for (int i = 0; i < provider.count(); ++i) {
            providers << provider.itemText(i);
        }
        providerText = provider.currentText();
        EXPECT_FALSE(provider.isEditable());
        secretEcho = Control<QLineEdit>(modal, "secret").echoMode();
        loginMaxLength = Control<QLineEdit>(modal, "login").maxLength();
        refreshMinimum = Control<QSpinBox>(modal, "refresh").minimum();
        refreshMaximum = Control<QSpinBox>(modal, "refresh").maximum();
        ipv6Checked = Control<QCheckBox>(modal, "ipv6").isChecked();
        checkCaption = Control<QCheckBox>(modal, "ipv6").text();
        noteReadOnly = Control<QLineEdit>(modal, "file").isReadOnly();
        noteText = Control<QLineEdit>(modal, "file").text();
        testName = Button(modal, "test").accessibleName();
        okDefault = Button(modal, "OK").isDefault();
        // The picture is for a person to look at; no check depends on it.
        modal.grab().save(test::ArtifactPath(QStringLiteral("form.png")));
        Button(modal, "Cancel").click();
    });
    // Empty handlers are allowed: Form has to run and cancel without any of them set.
    EXPECT_EQ(dialogs.Form(SampleRequest(), {}), FormResult::Cancelled);

    EXPECT_EQ(title, QStringLiteral("Host Settings"));
    // The accessible name is the label without its markup: "&Login && name:" becomes "Login &
    // name:". The ipv6 row has no label text and no buddy, and it spans, because its caption is on
    // the check box.
    const std::vector<Shown> expected = {
        {"provider", "QComboBox", "Provider:", "&Provider:", "Who keeps the host's record", true, false},
        {"login", "QLineEdit", "Login & name:", "&Login && name:", "The account's name", true, false},
        {"secret", "QLineEdit", "Update token:", "&Update token:", "From the account page", true, false},
        {"refresh", "QSpinBox", "Refresh (days):", "&Refresh (days):", "Days between updates", true, false},
        {"ipv6", "QCheckBox", "Send IPv6", "", "Also the AAAA record", false, true},
        {"file", "QLineEdit", "Settings file:", "Settings &file:", "Where the keys are kept", true, false},
    };
    // Asserted, not just expected, because the loop below indexes both lists by the same position.
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(shown[i].className, expected[i].className);
        EXPECT_EQ(shown[i].accessibleName, expected[i].accessibleName);
        EXPECT_EQ(shown[i].labelText, expected[i].labelText);
        EXPECT_EQ(shown[i].hint, expected[i].hint);
        EXPECT_EQ(shown[i].buddied, expected[i].buddied);
        EXPECT_EQ(shown[i].spans, expected[i].spans);
    }
    EXPECT_EQ(providers, (QStringList{"Built-in", "DuckDNS", "Custom URL"}));
    EXPECT_EQ(providerText, QStringLiteral("DuckDNS"));
    EXPECT_EQ(secretEcho, QLineEdit::Password);
    EXPECT_EQ(loginMaxLength, 8);
    EXPECT_EQ(refreshMinimum, 0);
    EXPECT_EQ(refreshMaximum, 365);
    EXPECT_TRUE(ipv6Checked);
    EXPECT_EQ(checkCaption, QStringLiteral("Send &IPv6"));
    EXPECT_TRUE(noteReadOnly);
    EXPECT_EQ(noteText, QStringLiteral("/home/alice/.config/quorvik/quorvik.ini"));
    EXPECT_EQ(testName, QStringLiteral("Test"));
    EXPECT_TRUE(okDefault);
}

TEST_F(QtFormDialogTest, TabGoesDownTheFieldsThenAlongTheButtonsAndSkipsAHiddenRow) {
    QStringList before, after, mnemonics;
    bool labelHidden = false;
    int heightBefore = 0, heightAfter = 0;
    WhenModalOpens([&](QWidget& modal) {
        before = TabStops(modal);
        // Alt with a label's marked letter goes to its field; a check box's caption is its label.
        for (const Qt::Key key : {Qt::Key_U, Qt::Key_F, Qt::Key_I}) {
            // Each key is sent to wherever the one before left the focus, so an access key has to
            // work from any of these fields.
            QTest::keyClick(modal.focusWidget(), key, Qt::AltModifier);
            mnemonics << modal.focusWidget()->objectName();
        }
        // The size hint follows the rows of the layout, whereas the window itself may keep its
        // height after a row is hidden.
        heightBefore = modal.sizeHint().height();
        // The click runs onButton before it returns, so "secret" is already hidden when the second
        // round of Tab begins.
        Button(modal, "test").click();
        after = TabStops(modal);
        labelHidden = !Control<QLabel>(modal, "secretLabel").isVisibleTo(&modal);
        heightAfter = modal.sizeHint().height();
        Button(modal, "Cancel").click();
    });
    FormHandlers handlers;
    handlers.onButton = [](IForm& form, const std::string&) { form.SetVisible("secret", false); };
    dialogs.Form(SampleRequest(), handlers);

    EXPECT_EQ(mnemonics, (QStringList{"secret", "file", "ipv6"}));
    // OK and Cancel stand in the desktop's order; the dialog's own buttons left of both.
    ASSERT_EQ(before.size(), 9) << before.join(",").toStdString();
    // Six fields and "test" have fixed places. The last two stops are compared without their
    // order, because that depends on the desktop.
    EXPECT_EQ(before.mid(0, 7), (QStringList{"provider", "login", "secret", "refresh", "ipv6", "file", "test"}));
    EXPECT_EQ(QStringList(before.mid(7)).size(), 2);
    EXPECT_TRUE(before.mid(7).contains("OK") && before.mid(7).contains("Cancel"));
    // Hiding may take out one stop but must not reorder the other eight, so the expected list is
    // the first round less "secret".
    QStringList withoutSecret = before;
    withoutSecret.removeAll("secret");
    EXPECT_EQ(after, withoutSecret);
    EXPECT_TRUE(labelHidden);
    EXPECT_LT(heightAfter, heightBefore) << "a hidden row leaves no gap";
}

TEST_F(QtFormDialogTest, AFieldHiddenByTheRequestOrTheOpeningHandlerIsHiddenWhenTheDialogShowsAndNoUserChange) {
    bool hiddenAtShow = false, testEnabledAtShow = true;
    int changes = 0;
    WhenModalOpens([&](QWidget& modal) {
        // Both ways of hiding are covered, "login" by the request and "secret" by onOpen, and each
        // has to take the label along with the control.
        hiddenAtShow = !Control<QLabel>(modal, "secretLabel").isVisibleTo(&modal) &&
                       !Control<QLineEdit>(modal, "secret").isVisibleTo(&modal) &&
                       !Control<QLabel>(modal, "loginLabel").isVisibleTo(&modal) &&
                       !Control<QLineEdit>(modal, "login").isVisibleTo(&modal);
        testEnabledAtShow = Button(modal, "test").isEnabled();
        Button(modal, "Cancel").click();
    });
    FormRequest request = SampleRequest();
    request.fields[1].visible = false; // "login", hidden by the request itself
    FormHandlers handlers;
    // This runs before the dialog shows. Setting "login" to "bob" really changes its text, so a
    // change wrongly reported as the user's would be counted.
    handlers.onOpen = [](IForm& form) {
        form.SetVisible("secret", false);
        form.SetEnabled("test", false);
        form.SetText("login", "bob");
    };
    handlers.onChange = [&](IForm&, const std::string&) { ++changes; };

    EXPECT_EQ(dialogs.Form(request, handlers), FormResult::Cancelled);
    EXPECT_TRUE(hiddenAtShow);
    EXPECT_FALSE(testEnabledAtShow);
    EXPECT_EQ(changes, 0);
}

TEST_F(QtFormDialogTest, TheHandlersRelabelUnmaskDisableAndPickAsTheyAsk) {
    QString label, name, hint;
    QLineEdit::EchoMode echo = QLineEdit::Password;
    bool okEnabled = true, testEnabled = true, loginEnabled = true;
    QStringList choices;
    QString provider, refresh;
    WhenModalOpens([&](QWidget& modal) {
        // The handler has finished when click returns, so the lines below read the dialog as it
        // left it.
        Button(modal, "test").click();
        label = Control<QLabel>(modal, "secretLabel").text();
        name = Control<QLineEdit>(modal, "secret").accessibleName();
        hint = Control<QLineEdit>(modal, "secret").toolTip();
        echo = Control<QLineEdit>(modal, "secret").echoMode();
        okEnabled = Button(modal, "OK").isEnabled();
        testEnabled = Button(modal, "test").isEnabled();
        loginEnabled = Control<QLineEdit>(modal, "login").isEnabled();
        auto& box = Control<QComboBox>(modal, "provider");
        for (int i = 0; i < box.count(); ++i) {
            choices << box.itemText(i);
        }
        provider = box.currentText();
        refresh = Control<QSpinBox>(modal, "refresh").text();
        Button(modal, "Cancel").click();
    });
    FormHandlers handlers;
    std::string textsSeen;
    handlers.onButton = [&](IForm& form, const std::string&) {
        form.SetLabel("secret", "API &token:");
        form.SetHint("secret", "A token with DNS edit rights");
        form.SetMasked("secret", false);
        // Handlers call the button "ok", while its widget is found under the object name "OK".
        form.SetEnabled("ok", false);
        form.SetEnabled("test", false);
        form.SetEnabled("login", false);
        form.SetChoices("provider", {"Custom URL", "DuckDNS"}); // keeps DuckDNS picked
        form.SetText("refresh", "999");                         // held to its range
        // An id that no field has is ignored when set, and reads back as empty text below.
        form.SetText("nonesuch", "ignored");
        // Reading within the same handler has to show its own changes at once: 999 is already 365,
        // and unmasking "secret" leaves its text alone. The last part is empty, hence the closing
        // bar in the expected string.
        textsSeen = form.Text("provider") + "|" + form.Text("refresh") + "|" + form.Text("ipv6") + "|" +
                    form.Text("secret") + "|" + form.Text("nonesuch");
    };
    dialogs.Form(SampleRequest(), handlers);
    EXPECT_EQ(label, QStringLiteral("API &token:"));
    // The new label has to reach the accessible name as well, again without the access key mark.
    EXPECT_EQ(name, QStringLiteral("API token:"));
    EXPECT_EQ(hint, QStringLiteral("A token with DNS edit rights"));
    EXPECT_EQ(echo, QLineEdit::Normal);
    EXPECT_FALSE(okEnabled);
    EXPECT_FALSE(testEnabled);
    EXPECT_FALSE(loginEnabled);
    EXPECT_EQ(choices, (QStringList{"Custom URL", "DuckDNS"}));
    EXPECT_EQ(provider, QStringLiteral("DuckDNS"));
    EXPECT_EQ(refresh, QStringLiteral("365"));
    EXPECT_EQ(textsSeen, "DuckDNS|365|1|s3cret|");
}

TEST_F(QtFormDialogTest, OnlyTheUsersOwnChangesReachOnChange) {
    std::vector<std::string> changed;
    WhenModalOpens([&](QWidget& modal) {
        // Each key makes one change, so each control is due to report once: "alice" gains an x,
        // DuckDNS moves down to Custom URL, 28 steps up to 29, the check goes from 1 to 0, and
        // "s3cret" gains a y.
        QTest::keyClicks(&Control<QLineEdit>(modal, "login"), QStringLiteral("x"));
        QTest::keyClick(&Control<QComboBox>(modal, "provider"), Qt::Key_Down);
        QTest::keyClick(&Control<QSpinBox>(modal, "refresh"), Qt::Key_Up);
        QTest::keyClick(&Control<QCheckBox>(modal, "ipv6"), Qt::Key_Space);
        QTest::keyClicks(&Control<QLineEdit>(modal, "secret"), QStringLiteral("y"));
        Button(modal, "test").click(); // the handler's own changes: none reaches onChange
        Button(modal, "OK").click();
    });
    FormHandlers handlers;
    handlers.onChange = [&](IForm& form, const std::string& id) {
        changed.push_back(id + "=" + form.Text(id));
        // A handler that answers a change with changes of its own is not called back for them.
        form.SetText("file", "changed by " + id);
    };
    handlers.onButton = [](IForm& form, const std::string&) {
        // After the user's edits each of these values is a real change, such as "alicex" to "bob"
        // or 29 to 7, so a call that leaked through to onChange would show up as an extra entry.
        form.SetText("login", "bob");
        form.SetText("provider", "Built-in");
        form.SetText("refresh", "7");
        form.SetText("ipv6", "1");
        form.SetChoices("provider", {"Built-in", "Custom URL"});
    };
    EXPECT_EQ(dialogs.Form(SampleRequest(), handlers), FormResult::Accepted);
    // The exact list checks the order and the number of calls, and that form.Text already gives
    // the new value while onChange runs.
    EXPECT_EQ(changed, (std::vector<std::string>{"login=alicex", "provider=Custom URL", "refresh=29", "ipv6=0",
                                                 "secret=s3crety"}));
}

// Run twice in a row: the second dialog starts afresh from its request.
TEST_F(QtFormDialogTest, OkIsRefusedWithTheAnswerShownAsThePlainOutcomeThenAccepted) {
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        bool hiddenWhileEmpty = false, shownAfter = false, openAfterRefusal = false;
        QString outcome;
        Qt::TextFormat format = Qt::AutoText;
        std::string textAtAccept;
        WhenModalOpens([&](QWidget& modal) {
            hiddenWhileEmpty = !Outcome(modal).isVisibleTo(&modal);
            // This makes "alice!", six characters and so within the field's limit of 8. The same
            // text has to be there at the second attempt, as a refusal must not reset the field.
            QTest::keyClicks(&Control<QLineEdit>(modal, "login"), QStringLiteral("!"));
            Button(modal, "OK").click();
            // Read straight after the click, since the refusal is decided before click returns.
            openAfterRefusal = modal.isVisible();
            shownAfter = Outcome(modal).isVisibleTo(&modal);
            outcome = Outcome(modal).text();
            format = Outcome(modal).textFormat();
            QTest::keyClick(&Control<QLineEdit>(modal, "login"), Qt::Key_Return); // OK is the default
        });
        int asked = 0;
        FormHandlers handlers;
        handlers.onAccept = [&](IForm& form) -> std::string {
            textAtAccept = form.Text("login");
            // A text refuses OK and becomes the outcome, while an empty one accepts. The click is
            // the first question and is refused; Return is the second and closes the dialog, so
            // asked ends at 2.
            return ++asked == 1 ? "<b>alice!</b> is not a login:\nuse letters" : "";
        };
        EXPECT_EQ(dialogs.Form(SampleRequest(), handlers), FormResult::Accepted);
        EXPECT_EQ(asked, 2);
        EXPECT_TRUE(hiddenWhileEmpty);
        EXPECT_TRUE(openAfterRefusal);
        EXPECT_TRUE(shownAfter);
        EXPECT_EQ(outcome, QStringLiteral("<b>alice!</b> is not a login:\nuse letters"));
        // As plain text the <b> marks are shown as typed instead of turning part of the message
        // bold.
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(textAtAccept, "alice!");
    }
}

TEST_F(QtFormDialogTest, EscapeCancelAndClosingTheWindowCancelWithoutAskingOnAccept) {
    struct Way {
        const char* what;
        std::function<void(QWidget&)> act;
    };
    const Way ways[] = {
        {"Escape", [](QWidget& modal) { QTest::keyClick(&Control<QLineEdit>(modal, "login"), Qt::Key_Escape); }},
        {"Cancel", [](QWidget& modal) { Button(modal, "Cancel").click(); }},
        {"closing the window", [](QWidget& modal) { modal.close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // An action serves one modal box only, so it is queued again before each Form call.
        WhenModalOpens(way.act);
        bool asked = false;
        FormHandlers handlers;
        // The handler would accept if it were asked, so a cancel that went through it shows up in
        // both the result and the flag.
        handlers.onAccept = [&](IForm&) {
            asked = true;
            return std::string();
        };
        EXPECT_EQ(dialogs.Form(SampleRequest(), handlers), FormResult::Cancelled);
        EXPECT_FALSE(asked);
    }
}

// The error leaves Form after the dialog's loop has ended, and a later form runs as usual.
TEST_F(QtFormDialogTest, AHandlersErrorClosesTheDialogAndLeavesForm) {
    int pressesAfterError = 0;
    WhenModalOpens([&](QWidget& modal) {
        Button(modal, "test").click();
        // The first click has to close the dialog before it returns. If it stayed open, a second
        // press would raise both counters and fail the checks below.
        if (modal.isVisible()) {
            Button(modal, "test").click();
            ++pressesAfterError;
        }
    });
    int presses = 0;
    FormHandlers handlers;
    handlers.onButton = [&](IForm&, const std::string&) {
        ++presses;
        throw std::runtime_error("the test could not start");
    };
    // Caught by hand so that the message can be compared too: the original error has to come out,
    // not a general one in its place.
    try {
        dialogs.Form(SampleRequest(), handlers);
        ADD_FAILURE() << "the handler's error did not leave Form";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the test could not start");
    }
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(pressesAfterError, 0);
    // A dialog left modal here would block the windows of the application, and the form opened
    // next as well.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    WhenModalOpens([](QWidget& modal) { Button(modal, "OK").click(); });
    EXPECT_EQ(dialogs.Form(SampleRequest(), {}), FormResult::Accepted);
}

TEST_F(QtFormDialogTest, TimersGoOnWhileTheFormIsOpenAndAHandlerMayAnswerLater) {
    QString outcome;
    WhenModalOpens([&](QWidget& modal) {
        Button(modal, "test").click();
        // Both timers start with the click: the handler's answer is due after 50 ms, and this
        // reads it after 300 ms. With the dialog as its context, the timer is dropped if the
        // dialog goes first.
        QTimer::singleShot(300, &modal, [&outcome, &modal] {
            outcome = Outcome(modal).text();
            Button(modal, "Cancel").click();
        });
    });
    FormHandlers handlers;
    handlers.onButton = [](IForm& form, const std::string&) {
        form.SetOutcome("Testing...");
        // The reference is used after the handler has returned, so the form has to live for as
        // long as its dialog is open. Here the answer comes well before Cancel at 300 ms.
        QTimer::singleShot(50, [&form] { form.SetOutcome("The provider confirmed the address."); });
    };
    dialogs.Form(SampleRequest(), handlers);
    // Had the dialog's loop held timers back, the outcome would still read "Testing..." or be
    // empty.
    EXPECT_EQ(outcome, QStringLiteral("The provider confirmed the address."));
}

} // namespace
} // namespace quorvik::test
