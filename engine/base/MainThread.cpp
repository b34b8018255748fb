#include "engine/base/MainThread.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::thread::id> gMainThread{std::this_thread::get_id()};
}

void MainThread::Bind() { gMainThread = std::this_thread::get_id(); }
bool MainThread::IsCurrent() { return gMainThread.load() == std::this_thread::get_id(); }
std::thread::id MainThread::Id() { return gMainThread.load(); }

}  // namespace engine
