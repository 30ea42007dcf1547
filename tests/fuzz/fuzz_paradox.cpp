// Paradox tables (.DB) of the older release; the input stands in for its .MB too, so memo
// pointers are followed into bytes the fuzzer chose.
#include "FuzzTarget.h"
#include "maintenance/ParadoxFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = Fuzz::bytes(data, size);
    ParadoxFile file;
    if (!file.open(input, QStringLiteral("Fuzz.DB"), input)) {
        Fuzz::require(!file.error().isEmpty());
        return 0;
    }
    for (int i = 0; i < file.recordCount(); ++i) {
        QVariantMap values;
        if (!file.record(i, values))
            break;
        Fuzz::require(values.size() <= file.fields().size());
    }
    return 0;
}
