/*
 * Converts between UTC and a zone's local seconds by looking up summer-time instants that the
 * compiler has already worked out. Each row of the rule table is checked by Compile, turned by
 * Instant into two UTC instants a year, and stored by WorkOutChanges in kChanges; static_asserts
 * stop the build when a rule or the year arithmetic does not hold. At run time a conversion finds
 * its row, picks the year with YearIndex and compares the second with that year's Range. Nothing
 * is written after the build, so calls need no order and no lock.
 */
#include "player/engine/TZ.h"

#include <array>
#include <cstddef>
#include <initializer_list>

#include "platform/rt/Calendar.h"

namespace {

// The rules of a zone without summer time (never evaluated).
constexpr TZ_Rule kNone = {0, 0, 0, "00:00:00"};

}  // namespace

// clang-format off
constexpr TZ_Row TZ_RuleTable[TZ_ZoneCount] = {
    // offset, start {week, weekday, month, time}, end {...}, shift
    /*   0 */ {0, kNone, kNone, 0},
    /*   1 */ {-50400, kNone, kNone, 0},
    /*   2 */ {-46800, kNone, kNone, 0},
    /*   3 */ {-43200, kNone, kNone, 0},
    /*   4 */ {-39600, kNone, kNone, 0},
    /*   5 */ {-36000, {1, 0, 3, "02:00:00"}, {-1, 0, 9, "01:00:00"}, 3600},
    /*   6 */ {-32400, {8, 0, 2, "02:00:00"}, {1, 0, 10, "01:00:00"}, 3600},
    /*   7 */ {-28800, {8, 0, 2, "02:00:00"}, {1, 0, 10, "01:00:00"}, 3600},
    /*   8 */ {-25200, {8, 0, 2, "02:00:00"}, {1, 0, 10, "01:00:00"}, 3600},
    /*   9 */ {-21600, {8, 0, 2, "02:00:00"}, {1, 0, 10, "01:00:00"}, 3600},
    /*  10 */ {-18000, {1, 0, 3, "00:00:00"}, {8, 0, 10, "00:00:00"}, 3600},
    /*  11 */ {-18000, {8, 0, 2, "02:00:00"}, {1, 0, 10, "01:00:00"}, 3600},
    /*  12 */ {-14400, {1, 6, 9, "23:59:59"}, {8, 6, 3, "22:59:59"}, 3600},
    /*  13 */ {-14400, {8, 0, 9, "12:00:00"}, {8, 0, 2, "11:00:00"}, 3600},
    /*  14 */ {-14400, {8, 0, 2, "02:00:00"}, {1, 0, 10, "01:00:00"}, 3600},
    /*  15 */ {-12600, {8, 0, 2, "12:01:00"}, {1, 0, 10, "11:01:00"}, 3600},
    /*  16 */ {-10800, {8, 0, 9, "12:00:00"}, {15, 0, 1, "11:00:00"}, 3600},
    /*  17 */ {-7200, kNone, kNone, 0},
    /*  18 */ {-3600, {-1, 0, 2, "02:00:00"}, {-1, 0, 9, "02:00:00"}, 3600},
    /*  19 */ {0, {-1, 0, 2, "01:00:00"}, {-1, 0, 9, "01:00:00"}, 3600},
    /*  20 */ {3600, {-1, 0, 2, "02:00:00"}, {-1, 0, 9, "02:00:00"}, 3600},
    /*  21 */ {7200, {-1, 0, 2, "03:00:00"}, {-1, 0, 9, "03:00:00"}, 3600},
    /*  22 */ {7200, {-1, 4, 3, "23:59:59"}, {-1, 4, 8, "22:59:59"}, 3600},
    /*  23 */ {7200, {1, 5, 3, "02:00:00"}, {1, 0, 9, "01:00:00"}, 3600},
    /*  24 */ {7200, kNone, kNone, 0},
    /*  25 */ {7200, {-1, 0, 3, "12:00:00"}, {-1, 0, 9, "11:00:00"}, 3600},
    /*  26 */ {7200, {-1, 4, 2, "23:59:59"}, {-1, 4, 9, "22:59:59"}, 3600},
    /*  27 */ {10800, {-1, 0, 2, "02:00:00"}, {-1, 0, 8, "02:00:00"}, 3600},
    /*  28 */ {10800, kNone, kNone, 0},
    /*  29 */ {12600, {15, 6, 2, "23:59:59"}, {15, 1, 8, "22:59:59"}, 3600},
    /*  30 */ {14400, {-1, 0, 2, "01:00:00"}, {-1, 0, 8, "00:00:00"}, 3600},
    /*  31 */ {16200, kNone, kNone, 0},
    /*  32 */ {18000, kNone, kNone, 0},
    /*  33 */ {19800, kNone, kNone, 0},
    /*  34 */ {20700, kNone, kNone, 0},
    /*  35 */ {21600, {-1, 0, 2, "01:59:59"}, {-1, 0, 8, "02:00:00"}, 3600},
    /*  36 */ {23400, kNone, kNone, 0},
    /*  37 */ {25200, kNone, kNone, 0},
    /*  38 */ {28800, kNone, kNone, 0},
    /*  39 */ {32400, kNone, kNone, 0},
    /*  40 */ {34200, kNone, kNone, 0},
    /*  41 */ {34200, {1, 0, 9, "02:00:00"}, {1, 0, 3, "02:00:00"}, 3600},
    /*  42 */ {36000, {1, 0, 9, "02:00:00"}, {1, 0, 3, "02:00:00"}, 3600},
    /*  43 */ {36000, {1, 0, 9, "02:00:00"}, {1, 0, 3, "02:00:00"}, 3600},
    /*  44 */ {39600, kNone, kNone, 0},
    /*  45 */ {41400, kNone, kNone, 0},
    /*  46 */ {43200, {1, 0, 9, "02:59:59"}, {15, 0, 2, "02:00:00"}, 3600},
    /*  47 */ {43200, {22, 0, 9, "02:00:00"}, {-1, 0, 2, "02:00:00"}, 3600},
    /*  48 */ {43200, {-1, 0, 2, "02:00:00"}, {-1, 0, 9, "02:00:00"}, 3600},
    /*  49 */ {43200, kNone, kNone, 0},
    /*  50 */ {46800, kNone, kNone, 0},
    /*  51 */ {49500, {22, 0, 2, "01:00:00"}, {22, 0, 9, "01:00:00"}, 3600},
    /*  52 */ {-43200, kNone, kNone, 0},
    /*  53 */ {-39600, {-1, 6, 8, "23:59:59"}, {1, 6, 3, "22:59:59"}, 3600},
    /*  54 */ {-39600, kNone, kNone, 0},
    /*  55 */ {-36000, kNone, kNone, 0},
    /*  56 */ {-28800, {8, 0, 2, "02:00:00"}, {1, 0, 10, "01:00:00"}, 3600},
    /*  57 */ {-28800, {1, 0, 3, "02:00:00"}, {-1, 0, 9, "01:00:00"}, 3600},
    /*  58 */ {-28800, {1, 0, 3, "02:00:00"}, {-1, 0, 9, "01:00:00"}, 3600},
    /*  59 */ {-28800, {1, 0, 3, "02:00:00"}, {-1, 0, 9, "01:00:00"}, 3600},
    /*  60 */ {-25200, kNone, kNone, 0},
    /*  61 */ {-25200, {8, 0, 2, "02:00:00"}, {1, 0, 10, "01:00:00"}, 3600},
    /*  62 */ {-21600, kNone, kNone, 0},
    /*  63 */ {-21600, {1, 0, 3, "02:00:00"}, {-1, 0, 9, "01:00:00"}, 3600},
    /*  64 */ {-21600, {1, 0, 3, "02:00:00"}, {-1, 0, 9, "01:00:00"}, 3600},
    /*  65 */ {-21600, {8, 0, 2, "02:00:00"}, {1, 0, 10, "01:00:00"}, 3600},
    /*  66 */ {-21600, kNone, kNone, 0},
    /*  67 */ {-18000, kNone, kNone, 0},
    /*  68 */ {-18000, {8, 0, 2, "02:00:00"}, {1, 0, 10, "01:00:00"}, 3600},
    /*  69 */ {-18000, {8, 0, 2, "02:00:00"}, {1, 0, 10, "01:00:00"}, 3600},
    /*  70 */ {-14400, {8, 6, 9, "23:59:59"}, {8, 6, 2, "22:59:59"}, 3600},
    /*  71 */ {-14400, kNone, kNone, 0},
    /*  72 */ {-14400, {15, 6, 9, "23:59:59"}, {15, 6, 1, "22:59:59"}, 3600},
    /*  73 */ {-14400, {8, 0, 2, "02:00:00"}, {1, 0, 10, "01:00:00"}, 3600},
    /*  74 */ {-16200, kNone, kNone, 0},
    /*  75 */ {-10800, {1, 0, 9, "02:00:00"}, {8, 0, 2, "01:00:00"}, 3600},
    /*  76 */ {-10800, kNone, kNone, 0},
    /*  77 */ {-10800, {-1, 0, 2, "22:00:00"}, {-1, 0, 9, "22:00:00"}, 3600},
    /*  78 */ {-10800, kNone, kNone, 0},
    /*  79 */ {-10800, {15, 6, 9, "23:59:59"}, {15, 6, 1, "22:59:59"}, 3600},
    /*  80 */ {-7200, kNone, kNone, 0},
    /*  81 */ {-3600, kNone, kNone, 0},
    /*  82 */ {0, kNone, kNone, 0},
    /*  83 */ {0, kNone, kNone, 0},
    /*  84 */ {3600, kNone, kNone, 0},
    /*  85 */ {3600, {-1, 0, 2, "02:00:00"}, {-1, 0, 9, "02:00:00"}, 3600},
    /*  86 */ {3600, {-1, 0, 2, "02:00:00"}, {-1, 0, 9, "02:00:00"}, 3600},
    /*  87 */ {3600, {1, 0, 8, "02:00:00"}, {1, 0, 3, "01:00:00"}, 3600},
    /*  88 */ {7200, {-1, 4, 2, "23:59:59"}, {-1, 5, 9, "00:00:00"}, 3600},
    /*  89 */ {7200, {-1, 6, 2, "23:59:59"}, {-1, 6, 9, "22:59:59"}, 3600},
    /*  90 */ {7200, {-1, 0, 2, "02:00:00"}, {-1, 0, 9, "02:00:00"}, 3600},
    /*  91 */ {7200, kNone, kNone, 0},
    /*  92 */ {7200, {-1, 0, 2, "03:00:00"}, {-1, 0, 9, "03:00:00"}, 3600},
    /*  93 */ {7200, {-1, 0, 2, "03:00:00"}, {-1, 0, 9, "03:00:00"}, 3600},
    /*  94 */ {10800, kNone, kNone, 0},
    /*  95 */ {10800, kNone, kNone, 0},
    /*  96 */ {10800, kNone, kNone, 0},
    /*  97 */ {10800, {-1, 0, 2, "02:00:00"}, {-1, 0, 9, "02:00:00"}, 3600},
    /*  98 */ {14400, {-1, 0, 2, "04:00:00"}, {-1, 0, 9, "04:00:00"}, 3600},
    /*  99 */ {14400, kNone, kNone, 0},
    /* 100 */ {14400, kNone, kNone, 0},
    /* 101 */ {14400, kNone, kNone, 0},
    /* 102 */ {14400, {-1, 0, 2, "02:00:00"}, {-1, 0, 9, "02:00:00"}, 3600},
    /* 103 */ {14400, kNone, kNone, 0},
    /* 104 */ {16200, kNone, kNone, 0},
    /* 105 */ {18000, {-1, 0, 2, "02:00:00"}, {-1, 0, 9, "02:00:00"}, 3600},
    /* 106 */ {19800, kNone, kNone, 0},
    /* 107 */ {21600, kNone, kNone, 0},
    /* 108 */ {21600, {-1, 0, 2, "02:00:00"}, {-1, 0, 9, "02:00:00"}, 3600},
    /* 109 */ {21600, kNone, kNone, 0},
    /* 110 */ {25200, {-1, 0, 2, "02:00:00"}, {-1, 0, 9, "02:00:00"}, 3600},
    /* 111 */ {28800, kNone, kNone, 0},
    /* 112 */ {28800, kNone, kNone, 0},
    /* 113 */ {28800, kNone, kNone, 0},
    /* 114 */ {28800, {-1, 0, 2, "02:00:00"}, {-1, 0, 9, "02:00:00"}, 3600},
    /* 115 */ {32400, {-1, 0, 2, "02:00:00"}, {-1, 0, 9, "02:00:00"}, 3600},
    /* 116 */ {32400, kNone, kNone, 0},
    /* 117 */ {36000, kNone, kNone, 0},
    /* 118 */ {36000, {-1, 0, 2, "02:00:00"}, {-1, 0, 9, "02:00:00"}, 3600},
    /* 119 */ {36000, kNone, kNone, 0},
    /* 120 */ {39600, {-1, 0, 2, "02:00:00"}, {-1, 0, 9, "02:00:00"}, 3600},
    /* 121 */ {43200, kNone, kNone, 0},
    /* 122 */ {0, kNone, kNone, 0},
};

// Entry i names row i of TZ_RuleTable, so the two lists must be kept in the same order: entry 33
// says GMT+5:30 and row 33 holds 19800 = 5 * 3600 + 1800. The extern declaration in the header
// gives both arrays external linkage, which constexpr alone would not.
constexpr const char* TZ_ZoneNames[TZ_NamedZoneCount] = {
    "UTC",
    "GMT-14",
    "GMT-13",
    "GMT-12 Eniwetok, Kwajalein",
    "GMT-11 Midway Island, Samoa",
    "GMT-10 Hawaii, Aleutian Island",
    "GMT-9 Alaska",
    "GMT-8 Las Vegas, San Francisco, Vancouver",
    "GMT-7 Calgary, Denver, Salt Lake City",
    "GMT-6 Chicage, Dallas, Mexico City",
    "GMT-5 Cuba",
    "GMT-5 New York, Toronto, Washington DC",
    "GMT-4 Paraguay",
    "GMT-4 Chile",
    "GMT-4 Charlottetown Manaus",
    "GMT-3:30 Newfoundland",
    "GMT-3 Brazilia, Sao Paulo",
    "GMT-2 Noronha, Mid-Atlantic",
    "GMT-1 Azores, Cap Verde Island",
    "GMT Dublin, Lisbon, London, Reykjavik",
    "GMT+1 Amsterdam, Berlin, Rome, Stockholm",
    "GMT+2 Athens, Helsinki, Istanbul, Riga",
    "GMT+2 Egypt",
    "GMT+2 Israel",
    "GMT+2 Johannesburg",
    "GMT+2 Lebanon",
    "GMT+2 Syria",
    "GMT+3 Moscow, Riyadh",
    "GMT+3 Irag",
    "GMT+3:30 Iran",
    "GMT+4 Abu Dubai, Baku",
    "GMT+4:30 Kanul",
    "GMT+5 Islamabad, Karach, Tashkent",
    "GMT+5:30 Bombay, Calcutta, New Delhi",
    "GMT+5:45 Kathmandu, Nepal",
    "GMT+6 Novosibirsk, Omsk",
    "GMT+6:30 Rangoon, Myanmar",
    "GMT+7 Bangkok, Hanoi, Jakarta",
    "GMT+8 Beijing, Taiwan, Hong Kong",
    "GMT+9 Osaka, Sapporo, Tokyo",
    "GMT+9:30 Darwin",
    "GMT+9:30 Adelaide",
    "GMT+10 Hobart",
    "GMT+10 Canberra, Melbourne, Sydney",
    "GMT+11 Solomon Island",
    "GMT+11:30 Norfolk Island, Australia",
    "GMT+12 Auckland, Wellington",
    "GMT+12 Fiji",
    "GMT+12 Kamchatka",
    "GMT+12 Marshall Island",
    "GMT+13 Tongatapu, Nuku'alofa",
    "GMT+13:45 Chatham Island",
};
// clang-format on

namespace {

// Moving either limit resizes every per-year table, and the static_asserts below then test the
// rules and the year estimate again for the new span.
constexpr int64_t kFirstYear = 1970;
constexpr int64_t kLastYear = 2099;
// Seconds beyond this (some 146 billion years) are refused rather than
// risking an overflow of the arithmetic below.
constexpr int64_t kSecondsLimit = int64_t{1} << 62;

// A rule with its time text read and its fields checked.
struct Change {
    int week = 0;
    int weekday = 0;
    unsigned month = 0;  // 1..12
    // This field alone tells whether the rule is usable: Compile sets it last, and each early
    // return leaves it at -1.
    int32_t time = -1;   // seconds into the day; -1: not a rule this table can hold
};

// Seconds of an "hh:mm:ss" text (two-digit fields at 0, 3 and 6); -1 when
// the text is not one.
constexpr int32_t SecondsOfTimeText(const char* text) {
    // The loop stops at the first wrong character, so a text that is too short ends at its
    // terminating zero and nothing behind it is read.
    for (int i = 0; i < 8; ++i) {
        const bool colon = i == 2 || i == 5;
        if (colon ? text[i] != ':' : (text[i] < '0' || text[i] > '9')) return -1;
    }
    const int h = (text[0] - '0') * 10 + (text[1] - '0');
    const int m = (text[3] - '0') * 10 + (text[4] - '0');
    const int s = (text[6] - '0') * 10 + (text[7] - '0');
    // 24:00:00 is refused, so the end of a day has to be written as 23:59:59 or as 00:00:00 of the
    // next day.
    if (h > 23 || m > 59 || s > 59) return -1;
    // "22:59:59" gives 22 * 3600 + 59 * 60 + 59 = 82799.
    return h * 3600 + m * 60 + s;
}

// Checks the fields of a rule before any date arithmetic uses them, and moves the month from the
// table's 0..11 to the 1..12 of the calendar functions.
constexpr Change Compile(const TZ_Rule& rule) {
    Change c;
    const bool weekdayOk = rule.weekday >= 0 && rule.weekday <= 6;
    // With week 0 the weekday field holds a day of the month, hence the other range. kNone has day
    // 0 there and so never passes as a rule.
    const bool dayOk = rule.weekday >= 1 && rule.weekday <= 31;
    if (rule.month < 0 || rule.month > 11) return c;
    if (!((rule.week == -1 && weekdayOk) || (rule.week == 0 && dayOk) ||
          (rule.week >= 1 && rule.week <= 31 && weekdayOk)))
        return c;
    c.week = rule.week;
    c.weekday = rule.weekday;
    c.month = static_cast<unsigned>(rule.month + 1);
    c.time = SecondsOfTimeText(rule.time);
    return c;
}

// The changes of the zones with summer time in every year of the rules,
// worked out when the program is built: a conversion then looks its year's
// two instants up. (Every time text a window shows is converted, and this
// keeps a conversion well below what the C library's local time costs.)
constexpr int kYears = static_cast<int>(kLastYear - kFirstYear + 1);

// One year's summer time as UTC seconds, the start included and the end not. An end before the
// start is valid and marks a zone whose summer time runs over the turn of the year.
struct Range {
    int64_t start = 0, end = 0;
};

// Counted at build time because the result is an array dimension in ChangeTable. Its test on the
// shift must stay the same as the one in WorkOutChanges, or the slots handed out there would not
// fit the rows.
constexpr int SummerZones() {
    int n = 0;
    for (const TZ_Row& row : TZ_RuleTable) n += row.shift != 0;
    return n;
}

// The instant (UTC seconds) a rule names in a year; false when the rule
// does not hold in that year.
constexpr bool Instant(const Change& c, int32_t offset, int64_t year, int64_t& instant) {
    // A rule that Compile refused ends here, before its month of 0 reaches the calendar functions.
    if (c.time < 0) return false;
    int64_t day = 0;
    if (c.week == -1) {
        day = rt::LastWeekdayOfMonth(year, c.month, c.weekday);
    } else {
        const auto first = static_cast<unsigned>(c.week == 0 ? c.weekday : c.week);
        // A fixed or starting day the month does not have, such as 30 in February, makes the rule
        // fail for that year instead of sliding into the next month.
        if (first > rt::DaysInMonth(year, c.month)) return false;
        day = rt::DaysFromCivil(year, c.month, first);
        // For {8, 0, 2} in 2024 the search starts at 8 March, a Friday, and gives Sunday 10 March.
        // A fixed day (week 0) is taken as it is.
        if (c.week != 0) day = rt::WeekdayOnOrAfter(day, c.weekday);
    }
    // The rule's time is standard time for the end as well as the start, so the shift plays no
    // part here. With offset -18000, 02:00 on 10 March 2024 becomes 07:00 UTC, and the end at
    // 01:00 on 3 November becomes 06:00 UTC.
    instant = day * rt::kSecondsPerDay + c.time - offset;
    return true;
}

// Only zones with summer time get a row of ranges; the slot step in between saves the space of a
// row for all the others.
struct ChangeTable {
    // Per zone its row of `ranges`; -1 for a zone without summer time.
    std::array<int, TZ_ZoneCount> slot{};
    // Indexed by slot first, then by the year minus kFirstYear.
    std::array<std::array<Range, kYears>, SummerZones()> ranges{};
    // Whether every rule of a zone with summer time held in every year.
    bool hold = true;
};

// Fills the table in zone order. A rule that fails in some year does not stop the loop; it clears
// `hold`, which the static_assert after kChanges turns into a build error.
constexpr ChangeTable WorkOutChanges() {
    ChangeTable c;
    int next = 0;
    for (int z = 0; z < TZ_ZoneCount; ++z) {
        const TZ_Row& row = TZ_RuleTable[z];
        // Slots are handed out without gaps: zones 0 to 4 have no shift and get -1, zone 5 gets
        // slot 0 and zone 6 slot 1.
        c.slot[z] = row.shift != 0 ? next++ : -1;
        // This must come before Compile: the kNone rules of such a row would be refused and would
        // clear `hold`.
        if (row.shift == 0) continue;
        const Change start = Compile(row.start), end = Compile(row.end);
        for (int y = 0; y < kYears; ++y) {
            Range& r = c.ranges[c.slot[z]][y];
            if (!Instant(start, row.offset, kFirstYear + y, r.start) ||
                !Instant(end, row.offset, kFirstYear + y, r.end))
                c.hold = false;
        }
    }
    return c;
}
// Being constexpr, this is evaluated by the compiler, so an index out of range or a signed
// overflow in the work above is a build error too.
constexpr ChangeTable kChanges = WorkOutChanges();
static_assert(kChanges.hold, "a summer-time rule of the table does not hold in every year");

// Seconds from 1970-01-01 to the start of each year of the rules, and of the
// year after them.
constexpr std::array<int64_t, kYears + 1> YearStarts() {
    // One entry more than there are years, so that the entry after a year's own is its end, for
    // the last year as well.
    std::array<int64_t, kYears + 1> starts{};
    for (int y = 0; y <= kYears; ++y)
        starts[y] = rt::DaysFromCivil(kFirstYear + y, 1, 1) * rt::kSecondsPerDay;
    return starts;
}
constexpr std::array<int64_t, kYears + 1> kYearStarts = YearStarts();
constexpr int64_t kMeanYear = 31556952;  // 365.2425 days

// The year of the rules (0 for 1970) whose calendar holds the second; -1
// outside them. The mean year's estimate is off by one at most, as the
// check below shows for the first and last second of every year.
constexpr int YearIndex(int64_t seconds) {
    // Refusing outside seconds first keeps the quotient below from being negative and the index
    // within the table.
    if (seconds < kYearStarts.front() || seconds >= kYearStarts.back()) return -1;
    auto y = static_cast<int>((seconds - kYearStarts.front()) / kMeanYear);
    // The last 11.4 hours of 2099 divide out to 130, one past the last index, because the calendar
    // years up to there add up to slightly more than 130 mean years.
    if (y >= kYears) y = kYears - 1;
    // Leap days can put the estimate a year ahead: the last second of 1972, 94694399, divides out
    // to 3 and is taken back to 2.
    if (seconds < kYearStarts[y]) --y;
    // It can also lag: the first second of 1971, 31536000, is less than a mean year and divides
    // out to 0, so it is moved on to 1.
    if (seconds >= kYearStarts[y + 1]) ++y;
    return y;
}

// Testing the two ends of a year covers all of it, since the quotient never falls as the seconds
// grow and the seconds between are estimated between the ends.
constexpr bool YearIndexHolds() {
    for (int y = 0; y < kYears; ++y)
        if (YearIndex(kYearStarts[y]) != y || YearIndex(kYearStarts[y + 1] - 1) != y) return false;
    // The second before 1970 and the first second of 2100 must both be refused.
    return YearIndex(kYearStarts.front() - 1) == -1 && YearIndex(kYearStarts.back()) == -1;
}
static_assert(YearIndexHolds(), "the year estimate misses a year");

// The range check for a zone index is made here and nowhere else, so each public function calls
// this first and gives up on null.
const TZ_Row* Row(int zone) {
    return zone >= 0 && zone < TZ_ZoneCount ? &TZ_RuleTable[zone] : nullptr;
}

// The zone's changes in the year of the rules `y` (the zone has summer time).
const Range& RangeOf(int zone, int y) {
    // Nothing is checked here: a zone without summer time has slot -1 and would index before the
    // array. Callers return on a shift of 0 and on a negative year index before they come here.
    return kChanges.ranges[kChanges.slot[zone]][y];
}

// With both ends excluded, adding or taking away an offset and a shift of some hours stays far
// inside 64 bits.
bool SecondsOk(int64_t seconds) {
    return seconds > -kSecondsLimit && seconds < kSecondsLimit;
}

}  // namespace

int TZ_InSummerTime(int64_t utc, int zone) {
    const TZ_Row* row = Row(zone);
    if (!row || !SecondsOk(utc)) return -1;
    // Answered before the year is looked at, so a zone without summer time gives 0 for years
    // outside the rules too.
    if (row->shift == 0) return 0;
    // The year is that of local standard time, not of UTC: at offset 36000, 20:00 UTC on 31
    // December 2023 is already 06:00 on 1 January and uses the range of 2024. Leaving out the
    // shift does no harm, as a zone in summer time at New Year is inside it by both years' ranges.
    const int y = YearIndex(utc + row->offset);
    if (y < 0) return -1;
    const Range& r = RangeOf(zone, y);
    // The start instant itself counts as summer time, the end instant no longer does.
    if (r.start < r.end) return utc >= r.start && utc < r.end ? 1 : 0;
    // Southern zones: summer time spans the turn of the year.
    return utc >= r.start || utc < r.end ? 1 : 0;
}

int64_t TZ_UtcToLocal(int64_t utc, int zone, int summer) {
    const TZ_Row* row = Row(zone);
    if (!row || !SecondsOk(utc)) return -1;
    const int64_t local = utc + row->offset;
    // Returning here, before the year look-up, is what lets these conversions work for years
    // outside the rules.
    if (summer == 0 || row->shift == 0) return local;
    const int in = TZ_InSummerTime(utc, zone);
    if (in < 0) return -1;
    // In zone 11, 12:00 UTC on 1 July 2024 is inside the range, so -18000 + 3600 makes it 08:00
    // local.
    return in ? local + row->shift : local;
}

int64_t TZ_LocalToUtc(int64_t local, int zone, int summer) {
    const TZ_Row* row = Row(zone);
    if (!row || !SecondsOk(local)) return -1;
    // The local time read as standard time. If it was a summer-time reading, this is too late by
    // the shift, so the tests below compare it with limits moved by the same amount.
    const int64_t s = local - row->offset;
    if (summer == 0 || row->shift == 0) return s;
    // The input is already local, so its calendar year is taken directly, without an offset.
    const int y = YearIndex(local);
    if (y < 0) return -1;
    const int64_t start = RangeOf(zone, y).start, end = RangeOf(zone, y).end;
    if (start < end) {
        // The local hour that does not exist becomes the start instant; the
        // repeated hour at the end reads as summer time.
        if (s >= start && s < start + row->shift) return start;
        // Zone 11 on 3 November 2024, with the end at 06:00 UTC: local 01:30 gives s = 06:30,
        // which is before 07:00, and returns 05:30 UTC, the first pass of the repeated hour. Local
        // 02:00 gives 07:00, fails the test and stays standard time.
        if (s >= start + row->shift && s < end + row->shift) return s - row->shift;
        return s;
    }
    // Summer time holds at both ends of the year here, so either test is enough. A local time in
    // the skipped hour passes neither and is returned as read in standard time.
    if (s >= start + row->shift || s < end + row->shift) return s - row->shift;
    return s;
}

// Both instants belong to the same calendar year. For a southern zone they therefore bound two
// different seasons: zone 42 in 2024 ends one on 6 April at 16:00 UTC and starts the next on 5
// October at 16:00 UTC. A whole season there takes the start of one year and the end of the
// following one.
int TZ_GetDstRange(int zone, int year, int64_t* start, int64_t* end) {
    const TZ_Row* row = Row(zone);
    // All checks come before the first write, so a refused call leaves the outputs as they were.
    // The year is checked even for a zone without summer time.
    if (!row || !start || !end || year < kFirstYear || year > kLastYear) return -1;
    if (row->shift == 0) {
        *start = *end = 0;
        return 0;
    }
    // The year was checked above, so the index lies in 0..129; 2024 gives 54.
    const Range& r = RangeOf(zone, static_cast<int>(year - kFirstYear));
    *start = r.start;
    *end = r.end;
    return 0;
}
