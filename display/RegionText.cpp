/*
 * Turns region text into groups of numbers and back. The group reader cuts at parentheses and
 * commas and hands each field to the number parser, which has no failure result, so a group is
 * rejected only for a missing comma or closing parenthesis.
 */
#include "display/RegionText.h"

#include <cstdint>
#include <limits>

namespace pellion {

int ParseRegionNumber(QStringView field) {
    qsizetype i = 0;
    while (i < field.size() && (field[i] == u' ' || (field[i] >= u'\t' && field[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == u'+' || field[i] == u'-')) negative = field[i++] == u'-';
    int64_t value = 0;
    // The negative limit is one larger, 2147483648, so that the smallest int survives; 64 bits
    // hold it and the next multiplication by ten.
    const int64_t limit =
        negative ? -int64_t(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i) {
        value = value * 10 + (field[i].unicode() - u'0');
        if (value > limit) value = limit;  // saturated; the remaining digits change nothing
    }
    return int(negative ? -value : value);
}

std::vector<RegionGroup> ParseRegionGroups(const QString& text, int fields) {
    std::vector<RegionGroup> groups;
    if (text.isEmpty() || text[0] != u'(') return groups;
    qsizetype open = 0;
    while (int(groups.size()) < kMaxRegionGroups) {
        const qsizetype close = text.indexOf(u')', open + 1);
        if (close < 0) break;
        const QStringView group = QStringView(text).mid(open + 1, close - open - 1);
        // Zeroed, so with four fields the fifth number is 0.
        RegionGroup values{};
        qsizetype start = 0;
        bool complete = true;
        for (int f = 0; f < fields - 1; ++f) {
            const qsizetype comma = group.indexOf(u',', start);
            if (comma < 0) {
                complete = false;
                break;
            }
            values[f] = ParseRegionNumber(group.mid(start, comma - start));
            start = comma + 1;
        }
        if (!complete) break;
        // Surplus commas do no harm: with four fields, "(1,2,3,4,5)" leaves "4,5" here, and
        // parsing stops at the comma, giving 4.
        values[fields - 1] = ParseRegionNumber(group.mid(start));
        groups.push_back(values);
        open = text.indexOf(u'(', close + 1);
        if (open < 0) break;
    }
    return groups;
}

// The trailing comma is skipped on reading, which searches for the next opening parenthesis.
void AppendRegionGroup(QString& text, const RegionGroup& g, int fields) {
    if (fields == 5)
        text += QString::asprintf("(%d,%d,%d,%d,%d),", g[0], g[1], g[2], g[3], g[4]);
    else
        text += QString::asprintf("(%d,%d,%d,%d),", g[0], g[1], g[2], g[3]);
}

}  // namespace pellion
