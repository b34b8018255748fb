/*
 * Walks the exception chains that std::throw_with_nested builds, rethrowing each exception_ptr and
 * catching it as std::nested_exception, because the pointer itself gives no access to the
 * exception it holds.
 */
#include "engine/content/ContentException.h"

namespace engine {

std::exception_ptr ContentException::Innermost(std::exception_ptr error) {
    while (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::nested_exception& nested) {
            // A nesting exception created while no other was being handled carries a null pointer,
            // so it counts as the innermost itself.
            if (!nested.nested_ptr()) return error;
            error = nested.nested_ptr();
        } catch (...) {
            return error;
        }
    }
    return error;
}

std::string ContentException::Message(std::exception_ptr error) {
    if (!error) return "";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "unknown error";
    }
}

std::string ContentException::FullText(std::exception_ptr error) {
    std::string text;
    while (error) {
        if (!text.empty()) text += " <- ";
        text += Message(error);
        std::exception_ptr next;
        try {
            std::rethrow_exception(error);
        } catch (const std::nested_exception& nested) {
            next = nested.nested_ptr();
        } catch (...) {
        }
        error = next;
    }
    return text;
}

}  // namespace engine
