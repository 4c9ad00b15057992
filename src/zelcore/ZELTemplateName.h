#pragma once

#include "zelcore/ZELCoreExport.h"

#include <initializer_list>
#include <string>

namespace ZELCore {

// Builds the qualified name of an operation of a class template with its
// template arguments spelled out, such as
// "ZELCore::ZELSkipList<ZELCore::ZELString, int, ...>::insert", from the
// compiler's description of the calling function. `parameters` are the
// template parameter names in order.
ZELCORE_EXPORT std::string ZELTemplateOperationName(const char* prettyFunction, const char* className,
                                     std::initializer_list<const char*> parameters,
                                     const char* operation);

} // namespace ZELCore

// The operation name as static text, computed once per instantiation.
#define ZEL_TEMPLATE_OPERATION(className, operation, ...)                                    \
    ([](const char* pretty) -> const char* {                                                 \
        static const std::string name_ =                                                     \
            ::ZELCore::ZELTemplateOperationName(pretty, className, {__VA_ARGS__}, operation); \
        return name_.c_str();                                                                \
    }(__PRETTY_FUNCTION__))
