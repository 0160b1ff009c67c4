#pragma once

#include <QString>
#include <exception>

namespace runtime {

// What a failing step ran into. Each kind has the Arabic report the user sees.
enum class FailureKind {
    DivisionByZero,
    NegativeRoot,
    Overflow,
    NotANumber,
    OutOfRange,
};

// Thrown by a step that cannot go on. Handlers let it reach the runtime's wrapper,
// which reports it and lets the program go on.
class Failure : public std::exception {
public:
    explicit Failure(FailureKind kind) noexcept : kind_(kind) {}

    FailureKind kind() const noexcept { return kind_; }
    QString message() const;
    const char* what() const noexcept override;

private:
    FailureKind kind_;
};

}  // namespace runtime
