#include "ModalDriver.h"
#include "support/qt/QtTestApplication.h"

#include "platform/qt/QtDialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>

namespace quorvik::test {
namespace {

using namespace qt;

using platform::Answer;
using platform::PromptRequest;
using test::WhenModalOpens;

QLineEdit& FieldOf(QWidget& modal) {
    return *modal.findChild<QLineEdit*>(QStringLiteral("Field"));
}

PromptRequest PasswordPrompt(std::string prefilled) {
    return {"Enter Password", "What is the password?", std::move(prefilled), true, 255};
}

class QtDialogsTest : public ::testing::Test {
protected:
    QtDialogs dialogs{nullptr};
};

TEST_F(QtDialogsTest, PromptOpensMaskedWithThePrefilledTextSelectedAndEnterTakesTheAnswer) {
    QString title, prompt, selected, shot;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    int maxLength = 0;
    WhenModalOpens([&](QWidget& modal) {
        title = modal.windowTitle();
        prompt = modal.findChild<QLabel*>(QStringLiteral("Prompt"))->text();
        QLineEdit& field = FieldOf(modal);
        echo = field.echoMode();
        maxLength = field.maxLength();
        selected = field.selectedText();
        shot = test::ArtifactPath(QStringLiteral("prompt.png"));
        modal.grab().save(shot);
        QTest::keyClicks(&field, QStringLiteral("new secret")); // replaces the selection
        QTest::keyClick(&field, Qt::Key_Return);
    });
    EXPECT_EQ(dialogs.Prompt(PasswordPrompt("old secret")), "new secret");
    EXPECT_EQ(title, QStringLiteral("Enter Password"));
    EXPECT_EQ(prompt, QStringLiteral("What is the password?"));
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(maxLength, 255);
    EXPECT_EQ(selected, QStringLiteral("old secret"));
}

TEST_F(QtDialogsTest, PromptHoldsAtMost255Characters) {
    WhenModalOpens([](QWidget& modal) {
        QTest::keyClicks(&FieldOf(modal), QString(300, u'x'));
        modal.findChild<QPushButton*>(QStringLiteral("OK"))->click();
    });
    EXPECT_EQ(dialogs.Prompt({"Enter Hostname", "What is the hostname?", "", false, 255}), std::string(255, 'x'));
}

TEST_F(QtDialogsTest, EveryWayOfCancellingGivesBackThePrefilledText) {
    struct Way {
        const char* what;
        std::function<void(QWidget&)> act;
    };
    const Way ways[] = {
        {"Escape", [](QWidget& modal) { QTest::keyClick(&FieldOf(modal), Qt::Key_Escape); }},
        {"Cancel", [](QWidget& modal) { modal.findChild<QPushButton*>(QStringLiteral("Cancel"))->click(); }},
        {"closing the box", [](QWidget& modal) { modal.close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        WhenModalOpens([&](QWidget& modal) {
            QTest::keyClicks(&FieldOf(modal), QStringLiteral("typed, then given up"));
            way.act(modal);
        });
        EXPECT_EQ(dialogs.Prompt(PasswordPrompt("stored")), "stored");
    }
}

TEST_F(QtDialogsTest, TimersKeepTickingWhileAPromptIsOpen) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    int ticksSeenInside = 0;
    WhenModalOpens([&](QWidget& modal) {
        QTimer::singleShot(100, &modal, [&ticksSeenInside, &ticks, &modal] {
            ticksSeenInside = ticks;
            QTest::keyClick(&FieldOf(modal), Qt::Key_Escape);
        });
    });
    dialogs.Prompt(PasswordPrompt(""));
    EXPECT_GT(ticksSeenInside, 0);
}

TEST_F(QtDialogsTest, QuestionShowsItsLinesTitleAndYesNoButtons) {
    QString title, text, shot;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    WhenModalOpens([&](QWidget& modal) {
        auto& box = static_cast<QMessageBox&>(modal);
        title = box.windowTitle();
        text = box.text();
        format = box.textFormat();
        icon = box.icon();
        buttons = box.standardButtons();
        shot = test::ArtifactPath(QStringLiteral("question.png"));
        box.grab().save(shot);
        box.button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(
        dialogs.Question("What is your connection type?\r\rYES = Dialup\rNO = Cable/DSL", "Choose Connection Type"),
        Answer::Yes);
    EXPECT_EQ(title, QStringLiteral("Choose Connection Type"));
    EXPECT_EQ(text, QStringLiteral("What is your connection type?\n\nYES = Dialup\nNO = Cable/DSL"));
    EXPECT_EQ(format, Qt::PlainText) << "a host name in the text must not be read as markup";
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
}

// Closing the box or Escape answers neither Yes nor No, so that nothing is taken as the user's
// choice: the connection question then comes again at the next start.
TEST_F(QtDialogsTest, QuestionAnswersNoOnlyForNoAndNothingForEscapeOrClosing) {
    struct Way {
        const char* what;
        std::function<void(QWidget&)> act;
        Answer answer;
    };
    const Way ways[] = {
        {"No", [](QWidget& modal) { static_cast<QMessageBox&>(modal).button(QMessageBox::No)->click(); }, Answer::No},
        {"Escape", [](QWidget& modal) { QTest::keyClick(&modal, Qt::Key_Escape); }, Answer::Dismissed},
        {"closing the box", [](QWidget& modal) { modal.close(); }, Answer::Dismissed},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        WhenModalOpens(way.act);
        EXPECT_EQ(dialogs.Question("Really delete host \"alpha\"?", "Please Verify"), way.answer);
    }
}

TEST_F(QtDialogsTest, EnterInTheQuestionAnswersYes) {
    WhenModalOpens([](QWidget& modal) { QTest::keyClick(&modal, Qt::Key_Return); });
    EXPECT_EQ(dialogs.Question("Add host \"alpha\" to the list?", "Please Verify"), Answer::Yes);
}

TEST_F(QtDialogsTest, NoticesShowTheirIconAndAnOkButton) {
    for (const QMessageBox::Icon expected : {QMessageBox::Information, QMessageBox::Warning}) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        WhenModalOpens([&](QWidget& modal) {
            auto& box = static_cast<QMessageBox&>(modal);
            icon = box.icon();
            buttons = box.standardButtons();
            box.button(QMessageBox::Ok)->click();
        });
        if (expected == QMessageBox::Information) {
            dialogs.Information("Saved.", "Quorvik");
        } else {
            dialogs.Warning("Cannot save.", "Quorvik");
        }
        EXPECT_EQ(icon, expected);
        EXPECT_EQ(buttons, QMessageBox::Ok);
    }
}

} // namespace
} // namespace quorvik::test
