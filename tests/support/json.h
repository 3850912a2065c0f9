// Just enough JSON to read what emblem info --json prints.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace json {

struct Value {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    long long number = 0;
    std::string text;
    std::vector<Value> items;
    std::map<std::string, Value> fields;

    const Value &operator[](const std::string &key) const;
    const Value &operator[](size_t index) const { return items.at(index); }
    bool IsNull() const { return kind == Null; }
};

// Throws std::runtime_error on anything that is not one JSON value.
Value Parse(const std::string &text);

}  // namespace json
