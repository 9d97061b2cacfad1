#pragma once

#include <QString>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/generated_enum_reflection.h>
#include <google/protobuf/wrappers.pb.h>

#include <concepts>
#include <optional>

namespace movra {

struct ProtoStringValue
{
    // A wrapper that is always present; its value is set only when a text is given.
    static google::protobuf::StringValue toStringValue(const std::optional<QString>& text)
    {
        google::protobuf::StringValue wrapped;
        if (text)
            wrapped.set_value(text->toStdString());
        return wrapped;
    }
    // Reads a wrapper's text; an absent wrapper reads as the empty text.
    static QString toQString(const google::protobuf::StringValue& value)
    {
        return QString::fromStdString(value.value());
    }
};

template<class Id> concept TextIdentifier = requires(const Id& id)
{
    {
        id.value()
        } -> std::convertible_to<QString>;
};

struct IdStringValue
{
    template<TextIdentifier Id>
    static google::protobuf::StringValue toStringValue(const std::optional<Id>& id)
    {
        return ProtoStringValue::toStringValue(id ? std::optional<QString>(id->value()) : std::nullopt);
    }
};

struct ProtoDoubleValue
{
    static google::protobuf::DoubleValue toDoubleValue(double number)
    {
        google::protobuf::DoubleValue wrapped;
        wrapped.set_value(number);
        return wrapped;
    }
};

struct ProtoInt64Value
{
    static google::protobuf::Int64Value toInt64Value(qint64 number)
    {
        google::protobuf::Int64Value wrapped;
        wrapped.set_value(number);
        return wrapped;
    }
};

// Proto3 enumerations are open: a number the schema does not list survives parsing as is.
// Mappers read every enumeration through this, so an unknown number becomes the first value.
template<class Enum>
Enum protoEnumOrFirst(int number)
{
    const google::protobuf::EnumDescriptor* descriptor = google::protobuf::GetEnumDescriptor<Enum>();
    if (descriptor->FindValueByNumber(number))
        return static_cast<Enum>(number);
    return static_cast<Enum>(descriptor->value(0)->number());
}

} // namespace movra
