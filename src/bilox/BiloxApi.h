#pragma once

// The C entry points of our two SMS libraries. libbilox takes CP949 strings, libbiloxms
// UTF-16 strings; both talk to the SMS gateway over HTTP/JSON (docs/sms-gateway.md).
#ifdef _WIN32
#define BILOX_API __declspec(dllexport) __stdcall
#else
#define BILOX_API __attribute__((visibility("default")))
#endif

extern "C" {

// libbilox: codes as in the SMS code table. Out buffers: name 32 bytes, parts 10 bytes each.
int BILOX_API UserCashCheck(const char *id, const char *company, int zero, int *balance, int *price);
int BILOX_API UserLogin(const char *id, const char *password, char *name, char *part1, char *part2,
                        char *part3, int *balance, int *price);
int BILOX_API SMSConnect(int *handle);
int BILOX_API SMSClose(int handle);
int BILOX_API SMSSend(int handle, int batchTotal, int batchIndex, int overallIndex, const char *id,
                      const char *senderName, const char *company, const char *companyName,
                      const char *to1, const char *to2, const char *to3, const char *toName,
                      const char *from1, const char *from2, const char *from3,
                      const char *message, const char *date, const char *time, int *out1,
                      int *out2);
int BILOX_API SMSUnitSend(const char *id, const char *senderName, const char *company,
                          const char *companyName, const char *from1, const char *from2,
                          const char *from3, const char *toName, const char *to1,
                          const char *to2, const char *to3, const char *message,
                          const char *date, const char *time, int count);

// libbiloxms: non-zero when the call was done; the outcome in *result.
int BILOX_API MMSConnect(int *handle);
int BILOX_API MMSClose(int handle, int *result);
int BILOX_API MMSSend(int handle, int first, int last, const char16_t *sequence,
                      const char16_t *kind, const char16_t *id, const char16_t *company,
                      const char16_t *to, const char16_t *from, const char16_t *toName,
                      const char16_t *message, const char16_t *datetime, int r1, int r2, int r3,
                      int *result);
int BILOX_API MMSSendDongbo(const char16_t *sequence, const char16_t *kind, const char16_t *id,
                            const char16_t *company, const char16_t *to, const char16_t *from,
                            const char16_t *toName, const char16_t *message,
                            const char16_t *datetime, const char16_t *picture, int r1, int r2,
                            int *result);
}
