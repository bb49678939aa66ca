#pragma once

#include <QString>
#include <utility>

namespace zr {

// How the document, settings and engine APIs report a failure: a return value that is either
// success or a text saying why not, fit to be shown to the operator or written to a log. Nothing
// is thrown: a failure travels back to the handler that asked, which decides what the operator
// sees, so no exception ever has to cross the event loop.
//
//   Outcome            success, or the reason it failed
//   Result<T>          a value, or the reason there is none
//   Failure{text}      what a function returns to fail; it converts to either of the two
//
// A failure's text may be empty where the callee has nothing to add.

struct Failure
{
    QString text;
};

class [[nodiscard]] Outcome
{
public:
    Outcome() = default;
    Outcome(Failure failure) : m_error(std::move(failure.text)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }

private:
    QString m_error;
    bool m_failed = false;
};

// A failed Result still holds a value: a default one, or the fallback the callee goes on with
// (the factory password when the stored one is lost). Reading it is therefore always safe, and
// callers that only need "something usable" need not branch.
template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Failure failure, T fallback = T()) : m_value(std::move(fallback)), m_outcome(std::move(failure)) {}

    bool ok() const { return m_outcome.ok(); }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_outcome.error(); }
    // The success or failure without the value, for callers that pass it on.
    const Outcome& outcome() const { return m_outcome; }

    const T& value() const& { return m_value; }
    T&& value() && { return std::move(m_value); }
    const T& operator*() const { return m_value; }
    const T* operator->() const { return &m_value; }

private:
    T m_value;
    Outcome m_outcome;
};

} // namespace zr
