// Text widths for the title tests: any rule the test gives, most often
// characters of one fixed width.
#pragma once

#include <functional>
#include <string>

#include "client/grid/TileTitleFit.h"

namespace gridtest {

class TestMeasurer final : public livegrid::ITextMeasurer {
public:
    explicit TestMeasurer(std::function<double(const std::string&)> width) : m_width(std::move(width)) {}
    double TextWidth(const std::string& text) const override { return m_width(text); }

    // Every character `perChar` pixels wide.
    static TestMeasurer FixedWidth(double perChar) {
        return TestMeasurer(
            [perChar](const std::string& text) { return double(livegrid::Utf8Length(text)) * perChar; });
    }

private:
    std::function<double(const std::string&)> m_width;
};

}  // namespace gridtest
