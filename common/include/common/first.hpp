// The first of several failures: a run that goes on after a failing step,
// or stops at it, keeps the first one, since what follows it is its
// consequence.
#pragma once

#include <optional>
#include <utility>

namespace common {

template <typename T>
class First {
public:
    // Keeps `value` unless one came before it.
    void record(T value) {
        if (!value_) value_ = std::move(value);
    }
    bool has_value() const { return value_.has_value(); }
    const std::optional<T>& value() const { return value_; }

private:
    std::optional<T> value_;
};

}  // namespace common
