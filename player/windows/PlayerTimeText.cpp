#include "player/windows/PlayerTimeText.h"

#include <ctime>

#include "player/engine/TZ.h"

int64_t PlayerLocalSeconds(int64_t utc, int zone, int summer) {
    const int64_t local = TZ_UtcToLocal(utc, zone, summer);
    return local < 0 ? utc : local;
}

std::string PlayerTimeText(int64_t utc, int zone, int summer) {
    const std::time_t t = static_cast<std::time_t>(PlayerLocalSeconds(utc, zone, summer));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M:%S", &tm);
    return buffer;
}
