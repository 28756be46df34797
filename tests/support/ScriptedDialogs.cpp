#include "support/ScriptedDialogs.h"

namespace quorvik::test {

void ScriptedDialogs::AnswerQuestion(platform::Answer answer, std::function<void()> whileOpen) {
    answers_.push_back({"question", answer, false, {}, std::move(whileOpen)});
}

void ScriptedDialogs::AnswerPrompt(std::string text, std::function<void()> whileOpen) {
    answers_.push_back({"prompt", platform::Answer::Yes, false, std::move(text), std::move(whileOpen)});
}

void ScriptedDialogs::CancelPrompt(std::function<void()> whileOpen) {
    answers_.push_back({"prompt", platform::Answer::No, true, {}, std::move(whileOpen)});
}

ScriptedDialogs::ScriptedAnswer ScriptedDialogs::Next(const std::string& kind) {
    if (answers_.empty() || answers_.front().kind != kind) {
        ++unscripted;
        // A box nobody answers is closed: No for a question, Cancel for a prompt.
        return {kind, platform::Answer::No, true, {}, {}};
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

} // namespace quorvik::test
