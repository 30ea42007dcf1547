#include "Json.h"

#include <climits>
#include <cstdio>

namespace bilox {

void appendUtf8(unsigned cp, std::string &out)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}


std::string quote(const std::string &s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

void JsonWriter::key(const std::string &k)
{
    if (!m_body.empty())
        m_body += ',';
    m_body += quote(k) + ':';
}

JsonWriter &JsonWriter::add(const std::string &k, const std::string &value)
{
    key(k);
    m_body += quote(value);
    return *this;
}

JsonWriter &JsonWriter::add(const std::string &k, long long value)
{
    key(k);
    m_body += std::to_string(value);
    return *this;
}

JsonWriter &JsonWriter::add(const std::string &k, const std::vector<std::string> &values)
{
    key(k);
    m_body += '[';
    for (size_t i = 0; i < values.size(); ++i)
        m_body += (i ? "," : "") + quote(values[i]);
    m_body += ']';
    return *this;
}

namespace {

struct Parser {
    const std::string &s;
    size_t i = 0;

    void blanks()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
    }
    bool eat(char c)
    {
        blanks();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    bool hex4(unsigned &v)
    {
        if (i + 4 > s.size())
            return false;
        v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s[i++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= unsigned(c - 'A' + 10);
            else return false;
        }
        return true;
    }
    bool string(std::string &out)
    {
        if (!eat('"'))
            return false;
        out.clear();
        while (i < s.size()) {
            const char c = s[i++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= s.size())
                return false;
            const char e = s[i++];
            switch (e) {
            case '"': case '\\': case '/': out += e; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp;
                if (!hex4(cp))
                    return false;
                if (cp >= 0xD800 && cp < 0xDC00 && i + 6 <= s.size() && s[i] == '\\' && s[i + 1] == 'u') {
                    i += 2;
                    unsigned lo;
                    if (!hex4(lo) || lo < 0xDC00 || lo > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                }
                appendUtf8(cp, out);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    bool literal(const char *word)
    {
        const std::string w(word);
        if (s.compare(i, w.size(), w) != 0)
            return false;
        i += w.size();
        return true;
    }
    // Numbers: integers kept; a fraction or exponent makes the value "Other".
    bool number(JsonValue &v)
    {
        const size_t start = i;
        if (i < s.size() && s[i] == '-')
            ++i;
        const size_t digits = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == digits)
            return false;
        bool integral = true;
        while (i < s.size() && (s[i] == '.' || s[i] == 'e' || s[i] == 'E' || s[i] == '+' || s[i] == '-'
                                || (s[i] >= '0' && s[i] <= '9'))) {
            integral = false;
            ++i;
        }
        if (!integral || i - digits > 18) {
            v.type = JsonValue::Other;
            return true;
        }
        v.type = JsonValue::Number;
        v.number = std::stoll(s.substr(start, i - start));
        return true;
    }
    // Nested objects and non-string arrays are skipped as "Other".
    bool skipValue()
    {
        JsonValue ignored;
        return value(ignored);
    }
    bool value(JsonValue &v)
    {
        blanks();
        if (i >= s.size())
            return false;
        const char c = s[i];
        if (c == '"') {
            v.type = JsonValue::String;
            return string(v.text);
        }
        if (c == 't' || c == 'f') {
            v.type = JsonValue::Bool;
            v.boolean = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            v.type = JsonValue::Null;
            return literal("null");
        }
        if (c == '[') {
            ++i;
            v.type = JsonValue::Array;
            if (eat(']'))
                return true;
            do {
                JsonValue item;
                if (!value(item))
                    return false;
                if (item.type == JsonValue::String)
                    v.items.push_back(item.text);
                else
                    v.type = JsonValue::Other;
            } while (eat(','));
            return eat(']');
        }
        if (c == '{') {
            ++i;
            v.type = JsonValue::Other;
            if (eat('}'))
                return true;
            do {
                std::string k;
                if (!string(k) || !eat(':') || !skipValue())
                    return false;
            } while (eat(','));
            return eat('}');
        }
        return number(v);
    }
};

} // namespace

bool parseObject(const std::string &text, JsonObject &out)
{
    out.clear();
    Parser p{text};
    if (!p.eat('{'))
        return false;
    if (!p.eat('}')) {
        do {
            std::string k;
            JsonValue v;
            if (!p.string(k) || !p.eat(':') || !p.value(v))
                return false;
            out[k] = v;
        } while (p.eat(','));
        if (!p.eat('}'))
            return false;
    }
    p.blanks();
    return p.i == text.size();
}

bool getInt(const JsonObject &o, const char *key, int &out)
{
    const auto it = o.find(key);
    if (it == o.end() || it->second.type != JsonValue::Number || it->second.number < INT_MIN
        || it->second.number > INT_MAX)
        return false;
    out = int(it->second.number);
    return true;
}

bool getBool(const JsonObject &o, const char *key, bool &out)
{
    const auto it = o.find(key);
    if (it == o.end() || it->second.type != JsonValue::Bool)
        return false;
    out = it->second.boolean;
    return true;
}

bool getString(const JsonObject &o, const char *key, std::string &out)
{
    const auto it = o.find(key);
    if (it == o.end() || it->second.type != JsonValue::String)
        return false;
    out = it->second.text;
    return true;
}

bool getStrings(const JsonObject &o, const char *key, std::vector<std::string> &out)
{
    const auto it = o.find(key);
    if (it == o.end() || it->second.type != JsonValue::Array)
        return false;
    out = it->second.items;
    return true;
}

} // namespace bilox
