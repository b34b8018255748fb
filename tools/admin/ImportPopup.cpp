/*
 * Splits pasted text into ids and publishes them on import, or an empty message on cancel; both
 * then empty the field. The import reads the field before Clear, since afterwards the text would
 * be gone.
 */
#include "tools/admin/ImportPopup.h"

namespace Fizzmoor::Common {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trim(const std::string& text, bool (*drop)(char)) {
    size_t begin = 0, end = text.size();
    while (begin < end && drop(text[begin])) ++begin;
    while (end > begin && drop(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

std::vector<std::string> ImportPopup::ExtractIds(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t feed = text.find('\n', start);
        std::string piece = text.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
        // White space goes first, which also drops the '\r' of Windows line ends and exposes the
        // quotes. Spaces inside the quotes stay.
        pieces.push_back(Trim(Trim(piece, &IsSpace), [](char c) { return c == '"'; }));
        // Tested after the push, so "a\n" gives "a" and "", and empty text gives one empty piece.
        if (feed == std::string::npos) break;
        start = feed + 1;
    }
    return pieces;
}

std::vector<std::string> ImportPopup::ExtractInputFieldText() const {
    return ExtractIds(inputField ? inputField->text() : std::string());
}

void ImportPopup::OnTapImportButton() {
    onTapImportButton.Publish(ExtractInputFieldText());
    Clear();
}

void ImportPopup::OnTapCancelImportButton() {
    onTapCancelImportButton.Publish(EmptyMessage{});
    Clear();
}

void ImportPopup::Clear() {
    if (inputField) inputField->SetText("");
}

void ImportPopup::Focus() {
    if (inputField) inputField->ActivateInputField();
}

}  // namespace Fizzmoor::Common
