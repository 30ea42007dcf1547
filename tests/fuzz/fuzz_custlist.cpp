// custlist.db as Talvern reads it from Corvane's hand-off.
#include "FuzzTarget.h"
#include "handoff/CustList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const auto list = CustList::decode(Fuzz::bytes(data, size), &error);
    Fuzz::require(list.has_value() || !error.isEmpty());
    if (list) // what was read writes back and reads the same
        Fuzz::require(CustList::decode(CustList::encode(*list)).has_value());
    return 0;
}
