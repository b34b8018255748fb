#pragma once

#include <chrono>
#include <string>

// What the plain GraphQL client is made with.
struct GraphQLHttpClientOptions {
    std::string EndPoint;  // absolute URL of the GraphQL endpoint
    // Whole-request limits; zero: none. Uploads carry whole files, so they get their own.
    std::chrono::milliseconds RequestTimeout{30000};
    std::chrono::milliseconds UploadTimeout{600000};
};
