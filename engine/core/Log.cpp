/*
 * Prints log lines to stderr and raises the ones logged on the main thread on a single event. The
 * Info, Warning, Error and Exception calls end in Write, which prints under a mutex and raises the
 * event after releasing it, so a listener may log in turn. Until SetMainThread is called, the main
 * thread is the one that ran this unit's static initialisation.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <typeinfo>

#include <fmt/format.h>

#include "engine/core/Object.h"

namespace engine {

namespace {
std::mutex gPrintMutex;
std::atomic<bool> gEcho{true};
std::thread::id gMainThread = std::this_thread::get_id();
thread_local int gRaiseDepth = 0;

const char* Tag(LogType type) {
    switch (type) {
        case LogType::Error: return "E";
        case LogType::Assert: return "A";
        case LogType::Warning: return "W";
        case LogType::Log: return "I";
        case LogType::Exception: return "X";
    }
    return "?";
}
}  // namespace

Event<std::string_view, std::string_view, LogType>& Log::OnMessage() {
    // Built on the first call, so code that subscribes during static initialisation finds it
    // ready.
    static Event<std::string_view, std::string_view, LogType> event;
    return event;
}

void Log::SetMainThread() { gMainThread = std::this_thread::get_id(); }

bool Log::IsMainThread() { return std::this_thread::get_id() == gMainThread; }

void Log::SetEcho(bool echo) { gEcho = echo; }

bool Log::Echo() { return gEcho; }

void Log::Write(LogType type, std::string_view message, std::string_view stackTrace, const Object* context) {
    if (gEcho) {
        // Held across both prints, so a message and its stack trace stay together when several
        // threads log.
        std::lock_guard lock(gPrintMutex);
        if (context != nullptr && !context->Name().empty())
            fmt::print(stderr, "[{}] {} ({})\n", Tag(type), message, context->Name());
        else
            fmt::print(stderr, "[{}] {}\n", Tag(type), message);
        if (!stackTrace.empty()) fmt::print(stderr, "{}\n", stackTrace);
    }
    // A listener that logs would otherwise raise itself forever.
    if (IsMainThread() && gRaiseDepth < 4) {
        // Counts nested raises: a listener that logs on every message is raised four times, and
        // the line it logs at depth 4 is not raised.
        ++gRaiseDepth;
        try {
            OnMessage().Invoke(message, stackTrace, type);
        } catch (...) {
            // Without this step back, four throwing raises would leave the depth at 4 and silence
            // the event for good.
            --gRaiseDepth;
            throw;
        }
        --gRaiseDepth;
    }
}

void Log::Info(std::string_view message, const Object* context) { Write(LogType::Log, message, {}, context); }

void Log::Warning(std::string_view message, const Object* context) { Write(LogType::Warning, message, {}, context); }

void Log::Error(std::string_view message, const Object* context) { Write(LogType::Error, message, {}, context); }

void Log::Exception(const std::exception& error, const Object* context) {
    // The message reads like the error itself; the type name stands in for a stack trace, which
    // portable C++ cannot give us.
    const std::string trace = fmt::format("  ({})", typeid(error).name());
    // Listeners get views into this local string and the error's own text, so they must copy
    // whatever they keep.
    Write(LogType::Exception, error.what(), trace, context);
}

void Log::Exception(std::string_view description, const Object* context) {
    Write(LogType::Exception, description, {}, context);
}

}  // namespace engine
