// libbilox: the SMS library. Arguments and out buffers are CP949; the gateway speaks UTF-8.
#include "BiloxApi.h"
#include "Gateway.h"
#include "Json.h"

using namespace bilox;

namespace {

enum : int { NoUrl = 85, ConnectFailed = 21, SendFailed = 22, NoResult = 23 };

std::string u8(const char *cp949) { return cp949ToUtf8(cp949); }

// One call: a code from the gateway, or the library's own code for what went wrong on the way.
int call(const char *path, const JsonWriter &request, JsonObject &response)
{
    std::string body;
    switch (post(path, request.text(), body)) {
    case PostResult::NoUrl: return NoUrl;
    case PostResult::Network: return ConnectFailed;
    case PostResult::Http: return SendFailed;
    case PostResult::Ok: break;
    }
    int code = 0;
    if (!parseObject(body, response) || !getInt(response, "code", code))
        return NoResult;
    return code;
}

void setInt(int *out, const JsonObject &o, const char *key)
{
    int v = 0;
    if (out && getInt(o, key, v))
        *out = v;
}

void clear(char *buffer, size_t size)
{
    if (buffer)
        copyCp949({}, buffer, size);
}

} // namespace

extern "C" {

int BILOX_API UserCashCheck(const char *id, const char *company, int, int *balance, int *price)
{
    if (balance) *balance = 0;
    if (price) *price = 0;
    JsonWriter req;
    req.add("id", u8(id)).add("company", u8(company));
    JsonObject res;
    const int code = call("/v1/cash", req, res);
    setInt(balance, res, "balance");
    setInt(price, res, "price");
    return code;
}

int BILOX_API UserLogin(const char *id, const char *password, char *name, char *part1,
                        char *part2, char *part3, int *balance, int *price)
{
    clear(name, 32);
    char *parts[] = {part1, part2, part3};
    for (char *p : parts)
        clear(p, 10);
    if (balance) *balance = 0;
    if (price) *price = 0;
    JsonWriter req;
    req.add("id", u8(id)).add("password", u8(password)).add("company", std::string("KX-3RM-QD"));
    JsonObject res;
    const int code = call("/v1/login", req, res);
    std::string text;
    if (name && getString(res, "name", text))
        copyCp949(utf8ToCp949(text), name, 32);
    std::vector<std::string> sender;
    if (getStrings(res, "sender", sender)) {
        for (size_t i = 0; i < 3 && i < sender.size(); ++i)
            if (parts[i])
                copyCp949(utf8ToCp949(sender[i]), parts[i], 10);
    }
    setInt(balance, res, "balance");
    setInt(price, res, "price");
    return code;
}

int BILOX_API SMSConnect(int *handle)
{
    if (handle) *handle = 0;
    JsonObject res;
    const int code = call("/v1/sms/connect", JsonWriter(), res);
    setInt(handle, res, "handle");
    return code;
}

int BILOX_API SMSClose(int handle)
{
    JsonWriter req;
    req.add("handle", handle);
    JsonObject res;
    return call("/v1/sms/close", req, res);
}

int BILOX_API SMSSend(int handle, int batchTotal, int batchIndex, int overallIndex, const char *id,
                      const char *senderName, const char *company, const char *companyName,
                      const char *to1, const char *to2, const char *to3, const char *toName,
                      const char *from1, const char *from2, const char *from3,
                      const char *message, const char *date, const char *time, int *out1,
                      int *out2)
{
    if (out1) *out1 = 0;
    if (out2) *out2 = 0;
    JsonWriter req;
    req.add("handle", handle)
        .add("batchTotal", batchTotal)
        .add("batchIndex", batchIndex)
        .add("overallIndex", overallIndex)
        .add("id", u8(id))
        .add("senderName", u8(senderName))
        .add("company", u8(company))
        .add("companyName", u8(companyName))
        .add("to", std::vector<std::string>{u8(to1), u8(to2), u8(to3)})
        .add("toName", u8(toName))
        .add("from", std::vector<std::string>{u8(from1), u8(from2), u8(from3)})
        .add("message", u8(message))
        .add("date", u8(date))
        .add("time", u8(time));
    JsonObject res;
    const int code = call("/v1/sms/send", req, res);
    setInt(out1, res, "out1");
    setInt(out2, res, "out2");
    return code;
}

int BILOX_API SMSUnitSend(const char *id, const char *senderName, const char *company,
                          const char *companyName, const char *from1, const char *from2,
                          const char *from3, const char *toName, const char *to1,
                          const char *to2, const char *to3, const char *message,
                          const char *date, const char *time, int count)
{
    JsonWriter req;
    req.add("id", u8(id))
        .add("senderName", u8(senderName))
        .add("company", u8(company))
        .add("companyName", u8(companyName))
        .add("from", std::vector<std::string>{u8(from1), u8(from2), u8(from3)})
        .add("toName", u8(toName))
        .add("to", std::vector<std::string>{u8(to1), u8(to2), u8(to3)})
        .add("message", u8(message))
        .add("date", u8(date))
        .add("time", u8(time))
        .add("count", count);
    JsonObject res;
    return call("/v1/sms/unit", req, res);
}

} // extern "C"
