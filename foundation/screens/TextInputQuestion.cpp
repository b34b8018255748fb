/*
 * Takes a typed survey answer and decides whether the survey may move on. DidInputText copies the
 * field into inputText, and both the check and the answer read that copy, so a change to the field
 * counts only after that call. OnStarted must run before the first check, because it saves the
 * picture colour that a passing e-mail restores.
 */
#include "foundation/screens/TextInputQuestion.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace {

// Splits at every `separator`; empty pieces are kept.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t begin = 0;
    // The index runs one past the last character so that the final piece is pushed too: "a.b"
    // gives "a" and "b", "a." gives "a" and an empty piece, and empty text gives one empty piece.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    return parts;
}

bool IsAtext(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

bool IsLabel(std::string_view label) {
    if (label.empty() || label.front() == '-' || label.back() == '-') return false;
    return std::all_of(label.begin(), label.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

}  // namespace

// The same language as the usual pattern, checked in one pass (no backtracking on long input).
bool TextInputQuestion::IsEmailAddress(const std::string& text) {
    const size_t at = text.find('@');
    if (at == std::string::npos || text.find('@', at + 1) != std::string::npos) return false;
    for (std::string_view run : Split(std::string_view(text).substr(0, at), '.')) {
        if (run.empty() || !std::all_of(run.begin(), run.end(), IsAtext)) return false;
    }
    const std::vector<std::string_view> labels = Split(std::string_view(text).substr(at + 1), '.');
    if (labels.size() < 2) return false;
    return std::all_of(labels.begin(), labels.end(), IsLabel);
}

void TextInputQuestion::OnStarted() {
    if (const engine::ui::Image* image = textInputImage.get()) validColor_ = image->color();
}

void TextInputQuestion::DidInputText() {
    if (const engine::ui::InputField* field = inputField.get()) inputText = field->text();
}

bool TextInputQuestion::CanProceed() {
    if (format != TextFormat::Email) return true;
    // Only this copy is lower-cased; inputText keeps the typed case for the answer.
    std::string lower = inputText;
    // The unsigned char parameter matters, since passing a negative char to tolower is undefined.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (IsEmailAddress(lower)) {
        if (engine::ui::Image* image = textInputImage.get()) image->SetColor(validColor_);
        return true;
    }
    if (engine::ui::Image* image = textInputImage.get()) image->SetColor(kInvalidColor);
    if (engine::TweenAnimation* shake = tween.get()) shake->Restart();
    return false;
}

std::optional<nlohmann::ordered_json> TextInputQuestion::AnswerDict() const {
    if (inputText.empty()) return std::nullopt;
    return nlohmann::ordered_json{{questionId, inputText}};
}
