// The caller-ID unit's text reports, cut into chunks as the port hands them over.
#include "FuzzTarget.h"
#include "textutil/Phone.h"
#include "visits/DeviceStreams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in = Fuzz::bytes(data, size);
    Devices::CallerIdStream s;
    const int step = in.isEmpty() ? 1 : 1 + (uchar(in[0]) % 64);
    for (qsizetype at = 0; at < in.size(); at += step) {
        if (const auto call = s.feed(in.mid(at, step))) {
            Fuzz::require(call->when.isValid());
            Phone::FormatTel(QString(), call->number);
        }
        Fuzz::require(s.pending().size() <= Devices::CallerIdStream::MaxBuffer + step);
    }
    return 0;
}
