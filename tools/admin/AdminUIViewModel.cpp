/*
 * Keeps the log newest first by putting each message before the text already there.
 */
#include "tools/admin/AdminUIViewModel.h"

namespace Fizzmoor::Common {

void AdminUIViewModel::Log(const std::string& message) { messagePanelText = message + "\n\n" + messagePanelText.Value(); }

}  // namespace Fizzmoor::Common
