// The run-time error report.
#include "common/runtime_error.hpp"

namespace common {

std::string runtime_error_line(dos::Failure failure, ErrorPlace place) {
    return std::string(runtime_error_text(failure, place).line());
}

}  // namespace common
