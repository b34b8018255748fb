#pragma once

namespace Fizzmoor::Common {

// The process-wide session registry; it has no members yet.
class SessionManager {
public:
    static SessionManager& shared();

private:
    SessionManager() = default;
};

}  // namespace Fizzmoor::Common
