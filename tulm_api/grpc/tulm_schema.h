#pragma once

#include <google/protobuf/descriptor.h>

#include <string_view>
#include <vector>

namespace movra {

// The files of the Tulm schema, linked and registered in the generated descriptor pool.
const std::vector<const google::protobuf::FileDescriptor*>& tulmSchemaFiles();

// The method of a path such as "/BoxService/CreateBox"; null for a path the schema does not have.
const google::protobuf::MethodDescriptor* findTulmMethod(std::string_view path);

} // namespace movra
