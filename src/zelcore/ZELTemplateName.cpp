/*
 * Builds an operation name with its template arguments from the compiler's text for the calling
 * function. It locates the argument list, cuts out the value of each requested parameter in turn
 * and joins them between class and operation. If one of them cannot be found, the name is built
 * without arguments.
 */
#include "zelcore/ZELTemplateName.h"

#include <vector>

namespace ZELCore {

namespace {

// Finds "Name = " where an entry of the argument list starts.
size_t findParameter(const std::string& text, const std::string& name, size_t from) {
    const std::string pattern = name + " = ";
    for (size_t at = text.find(pattern, from); at != std::string::npos;
         at = text.find(pattern, at + 1)) {
        // The character before must open or separate an entry, so looking for "T" does not match
        // inside "KeyT = ".
        if (text[at - 1] == '[' || text[at - 1] == ' ')
            return at;
    }
    return std::string::npos;
}

// The end of the value that starts at `begin`: the first ';' or ',' outside
// brackets, or the closing ']' of the list.
size_t valueEnd(const std::string& text, size_t begin) {
    // In "K = pair<int, char>; V = int]" the comma lies at depth 1 and is skipped, so the first
    // value ends at the semicolon.
    int depth = 0;
    for (size_t i = begin; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<' || c == '(' || c == '[')
            ++depth;
        else if ((c == '>' || c == ')') && depth > 0)
            --depth;
        else if (c == ']' && depth-- == 0)
            return i;
        else if ((c == ';' || c == ',') && depth == 0)
            return i;
    }
    return text.size();
}

} // namespace

std::string ZELTemplateOperationName(const char* prettyFunction, const char* className,
                                     std::initializer_list<const char*> parameters,
                                     const char* operation) {
    const std::string text = prettyFunction ? prettyFunction : "";
    std::vector<std::string> values;
    // Compilers differ in whether "with" introduces the list, so the longer form is tried first.
    size_t cursor = text.rfind(" [with ");
    if (cursor == std::string::npos)
        cursor = text.rfind(" [");
    if (cursor != std::string::npos) {
        for (const char* parameter : parameters) {
            std::string name = parameter;
            size_t at = findParameter(text, name, cursor);
            if (at == std::string::npos)
                break;
            // The 3 is the length of " = ".
            size_t begin = at + name.size() + 3;
            size_t end = valueEnd(text, begin);
            values.push_back(text.substr(begin, end - begin));
            // The next search starts after this value, so the parameters must be given in list
            // order.
            cursor = end;
        }
    }
    std::string result = className;
    if (values.size() == parameters.size()) {
        result += '<';
        for (size_t i = 0; i < values.size(); ++i) {
            if (i)
                result += ", ";
            result += values[i];
        }
        result += '>';
    }
    result += "::";
    result += operation;
    return result;
}

} // namespace ZELCore
