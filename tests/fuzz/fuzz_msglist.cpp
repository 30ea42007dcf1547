// msglist.db, Talvern's saved messages.
#include "FuzzTarget.h"
#include "sender/MsgList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<SavedMessage> messages;
    const QString error = MsgList::decode(Fuzz::bytes(data, size), messages);
    // An empty error means the decode succeeded. Encoding the messages and decoding them again
    // must also succeed and keep the same count.
    if (error.isEmpty()) {
        QList<SavedMessage> again;
        Fuzz::require(MsgList::decode(MsgList::encode(messages), again).isEmpty());
        Fuzz::require(again.size() == messages.size());
    }
    return 0;
}
