/*
 * The constructor registers SelfDestruct under its name, so that OnStarted can schedule it by that
 * name after the lifetime.
 */
#include "buildingblocks/activation/TimedDestroy.h"

#include "engine/core/GameObject.h"

namespace Fizzmoor::Common {

TimedDestroy::TimedDestroy() { RegisterInvokable(kSelfDestruct, [this] { SelfDestruct(); }); }

void TimedDestroy::OnStarted() { Invoke(kSelfDestruct, lifetime); }

void TimedDestroy::SelfDestruct() { engine::Destroy(&gameObject()); }

}  // namespace Fizzmoor::Common
