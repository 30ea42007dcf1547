#pragma once

#include <string>

// One POST of a JSON body to the SMS gateway. The base URL comes from BILOX_GATEWAY, else
// from talvern.ini ([Gateway] URL, TimeoutMs) beside the library that makes the call.
namespace bilox {

enum class PostResult {
    Ok,        // HTTP 200; body holds the response
    NoUrl,     // nothing configured; no network used
    Network,   // connect failed or timed out
    Http,      // a status other than 200
};

PostResult post(const char *path, const std::string &body, std::string &response);

// Conversions the libraries need at their edges.
std::string cp949ToUtf8(const char *text);
std::string utf8ToCp949(const std::string &text);
std::string utf16ToUtf8(const char16_t *text);

// Copies text into a buffer of size bytes, always NUL-terminated, never splitting a CP949
// double-byte character.
void copyCp949(const std::string &cp949, char *buffer, size_t size);

std::string base64(const std::string &bytes);

} // namespace bilox
