#pragma once

#include "platform/Dialogs.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorvik::test {

// A form dialog as the user sees it, for a test's script to act on as the user would: each user
// step runs the dialog's handler as the real dialog does; the handlers' own changes show in the
// fields' state.
class ScriptedForm : public platform::IForm {
public:
    struct FieldState {
        platform::FormField field;
        bool visible = true;
        bool enabled = true;
        bool masked = true;
    };

    ScriptedForm(const platform::FormRequest& request, const platform::FormHandlers& handlers);

    // The user's steps. A step on a hidden or disabled field or button fails the test's
    // expectations through `refusedSteps`, and does nothing, as the real dialog allows none.
    void UserSets(const std::string& id, const std::string& text);
    void UserPresses(const std::string& buttonId);
    // OK: the handler's answer, empty when the dialog closes.
    std::string UserAccepts();

    const FieldState& Field(const std::string& id) const;
    bool HasField(const std::string& id) const { return fields_.count(id) != 0; }
    bool ButtonEnabled(const std::string& id) const;
    // The ids of the visible fields, in the request's order.
    std::vector<std::string> VisibleFields() const;
    const std::string& Outcome() const { return outcome_; }
    const std::vector<std::string>& Outcomes() const { return outcomes_; }
    const std::string& Focused() const { return focused_; }
    int refusedSteps = 0;

    std::string Text(const std::string& id) const override;
    void SetText(const std::string& id, const std::string& text) override;
    void SetChoices(const std::string& id, const std::vector<std::string>& choices) override;
    void SetLabel(const std::string& id, const std::string& label) override;
    void SetHint(const std::string& id, const std::string& hint) override;
    void SetVisible(const std::string& id, bool visible) override;
    void SetEnabled(const std::string& id, bool enabled) override;
    void SetMasked(const std::string& id, bool masked) override;
    void SetOutcome(const std::string& text) override;
    void Focus(const std::string& id) override;

private:
    bool CanUse(const std::string& id) const;

    platform::FormHandlers handlers_; // kept with the form, which outlives the dialog in `forms`
    std::vector<std::string> order_;
    std::map<std::string, FieldState> fields_;
    std::map<std::string, bool> buttons_; // id, enabled; "ok" among them
    std::string outcome_;
    std::vector<std::string> outcomes_;
    std::string focused_;
};

// Modal boxes answered by the test. Each scripted answer may run something while its box is
// "open" (advance the virtual clock, click elsewhere), as the nested event loop of a real box does.
// A box that comes up with no answer scripted fails the test through the recorded list.
class ScriptedDialogs : public platform::IDialogs {
public:
    struct Shown {
        std::string kind; // "question", "prompt", "information", "warning", "form"
        std::string title;
        std::string text; // question/box text, or the prompt line
        platform::PromptRequest prompt;
    };

    void AnswerQuestion(platform::Answer answer, std::function<void()> whileOpen = {});
    // OK with this text.
    void AnswerPrompt(std::string text, std::function<void()> whileOpen = {});
    // Cancel: the pre-filled text comes back.
    void CancelPrompt(std::function<void()> whileOpen = {});
    // The next form dialog is handed to `user`, which acts on it and says how it closed; the
    // form as it closed is kept in `forms`.
    void AnswerForm(std::function<platform::FormResult(ScriptedForm& form)> user);

    platform::Answer Question(const std::string& text, const std::string& title) override;
    std::string Prompt(const platform::PromptRequest& request) override;
    void Information(const std::string& text, const std::string& title) override;
    void Warning(const std::string& text, const std::string& title) override;
    platform::FormResult Form(const platform::FormRequest& request, const platform::FormHandlers& handlers) override;

    std::vector<Shown> shown;
    std::vector<ScriptedForm> forms;
    int unscripted = 0;
    bool Exhausted() const { return answers_.empty(); }

private:
    struct ScriptedAnswer {
        std::string kind;
        platform::Answer answer = platform::Answer::No;
        bool cancel = false;
        std::string text;
        std::function<void()> whileOpen;
        std::function<platform::FormResult(ScriptedForm& form)> formUser;
    };
    ScriptedAnswer Next(const std::string& kind);
    std::deque<ScriptedAnswer> answers_;
};

} // namespace quorvik::test
