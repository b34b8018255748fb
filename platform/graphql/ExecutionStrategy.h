/*
 * Three execution strategies with fixed numeric values, independent of their order here.
 */
#pragma once

namespace platform::graphql {

enum class ExecutionStrategy { CacheFirst = 0, CacheAndNetwork = 1, NetworkOnly = 2 };

}  // namespace platform::graphql
