#pragma once

#include <stdexcept>
#include <string>

class QString;

namespace rtl {

// The run-time library's error classes the Parts name by kind: a failed
// conversion of text or a variant, an index outside a list or an array.
// Messages are UTF-8, as what() of every error in this code base.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);
    explicit Error(const std::string &message)
        : std::runtime_error(message)
    {}
};

// Text or a variant that does not convert to the asked type.
class ConvertError : public Error
{
public:
    using Error::Error;
};

// A variant of the wrong kind for an operation (Null where a value is needed).
class VariantError : public ConvertError
{
public:
    using ConvertError::ConvertError;
};

// An index outside a range checked by a container.
class RangeError : public Error
{
public:
    using Error::Error;
};

// An index outside 0..Count-1 of a list.
class ListIndexError : public RangeError
{
public:
    explicit ListIndexError(long long index);
};

} // namespace rtl
