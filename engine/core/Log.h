#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace engine {

class Object;

enum class LogType : int32_t { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// The engine's log facility. Every line goes to stderr; lines logged on the main thread are also
// raised on the message event (the file logger listens there). Lines from other threads are printed
// but never raised, so listeners can stay single-threaded.
class Log {
public:
    static void Info(std::string_view message, const Object* context = nullptr);
    static void Warning(std::string_view message, const Object* context = nullptr);
    static void Error(std::string_view message, const Object* context = nullptr);
    static void Exception(const std::exception& error, const Object* context = nullptr);
    // For what escapes a hook as something other than std::exception.
    static void Exception(std::string_view description, const Object* context = nullptr);

    static void Write(LogType type, std::string_view message, std::string_view stackTrace, const Object* context);

    // Raised on the main thread for every line logged there: message, stack trace, type.
    static Event<std::string_view, std::string_view, LogType>& OnMessage();

    // The thread that counts as the main thread (the one that made the world).
    static void SetMainThread();
    static bool IsMainThread();
    // Whether lines also go to stderr (on by default; quiet test runs turn it off).
    static void SetEcho(bool echo);
    static bool Echo();
};

}  // namespace engine
