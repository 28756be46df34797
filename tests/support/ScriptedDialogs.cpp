#include "support/ScriptedDialogs.h"

namespace quorvik::test {

void ScriptedDialogs::AnswerQuestion(platform::Answer answer, std::function<void()> whileOpen) {
    answers_.push_back({"question", answer, false, {}, std::move(whileOpen), {}});
}

void ScriptedDialogs::AnswerPrompt(std::string text, std::function<void()> whileOpen) {
    answers_.push_back({"prompt", platform::Answer::Yes, false, std::move(text), std::move(whileOpen), {}});
}

void ScriptedDialogs::CancelPrompt(std::function<void()> whileOpen) {
    answers_.push_back({"prompt", platform::Answer::No, true, {}, std::move(whileOpen), {}});
}

void ScriptedDialogs::AnswerForm(std::function<platform::FormResult(ScriptedForm& form)> user) {
    answers_.push_back({"form", platform::Answer::Yes, false, {}, {}, std::move(user)});
}

ScriptedDialogs::ScriptedAnswer ScriptedDialogs::Next(const std::string& kind) {
    if (answers_.empty() || answers_.front().kind != kind) {
        ++unscripted;
        // A box nobody answers is closed: No for a question, Cancel for a prompt.
        return {kind, platform::Answer::No, true, {}, {}, {}};
    }
    ScriptedAnswer next = std::move(answers_.front());
    answers_.pop_front();
    if (next.whileOpen) {
        next.whileOpen();
    }
    return next;
}

platform::Answer ScriptedDialogs::Question(const std::string& text, const std::string& title) {
    shown.push_back({"question", title, text, {}});
    return Next("question").answer;
}

std::string ScriptedDialogs::Prompt(const platform::PromptRequest& request) {
    shown.push_back({"prompt", request.title, request.prompt, request});
    ScriptedAnswer answer = Next("prompt");
    return answer.cancel ? request.prefilled : answer.text.substr(0, static_cast<std::size_t>(request.maxLength));
}

void ScriptedDialogs::Information(const std::string& text, const std::string& title) {
    shown.push_back({"information", title, text, {}});
}

void ScriptedDialogs::Warning(const std::string& text, const std::string& title) {
    shown.push_back({"warning", title, text, {}});
}

platform::FormResult ScriptedDialogs::Form(const platform::FormRequest& request,
                                           const platform::FormHandlers& handlers) {
    shown.push_back({"form", request.title, {}, {}});
    ScriptedAnswer answer = Next("form");
    ScriptedForm form(request, handlers);
    if (handlers.onOpen) {
        handlers.onOpen(form);
    }
    // A form nobody answers is cancelled.
    const platform::FormResult result = answer.formUser ? answer.formUser(form) : platform::FormResult::Cancelled;
    forms.push_back(std::move(form));
    return result;
}

ScriptedForm::ScriptedForm(const platform::FormRequest& request, const platform::FormHandlers& handlers)
    : handlers_(handlers) {
    for (const platform::FormField& field : request.fields) {
        order_.push_back(field.id);
        fields_[field.id] = FieldState{field};
    }
    for (const platform::FormButton& button : request.buttons) {
        buttons_[button.id] = true;
    }
    buttons_["ok"] = true;
}

bool ScriptedForm::CanUse(const std::string& id) const {
    if (const auto field = fields_.find(id); field != fields_.end()) {
        return field->second.visible && field->second.enabled;
    }
    const auto button = buttons_.find(id);
    return button != buttons_.end() && button->second;
}

void ScriptedForm::UserSets(const std::string& id, const std::string& text) {
    if (!CanUse(id) || !fields_.count(id)) {
        ++refusedSteps;
        return;
    }
    SetText(id, text);
    if (handlers_.onChange) {
        handlers_.onChange(*this, id);
    }
}

void ScriptedForm::UserPresses(const std::string& buttonId) {
    if (!CanUse(buttonId) || buttonId == "ok") {
        ++refusedSteps;
        return;
    }
    if (handlers_.onButton) {
        handlers_.onButton(*this, buttonId);
    }
}

std::string ScriptedForm::UserAccepts() {
    if (!CanUse("ok")) {
        ++refusedSteps;
        return "(OK is disabled)";
    }
    std::string answer = handlers_.onAccept ? handlers_.onAccept(*this) : std::string();
    if (!answer.empty()) {
        SetOutcome(answer);
    }
    return answer;
}

const ScriptedForm::FieldState& ScriptedForm::Field(const std::string& id) const {
    static const FieldState none{};
    const auto field = fields_.find(id);
    return field == fields_.end() ? none : field->second;
}

bool ScriptedForm::ButtonEnabled(const std::string& id) const {
    const auto button = buttons_.find(id);
    return button != buttons_.end() && button->second;
}

std::vector<std::string> ScriptedForm::VisibleFields() const {
    std::vector<std::string> visible;
    for (const std::string& id : order_) {
        if (fields_.at(id).visible) {
            visible.push_back(id);
        }
    }
    return visible;
}

std::string ScriptedForm::Text(const std::string& id) const {
    return Field(id).field.text;
}

void ScriptedForm::SetText(const std::string& id, const std::string& text) {
    if (const auto field = fields_.find(id); field != fields_.end()) {
        platform::FormField& shown = field->second.field;
        if (shown.kind == platform::FieldKind::Choice) {
            bool listed = false;
            for (const std::string& choice : shown.choices) {
                listed = listed || choice == text;
            }
            shown.text = listed ? text : std::string();
        } else if (shown.kind == platform::FieldKind::Check) {
            shown.text = text == "1" ? "1" : "0";
        } else {
            shown.text = text.substr(0, static_cast<std::size_t>(shown.maxLength));
        }
    }
}

void ScriptedForm::SetChoices(const std::string& id, const std::vector<std::string>& choices) {
    if (const auto field = fields_.find(id); field != fields_.end()) {
        field->second.field.choices = choices;
        SetText(id, field->second.field.text);
    }
}

void ScriptedForm::SetLabel(const std::string& id, const std::string& label) {
    if (const auto field = fields_.find(id); field != fields_.end()) {
        field->second.field.label = label;
    }
}

void ScriptedForm::SetHint(const std::string& id, const std::string& hint) {
    if (const auto field = fields_.find(id); field != fields_.end()) {
        field->second.field.hint = hint;
    }
}

void ScriptedForm::SetVisible(const std::string& id, bool visible) {
    if (const auto field = fields_.find(id); field != fields_.end()) {
        field->second.visible = visible;
    }
}

void ScriptedForm::SetEnabled(const std::string& id, bool enabled) {
    if (const auto field = fields_.find(id); field != fields_.end()) {
        field->second.enabled = enabled;
    } else if (const auto button = buttons_.find(id); button != buttons_.end()) {
        button->second = enabled;
    }
}

void ScriptedForm::SetMasked(const std::string& id, bool masked) {
    if (const auto field = fields_.find(id); field != fields_.end()) {
        field->second.masked = masked;
    }
}

void ScriptedForm::SetOutcome(const std::string& text) {
    outcome_ = text;
    outcomes_.push_back(text);
}

void ScriptedForm::Focus(const std::string& id) {
    if (fields_.count(id) != 0) {
        focused_ = id;
    }
}

} // namespace quorvik::test
