#pragma once

#include <map>
#include <string>
#include <vector>

// Just enough JSON for the gateway's flat objects: strings, integers, booleans and arrays of
// strings as values. Strings are UTF-8.
namespace bilox {

class JsonWriter
{
public:
    JsonWriter &add(const std::string &key, const std::string &value);
    JsonWriter &add(const std::string &key, long long value);
    JsonWriter &add(const std::string &key, const std::vector<std::string> &values);
    std::string text() const { return "{" + m_body + "}"; }

private:
    void key(const std::string &k);
    std::string m_body;
};

struct JsonValue {
    enum Type { String, Number, Bool, Array, Null, Other } type = Null;
    std::string text;
    long long number = 0;
    bool boolean = false;
    std::vector<std::string> items;
};

using JsonObject = std::map<std::string, JsonValue>;

// One code point appended in UTF-8.
void appendUtf8(unsigned cp, std::string &out);

// False for anything but one object (surrounding blanks allowed).
bool parseObject(const std::string &text, JsonObject &out);

// Typed look-ups; false when the key is missing or of another type.
bool getInt(const JsonObject &o, const char *key, int &out);
bool getBool(const JsonObject &o, const char *key, bool &out);
bool getString(const JsonObject &o, const char *key, std::string &out);
bool getStrings(const JsonObject &o, const char *key, std::vector<std::string> &out);

std::string quote(const std::string &utf8);

} // namespace bilox
