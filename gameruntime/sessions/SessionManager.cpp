/*
 * Builds the one instance on the first call to shared().
 */
#include "gameruntime/sessions/SessionManager.h"

namespace Fizzmoor::Common {

SessionManager& SessionManager::shared() {
    static SessionManager instance;
    return instance;
}

}  // namespace Fizzmoor::Common
