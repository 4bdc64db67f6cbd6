#pragma once

#include <string>

#include "engine/base/Errors.h"

namespace engine {

// The error an awaiter sees when the task it waits for was canceled: its completion source was
// canceled, or dropped before it gave an answer. Cancellations are never logged as lost failures.
class TaskCanceledError : public InvalidOperationError {
public:
    TaskCanceledError() : InvalidOperationError("The task was canceled.") {}
    explicit TaskCanceledError(const std::string& what) : InvalidOperationError(what) {}
};

}  // namespace engine
