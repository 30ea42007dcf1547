// libbiloxms: the LMS/MMS library. Arguments are UTF-16; the gateway speaks UTF-8. A call
// returns 0 when it could not be done (no URL, network, HTTP or body failure).
#include "BiloxApi.h"
#include "Gateway.h"
#include "Json.h"

#include <fstream>
#include <iterator>

using namespace bilox;

namespace {

std::string u8(const char16_t *text) { return utf16ToUtf8(text); }

// Non-zero when the gateway answered with ok: true; *result from its "result" field.
int call(const char *path, const JsonWriter &request, JsonObject &response)
{
    std::string body;
    if (post(path, request.text(), body) != PostResult::Ok)
        return 0;
    bool ok = false;
    if (!parseObject(body, response) || !getBool(response, "ok", ok))
        return 0;
    return ok ? 1 : 0;
}

int finish(int done, const JsonObject &res, int *result)
{
    int v = 0;
    if (done && result && getInt(res, "result", v))
        *result = v;
    return done;
}

bool readFile(const char16_t *path, std::string &bytes)
{
#ifdef _WIN32
    std::ifstream in(reinterpret_cast<const wchar_t *>(path), std::ios::binary);
#else
    std::ifstream in(utf16ToUtf8(path), std::ios::binary);
#endif
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string baseName(const std::string &path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

enum : int { FilePathError = 78 };

} // namespace

extern "C" {

int BILOX_API MMSConnect(int *handle)
{
    if (handle) *handle = 0;
    JsonObject res;
    const int done = call("/v1/mms/connect", JsonWriter(), res);
    int v = 0;
    if (done && handle && getInt(res, "handle", v))
        *handle = v;
    return done;
}

int BILOX_API MMSClose(int handle, int *result)
{
    JsonWriter req;
    req.add("handle", handle);
    JsonObject res;
    return finish(call("/v1/mms/close", req, res), res, result);
}

int BILOX_API MMSSend(int handle, int first, int last, const char16_t *sequence,
                      const char16_t *kind, const char16_t *id, const char16_t *company,
                      const char16_t *to, const char16_t *from, const char16_t *toName,
                      const char16_t *message, const char16_t *datetime, int, int, int,
                      int *result)
{
    JsonWriter req;
    req.add("handle", handle)
        .add("first", first)
        .add("last", last)
        .add("sequence", u8(sequence))
        .add("kind", u8(kind))
        .add("id", u8(id))
        .add("company", u8(company))
        .add("to", u8(to))
        .add("from", u8(from))
        .add("toName", u8(toName))
        .add("message", u8(message))
        .add("datetime", u8(datetime));
    JsonObject res;
    return finish(call("/v1/mms/send", req, res), res, result);
}

int BILOX_API MMSSendDongbo(const char16_t *sequence, const char16_t *kind, const char16_t *id,
                            const char16_t *company, const char16_t *to, const char16_t *from,
                            const char16_t *toName, const char16_t *message,
                            const char16_t *datetime, const char16_t *picture, int, int,
                            int *result)
{
    const std::string picturePath = u8(picture);
    std::string bytes;
    // A picture that cannot be read is the library's own "file path" error; nothing is sent.
    if (!picturePath.empty() && !readFile(picture, bytes)) {
        if (result) *result = FilePathError;
        return 1;
    }
    JsonWriter req;
    req.add("sequence", u8(sequence))
        .add("kind", u8(kind))
        .add("id", u8(id))
        .add("company", u8(company))
        .add("to", u8(to))
        .add("from", u8(from))
        .add("toName", u8(toName))
        .add("message", u8(message))
        .add("datetime", u8(datetime))
        .add("picture", picturePath.empty() ? std::string() : base64(bytes))
        .add("pictureName", picturePath.empty() ? std::string() : baseName(picturePath));
    JsonObject res;
    return finish(call("/v1/mms/unit", req, res), res, result);
}

} // extern "C"
