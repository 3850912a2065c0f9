/*
 * A recursive-descent parser that turns JSON text into a tree of Values. The free Parse starts a
 * Parser, whose position at is moved forward by its methods; Parser::Parse calls itself for array
 * items and object fields, and Text for strings and keys. Fail throws with the position reached.
 */
#include "tests/support/json.h"

#include <stdexcept>

namespace json {

// A character of the Basic Multilingual Plane in UTF-8, as JSON means \\u.
static void AppendUtf8(std::string *out, unsigned c)
{
    // One, two or three bytes by size: 0xE9 becomes C3 A9.
    if (c < 0x80) {
        *out += char(c);
    } else if (c < 0x800) {
        *out += char(0xC0 | c >> 6);
        *out += char(0x80 | (c & 0x3F));
    } else {
        *out += char(0xE0 | c >> 12);
        *out += char(0x80 | (c >> 6 & 0x3F));
        *out += char(0x80 | (c & 0x3F));
    }
}
namespace {

struct Parser {
    const std::string &s;
    size_t at = 0;

    [[noreturn]] void Fail(const char *what) { throw std::runtime_error(std::string("JSON: ") + what + " at " + std::to_string(at)); }
    void Space()
    {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\n' || s[at] == '\t' || s[at] == '\r'))
            at++;
    }
    bool Take(const std::string &word)
    {
        // The position moves only on a match, so Parse can try one word after another from the
        // same place.
        if (s.compare(at, word.size(), word) != 0)
            return false;
        at += word.size();
        return true;
    }
    std::string Text()
    {
        if (!Take("\""))
            Fail("string expected");
        std::string out;
        while (at < s.size() && s[at] != '"') {
            char c = s[at++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= s.size())
                Fail("escape cut short");
            char e = s[at++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'u': AppendUtf8(&out, unsigned(std::stoi(s.substr(at, 4), nullptr, 16))); at += 4; break;
            default: out += e;
            }
        }
        if (!Take("\""))
            Fail("unterminated string");
        return out;
    }
    Value Parse()
    {
        Space();
        Value v;
        // Nothing to store: a new Value is already Null.
        if (Take("null")) {
        } else if (Take("true") || Take("false")) {
            v.kind = Value::Bool;
            // at is now just past the word, and the letter before the final e tells "true" from
            // "false".
            v.boolean = s[at - 1] == 'e' && s[at - 2] == 'u';
        } else if (at < s.size() && s[at] == '"') {
            v.kind = Value::String;
            v.text = Text();
        } else if (Take("[")) {
            v.kind = Value::Array;
            Space();
            // The empty array is taken first because each pass of the loop needs a value; for the
            // same reason a comma before the bracket fails.
            if (!Take("]")) {
                do
                    v.items.push_back(Parse());
                while ((Space(), Take(",")));
                if (!Take("]"))
                    Fail("] expected");
            }
        } else if (Take("{")) {
            v.kind = Value::Object;
            Space();
            if (!Take("}")) {
                do {
                    Space();
                    std::string key = Text();
                    Space();
                    if (!Take(":"))
                        Fail(": expected");
                    // A repeated key keeps its last value.
                    v.fields[key] = Parse();
                } while ((Space(), Take(",")));
                if (!Take("}"))
                    Fail("} expected");
            }
        } else {
            size_t used = 0;
            v.kind = Value::Number;
            try {
                // Only whole numbers are read, and used says how many characters they took. For
                // 1.5 the .5 is left over, and the caller then fails on it.
                v.number = std::stoll(s.substr(at), &used);
            } catch (const std::exception &) {
                Fail("value expected");
            }
            at += used;
        }
        Space();
        return v;
    }
};

}  // namespace

const Value &Value::operator[](const std::string &key) const
{
    // A Value that is not an object has no fields, so asking it for a key throws as well.
    auto found = fields.find(key);
    if (found == fields.end())
        throw std::runtime_error("JSON: no field " + key);
    return found->second;
}

Value Parse(const std::string &text)
{
    Parser parser{text};
    Value v = parser.Parse();
    // Space after the value has already been skipped, so whatever is left does not belong to it.
    if (parser.at != text.size())
        parser.Fail("text after the value");
    return v;
}

}  // namespace json
