// The update info file the server offers: whatever it says, an accepted file names only places
// inside the program directory and a newer version.
#include "FuzzTarget.h"
#include "downloads/UpdateInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const UpdateInfo::Parsed parsed = UpdateInfo::parse(Fuzz::bytes(data, size), 100);
    Fuzz::require(parsed.ok() == parsed.error.isEmpty());
    if (parsed.ok()) {
        Fuzz::require(parsed.info.version > 100);
        for (const UpdateFile &f : parsed.info.files) {
            Fuzz::require(UpdateInfo::checkName(f.name).isEmpty());
            Fuzz::require(!f.name.startsWith(QLatin1Char('/')));
            // No part that is, or that Windows turns into, "." or ".." ("..oc" is a plain name).
            for (QString part : f.name.split(QLatin1Char('/'))) {
                while (part.endsWith(QLatin1Char('.')) || part.endsWith(QLatin1Char(' ')))
                    part.chop(1);
                Fuzz::require(!part.isEmpty());
            }
        }
    }
    return 0;
}
