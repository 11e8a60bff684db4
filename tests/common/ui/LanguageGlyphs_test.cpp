// Every language of the string table can be read on a machine set up by
// scripts/install-deps.sh: for each character of each language's texts some
// installed font of that language's script has a glyph, so the windows'
// font fallback draws it instead of an empty box.
#include "common/runtime/StringTable.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>

#include <set>
#include <vector>

namespace {

// The script the windows pick fallback fonts by, for each language.
QFontDatabase::WritingSystem ScriptOf(int16_t language) {
    switch (language) {
        case 2:
            return QFontDatabase::TraditionalChinese;
        case 3:
            return QFontDatabase::SimplifiedChinese;
        case 4:
            return QFontDatabase::Japanese;
        case 12:
            return QFontDatabase::Cyrillic;
        case 14:
            return QFontDatabase::Hebrew;
        default:
            return QFontDatabase::Latin;
    }
}

TEST(LanguageGlyphs, EveryCharacterOfEveryLanguageHasAGlyphInAFontOfItsScript) {
    ASSERT_FALSE(StringTable::EmbeddedFiles().empty());
    for (const StringTable::EmbeddedFile& file : StringTable::EmbeddedFiles()) {
        const StringTable::Texts* texts = StringTable::Language(file.language);
        ASSERT_NE(texts, nullptr) << file.language;
        const QFontDatabase::WritingSystem script = ScriptOf(file.language);
        const QStringList families = QFontDatabase::families(script);
        ASSERT_FALSE(families.isEmpty()) << "no font for the script of language " << file.language;
        std::vector<QFontMetrics> fonts;
        for (const QString& family : families) fonts.emplace_back(QFont(family));
        std::set<char32_t> missing;
        for (const auto& [number, text] : *texts)
            for (const char32_t c : QString::fromStdString(text).toUcs4()) {
                if (c < 0x21 || QChar::isSpace(c) || QChar::category(c) == QChar::Other_Format) continue;
                bool found = false;
                for (const QFontMetrics& f : fonts) found = found || f.inFontUcs4(c);
                if (!found) missing.insert(c);
            }
        QString shown;
        for (const char32_t c : missing) shown += QString::fromUcs4(&c, 1);
        EXPECT_TRUE(missing.empty()) << "language " << file.language << " lacks glyphs for "
                                     << shown.toStdString();
    }
}

}  // namespace
