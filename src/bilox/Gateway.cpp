#include "Gateway.h"
#include "Json.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <iconv.h>
#endif

namespace bilox {

namespace {

std::string trim(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The folder of the library this code is linked into, with a trailing separator.
std::string libraryDir()
{
#ifdef _WIN32
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
                                | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&libraryDir), &module))
        return {};
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    std::wstring w(path, n);
    w = w.substr(0, w.find_last_of(L"\\/") + 1);
    const int len = WideCharToMultiByte(CP_ACP, 0, w.c_str(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(len), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.c_str(), int(w.size()), out.data(), len, nullptr, nullptr);
    return out;
#else
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&libraryDir), &info) || !info.dli_fname)
        return {};
    const std::string file = info.dli_fname;
    const size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
#endif
}

struct Settings {
    std::string url;
    long timeoutMs = 10000;
};

// [Gateway] URL and TimeoutMs; section and key names in any case, blanks around them ignored.
void readIni(Settings &s)
{
    std::ifstream in(libraryDir() + "talvern.ini", std::ios::binary);
    if (!in)
        return;
    std::string line;
    bool inGateway = false;
    bool first = true;
    while (std::getline(in, line)) {
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        first = false;
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[') {
            const size_t end = line.find(']');
            inGateway = end != std::string::npos && lower(trim(line.substr(1, end - 1))) == "gateway";
            continue;
        }
        if (!inGateway)
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = lower(trim(line.substr(0, eq)));
        const std::string value = trim(line.substr(eq + 1));
        if (key == "url") {
            s.url = value;
        } else if (key == "timeoutms") {
            char *end = nullptr;
            const long ms = std::strtol(value.c_str(), &end, 10);
            if (end != value.c_str() && ms > 0)
                s.timeoutMs = ms;
        }
    }
}

Settings settings()
{
    Settings s;
    readIni(s);
    if (const char *env = std::getenv("BILOX_GATEWAY"); env && *env)
        s.url = env;
    s.url = trim(s.url);
    while (!s.url.empty() && s.url.back() == '/')
        s.url.pop_back();
    return s;
}

size_t collect(char *data, size_t size, size_t count, void *user)
{
    static_cast<std::string *>(user)->append(data, size * count);
    return size * count;
}

#ifndef _WIN32
std::string iconvert(const char *from, const char *to, const std::string &text)
{
    // Opening a converter loads tables; a send call converts a dozen strings, so each thread
    // keeps its converters (only the two directions between UTF-8 and CP949 are ever asked).
    struct Kept {
        std::string from, to;
        iconv_t cd = iconv_t(-1);
        ~Kept() { if (cd != iconv_t(-1)) iconv_close(cd); }
    };
    thread_local Kept kept[2];
    Kept *slot = nullptr;
    for (Kept &k : kept)
        if (k.cd != iconv_t(-1) && k.from == from && k.to == to)
            slot = &k;
    if (!slot) {
        slot = kept[0].cd == iconv_t(-1) ? &kept[0] : &kept[1];
        if (slot->cd != iconv_t(-1))
            iconv_close(slot->cd);
        slot->cd = iconv_open(to, from);
        slot->from = from;
        slot->to = to;
        if (slot->cd == iconv_t(-1))
            return text;
    }
    iconv_t cd = slot->cd;
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial shift state
    std::string out;
    char *inPtr = const_cast<char *>(text.data());
    size_t inLeft = text.size();
    char buf[1024];
    while (inLeft > 0) {
        char *outPtr = buf;
        size_t outLeft = sizeof buf;
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buf, size_t(outPtr - buf));
        if (r == size_t(-1) && errno != E2BIG) {
            // An unconvertible byte or character becomes '?' and the rest goes on.
            out += '?';
            ++inPtr;
            --inLeft;
            while (inLeft > 0 && (static_cast<unsigned char>(*inPtr) & 0xC0) == 0x80
                   && std::strcmp(from, "UTF-8") == 0) {
                ++inPtr;
                --inLeft;
            }
        }
    }
    return out;
}
#else
std::string convert(UINT fromCp, UINT toCp, const std::string &text)
{
    if (text.empty())
        return {};
    const int wlen = MultiByteToWideChar(fromCp, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring w(size_t(wlen), L'\0');
    MultiByteToWideChar(fromCp, 0, text.data(), int(text.size()), w.data(), wlen);
    const int len = WideCharToMultiByte(toCp, 0, w.data(), wlen, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(len), '\0');
    WideCharToMultiByte(toCp, 0, w.data(), wlen, out.data(), len, nullptr, nullptr);
    return out;
}
#endif

} // namespace

PostResult post(const char *path, const std::string &body, std::string &response)
{
    response.clear();
    const Settings s = settings();
    if (s.url.empty())
        return PostResult::NoUrl;

    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    // One handle per calling thread keeps its connection to the gateway open between calls: a
    // send run is thousands of calls, and a new TCP connection each would cost several times
    // the request itself.
    struct Handle {
        CURL *curl = nullptr;
        ~Handle() { if (curl) curl_easy_cleanup(curl); }
    };
    thread_local Handle kept;
    if (!kept.curl)
        kept.curl = curl_easy_init();
    else
        curl_easy_reset(kept.curl);
    CURL *curl = kept.curl;
    if (!curl)
        return PostResult::Network;
    const std::string url = s.url + path;
    curl_slist *headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, s.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, s.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    if (rc != CURLE_OK)
        return PostResult::Network;
    return status == 200 ? PostResult::Ok : PostResult::Http;
}

std::string cp949ToUtf8(const char *text)
{
    if (!text)
        return {};
#ifdef _WIN32
    return convert(949, CP_UTF8, text);
#else
    return iconvert("CP949", "UTF-8", text);
#endif
}

std::string utf8ToCp949(const std::string &text)
{
#ifdef _WIN32
    return convert(CP_UTF8, 949, text);
#else
    return iconvert("UTF-8", "CP949", text);
#endif
}

std::string utf16ToUtf8(const char16_t *text)
{
    std::string out;
    if (!text)
        return out;
    for (const char16_t *p = text; *p; ++p) {
        unsigned cp = *p;
        if (cp >= 0xD800 && cp < 0xDC00 && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unsigned(p[1]) - 0xDC00);
            ++p;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        appendUtf8(cp, out);
    }
    return out;
}

void copyCp949(const std::string &cp949, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    size_t n = 0;
    while (n < cp949.size()) {
        const size_t width = static_cast<unsigned char>(cp949[n]) >= 0x81 ? 2 : 1;
        if (n + width > size - 1 || n + width > cp949.size())
            break;
        n += width;
    }
    std::memcpy(buffer, cp949.data(), n);
    buffer[n] = '\0';
}

std::string base64(const std::string &bytes)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned(static_cast<unsigned char>(bytes[i])) << 16)
                           | (unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8)
                           | unsigned(static_cast<unsigned char>(bytes[i + 2]));
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            v |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

} // namespace bilox
