// The card reader's byte stream, cut into chunks as the port hands them over.
#include "FuzzTarget.h"
#include "visits/DeviceStreams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in = Fuzz::bytes(data, size);
    Devices::CardStream s;
    // The first byte chooses the chunk length, so splits are explored too.
    const int step = in.isEmpty() ? 1 : 1 + (uchar(in[0]) % 16);
    for (qsizetype at = 0; at < in.size(); at += step)
        for (const QString &card : s.feed(in.mid(at, step))) {
            Fuzz::require(!card.isEmpty() && card.size() <= Devices::CardStream::MaxCard);
            for (const QChar c : card)
                Fuzz::require(c.isLetterOrNumber() && c.unicode() < 128);
        }
    Fuzz::require(s.pending().size() <= Devices::CardStream::MaxCard);
    return 0;
}
